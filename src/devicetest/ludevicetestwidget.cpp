/*
 * Leads through the device test as a fixed sequence of stacked pages: start, camera, microphone,
 * speaker, report. A test page only signals its answer; the slot for that answer stores the result
 * in the report page and then brings up the next page. A failed step does not end the sequence, so
 * the report is reached with all three answers given. The report's combined result is then saved
 * in the student settings before the end of the test is announced.
 */
#include "devicetest/ludevicetestwidget.h"

#include <QStackedWidget>

#include "devicetest/lucameratestwidget.h"
#include "devicetest/ludevicetestreportwidget.h"
#include "devicetest/ludeviceteststartwdiget.h"
#include "devicetest/lumicphonetestwidget.h"
#include "devicetest/luspeakertestwidget.h"
#include "core/lulogger.h"
#include "core/lustudentsettings.h"
#include "widgets/luchartletbutton.h"

LuDeviceTestWidget::LuDeviceTestWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuDeviceTestWidget"));
    setBaseSize(853, 664);
    setUseDesktopScale(false);
    // The pages are created as children of the stack and are destroyed with it. The transparent
    // background keeps the stack from filling the area outside a page's rounded corners.
    m_stackedWidget = new QStackedWidget(this);
    m_stackedWidget->setObjectName(QStringLiteral("deviceTestStack"));
    m_stackedWidget->setStyleSheet(QStringLiteral("background:transparent;"));

    m_startWidget = new LuDeviceTestStartWdiget(m_stackedWidget);
    m_startWidget->setPromptText(QStringLiteral("请准备摄像头，麦克风，耳机"));
    m_startWidget->setButtonText(QStringLiteral("开始检测"));

    m_cameraWidget = new LuCameraTestWidget(m_stackedWidget);
    m_cameraWidget->setQuestionText(QStringLiteral("是否能看到视频,看不到时请先尝试切换设备"));
    m_cameraWidget->setSuccessText(QStringLiteral("看得到"));
    m_cameraWidget->setFailedText(QStringLiteral("看不到"));

    m_microphoneWidget = new LuMicphoneTestWidget(m_stackedWidget);
    m_microphoneWidget->setQuestionText(QStringLiteral("是否能看到音波跳动，看不到时请先尝试切换设备"));
    m_microphoneWidget->setReadingPrompt(QStringLiteral("请朗读:ABC"));
    m_microphoneWidget->setSuccessText(QStringLiteral("看得到"));
    m_microphoneWidget->setFailedText(QStringLiteral("看不到"));

    m_speakerWidget = new LuSpeakerTestWidget(m_stackedWidget);
    m_speakerWidget->setQuestionText(QStringLiteral("是否能听到声音，听不到时请先尝试切换设备"));
    m_speakerWidget->setSuccessText(QStringLiteral("听得到"));
    m_speakerWidget->setFailedText(QStringLiteral("听不到"));

    m_reportWidget = new LuDeviceTestReportWidget(m_stackedWidget);
    m_reportWidget->setTitleText(QStringLiteral("检测报告"));
    m_reportWidget->setButtonText(QStringLiteral("完成检测"));
    m_reportWidget->setDeviceTexts(QStringLiteral("摄像头"), QStringLiteral("麦克风"), QStringLiteral("耳机"));

    // The first page added becomes the current one, so the wizard opens on the start page. Later
    // changes go by pointer, so the order of the others does not affect the sequence. The list
    // type is spelled out because the pages are of different classes and no common type could be
    // deduced from the braces.
    for (QWidget* page : std::initializer_list<QWidget*> {
             m_startWidget, m_cameraWidget, m_microphoneWidget, m_speakerWidget, m_reportWidget })
        m_stackedWidget->addWidget(page);

    // The connections form the sequence. Success and failure have separate signals without an
    // argument, so the slot that is reached carries the answer.
    connect(
        m_startWidget->startButton(), &LuChartletButton::clicked, this, &LuDeviceTestWidget::switchToCameraTestWidget);
    connect(m_cameraWidget, &LuCameraTestWidget::signalsCameraTestSuccess, this,
        &LuDeviceTestWidget::switchToMicrophoneTestWidgetWithSuccess);
    connect(m_cameraWidget, &LuCameraTestWidget::signalsCameraTestFailed, this,
        &LuDeviceTestWidget::switchToMicrophoneTestWidgetWithFailed);
    connect(m_microphoneWidget, &LuMicphoneTestWidget::signalsMicrophoneTestSuccess, this,
        &LuDeviceTestWidget::switchToSpeakerTestWidgetWithSuccess);
    connect(m_microphoneWidget, &LuMicphoneTestWidget::signalsMicrophoneTestFailed, this,
        &LuDeviceTestWidget::switchToSpeakerTestWidgetWithFailed);
    connect(m_speakerWidget, &LuSpeakerTestWidget::signalsSpeakerTestSuccess, this,
        &LuDeviceTestWidget::switchToDeviceTestReportWidgetWithSuccess);
    connect(m_speakerWidget, &LuSpeakerTestWidget::signalsSpeakerTestFailed, this,
        &LuDeviceTestWidget::switchToDeviceTestReportWidgetWithFailed);
    connect(m_reportWidget, &LuDeviceTestReportWidget::sigDeviceTestSuccess, this,
        &LuDeviceTestWidget::DeviceTestCompelete);
}

