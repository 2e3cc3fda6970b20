/*
 * Shows the picture of the chosen camera and lets the user say whether it is visible. Showing the
 * page turns the engine's video on, fills the camera list and starts the preview; hiding it undoes
 * this. Both answer buttons stay locked until checkDevices() has run, set off by an engine event
 * or by an empty list. The answer is stored in the settings before the matching signal goes out.
 */
#include "devicetest/lucameratestwidget.h"

#include <QComboBox>
#include <QPainter>

#include "engine/agoraevent.h"
#include "engine/agoraobject.h"
#include "core/lulogger.h"
#include "core/lustudentsettings.h"
#include "widgets/luchartletbutton.h"

LuCameraTestWidget::LuCameraTestWidget(QWidget* parent)
    : LuDeviceTestPage(parent)
{
    setObjectName(QStringLiteral("LuCameraTestWidget"));
    m_previewWidget = new QWidget(this);
    m_previewWidget->setObjectName(QStringLiteral("previewArea"));
    // The engine draws into the area's own window.
    m_previewWidget->setAttribute(Qt::WA_NativeWindow);
    m_previewWidget->setStyleSheet(QStringLiteral("QWidget{background:rgb(144,144,144);border-radius:1px;}"));
    m_successButton->setEnabled(false);
    m_failedButton->setEnabled(false);

    connect(m_deviceList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &LuCameraTestWidget::cameraIndexChanged);
    connect(m_successButton, &LuChartletButton::clicked, this, &LuCameraTestWidget::slotCameraTestSuccess);
    connect(m_failedButton, &LuChartletButton::clicked, this, &LuCameraTestWidget::slotCameraTestFailed);
}

LuCameraTestWidget::~LuCameraTestWidget()
{
    // Needed when the page is destroyed while still testing; after a normal hide the preview has
    // already been stopped.
    if (m_testing) {
        m_videoDeviceManager.TestCamera(0, false);
        m_agoraObject->EnableVideo(false);
    }
}

void LuCameraTestWidget::refreshDevices()
{
    m_successButton->setEnabled(false);
    m_failedButton->setEnabled(false);
    takeEngineEvents();
    m_agoraObject->EnableVideo(true);
    // The device manager works on the engine, so it has to be created before the list is filled
    // and the preview is started.
    m_videoDeviceManager.Create(m_agoraObject->GetRtcEngine());
    fillDeviceList(m_videoDeviceManager);
    m_videoDeviceManager.TestCamera(m_previewWidget->winId(), true);
    // A machine without a camera may report neither a ready camera nor a start error.
    if (m_videoDeviceManager.GetDeviceCount() == 0)
        checkDevices();
}

void LuCameraTestWidget::checkDevices()
{
    if (m_videoDeviceManager.GetDeviceCount() > 0) {
        m_successButton->setEnabled(true);
        m_failedButton->setEnabled(true);
        return;
    }
    m_successButton->setEnabled(false);
    // Without a camera only the failure answer is open, so the user can still leave the step.
    m_failedButton->setEnabled(true);
    showNoDeviceMessage(QStringLiteral("无法获取摄像头列表，请检查摄像头！"), QStringLiteral("确认"));
}

void LuCameraTestWidget::cameraIndexChanged(int index)
{
    // Clearing the list reports index -1, which names no camera and must not restart the preview.
    if (!isDeviceIndex(index, m_videoDeviceManager))
        return;
    m_successButton->setEnabled(false);
    m_failedButton->setEnabled(false);
    // The old preview is stopped before the switch, and the buttons stay locked until the new
    // camera reports in.
    m_videoDeviceManager.TestCamera(0, false);
    QString name;
    QString id;
    m_videoDeviceManager.GetDevice(index, name, id);
    m_videoDeviceManager.SetCurDevice(id);
    m_currentDeviceId = id;
    m_videoDeviceManager.TestCamera(m_previewWidget->winId(), true);
}

void LuCameraTestWidget::slotCameraTestSuccess()
{
    // The device identifier is stored, not the name shown in the list, so the system report prints
    // the identifier.
    LuStudentSettings::setCameraName(m_currentDeviceId);
    emit signalsCameraTestSuccess();
}

void LuCameraTestWidget::slotCameraTestFailed()
{
    LuStudentSettings::setCameraName(QStringLiteral("NULL"));
    emit signalsCameraTestFailed();
}

void LuCameraTestWidget::showEvent(QShowEvent* event)
{
    LuDeviceTestPage::showEvent(event);
    m_testing = true;
    refreshDevices();
}

void LuCameraTestWidget::hideEvent(QHideEvent* event)
{
    LuDeviceTestPage::hideEvent(event);
    m_testing = false;
    // Emptied while the device manager is still open, because the index handler consults it.
    m_deviceList->clear();
    m_videoDeviceManager.TestCamera(0, false);
    m_videoDeviceManager.Close();
    if (m_agoraObject)
        m_agoraObject->EnableVideo(false);
}

void LuCameraTestWidget::customEvent(QEvent* event)
{
    // Other custom events give a null pointer here and are ignored.
    auto* report = dynamic_cast<AgoraEvent*>(event);
    if (!report || !acceptsEngineEvents())
        return;
    switch (report->eventType()) {
    case AgoraEvent::CameraReady:
        LuLogger::instance()->debugLog(QStringLiteral("onCameraReady"));
        checkDevices();
        break;
    case AgoraEvent::Error:
        // The device count decides, not the error: with a camera listed both answers still open.
        if (const auto* error = report->payloadAs<AgoraErrorPayload>(); error && error->error == 1003)
            checkDevices();
        break;
    case AgoraEvent::VideoDeviceStateChanged:
        // Plugging or unplugging a camera restarts the whole test with a new list.
        refreshDevices();
        break;
    default:
        break;
    }
}

void LuCameraTestWidget::paintEvent(QPaintEvent* event)
{
    LuDeviceTestPage::paintEvent(event);
    QPainter painter(this);
    paintText(painter, scaledRect(113, 391, 627, 32), m_questionText, 2, false);
}

void LuCameraTestWidget::resizeEvent(QResizeEvent* event)
{
    LuDeviceTestPage::resizeEvent(event);
    m_previewWidget->setGeometry(scaledRect(230, 66, 393, 292));
}