QWidget* LuDeviceTestWidget::currentPage() const
{
    return m_stackedWidget->currentWidget();
}

void LuDeviceTestWidget::switchToStartDeviceTestWidget()
{
    // Directly connected receivers run while the previous page is still current. The report's
    // earlier results are not reset here; a rerun through the three steps overwrites them one by
    // one.
    emit sigDeviceTestStart();
    m_stackedWidget->setCurrentWidget(m_startWidget);
}

void LuDeviceTestWidget::switchToCameraTestWidget()
{
    // Changing the page hides the start page and shows the camera page, and the camera test runs
    // while its page is shown, so no separate start call is needed.
    m_stackedWidget->setCurrentWidget(m_cameraWidget);
}

void LuDeviceTestWidget::switchToMicrophoneTestWidgetWithSuccess()
{
    // The answer is recorded before the page changes, so it is already in place when the hide and
    // show handling of the two pages runs.
    m_reportWidget->setCameraResult(true);
    m_stackedWidget->setCurrentWidget(m_microphoneWidget);
}

// The sequence goes on after a failure. If the camera fails and the other two pass, the report
// holds false, true, true, and false is what gets saved at the end.
void LuDeviceTestWidget::switchToMicrophoneTestWidgetWithFailed()
{
    m_reportWidget->setCameraResult(false);
    m_stackedWidget->setCurrentWidget(m_microphoneWidget);
}

void LuDeviceTestWidget::switchToSpeakerTestWidgetWithSuccess()
{
    m_reportWidget->setMicrophoneResult(true);
    m_stackedWidget->setCurrentWidget(m_speakerWidget);
}

void LuDeviceTestWidget::switchToSpeakerTestWidgetWithFailed()
{
    m_reportWidget->setMicrophoneResult(false);
    m_stackedWidget->setCurrentWidget(m_speakerWidget);
}

void LuDeviceTestWidget::switchToDeviceTestReportWidgetWithSuccess()
{
    // Storing the last result before the report is shown means that its first painting in this run
    // already has all three answers.
    m_reportWidget->setSpeakerResult(true);
    m_stackedWidget->setCurrentWidget(m_reportWidget);
}

void LuDeviceTestWidget::switchToDeviceTestReportWidgetWithFailed()
{
    m_reportWidget->setSpeakerResult(false);
    m_stackedWidget->setCurrentWidget(m_reportWidget);
}

// Reached from the report's button for a passed and a failed test alike. The completion signal has
// no argument, so the result is saved first and a receiver that reads the setting finds the new
// value.
void LuDeviceTestWidget::DeviceTestCompelete(bool success)
{
    LuLogger::instance()->debugLog(
        QStringLiteral("DeviceTest Rusult: ") + (success ? QStringLiteral("true") : QStringLiteral("false")));
    LuStudentSettings::setDeviceTestSuccess(success);
    emit sigDeviceTestComplete();
}

void LuDeviceTestWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    // The stack covers the whole design area. The start and report pages have the same 853 x 664
    // base size, so their design coordinates match the wizard's.
    m_stackedWidget->setGeometry(scaledRect(0, 0, 853, 664));
}
