/*
 * Shows one class in three stacked tabs and refills a tab from the server each time it is
 * selected. A tab click reaches detailTypeClicked(), which raises the page and sends a request
 * through the shared controller. The matching finished slot then reads the result from
 * LuStudentDataManager, because the signals carry only success, code and message. Starting the
 * homework is a second path: startHomework() checks the devices and asks for the work list, and
 * subjectInfoFinished() hands over to the after-class area through GlobalSignal. The finished
 * slots fill their page by pointer, so a reply that arrives after a tab change still lands on the
 * right page.
 */
#include "mine/lustudentminecoursedetailwidget.h"

#include <QStackedWidget>

#include "app/lumainwindow.h"
#include "core/globalsignal.h"
#include "core/lulocalstorage.h"
#include "homework/luaudioinputcontroller.h"
#include "homework/lumediaplayercontroller.h"
#include "homework/luperfromancelistwidget.h"
#include "mine/lucoursedetailtitlewidget.h"
#include "mine/luhomeworktryagainwidget.h"
#include "mine/lupreviewdatawidget.h"
#include "mine/lustudentminecontroller.h"
#include "model/lustudentdatamanager.h"
#include "widgets/lumessagebox.h"
#include "widgets/luntitlewidget.h"

LuStudentMineCourseDetailWidget::LuStudentMineCourseDetailWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentMineCourseDetailWidget"));
    setBaseSize(1345, 1020);
    setStyleSheet(QStringLiteral("background:transparent;"));

    m_titleWidget = new LuNTitleWidget(this);
    m_titleWidget->setObjectName(QStringLiteral("titleBar"));
    m_titleWidget->setTitleType(0);
    m_titleWidget->setTitle(QStringLiteral("上课详情"), 30, QColor(32, 200, 242));
    m_detailTitleWidget = new LuCourseDetailTitleWidget(this);
    m_detailStack = new QStackedWidget(this);
    m_detailStack->setObjectName(QStringLiteral("detailStack"));
    m_performanceListWidget = new LuPerfromanceListWidget(m_detailStack);
    m_previewDataWidget = new LuPreviewDataWidget(m_detailStack);
    m_homeworkWidget = new LuHomeworkTryAgainWidget(m_detailStack);
    // QStackedWidget makes the first page added its current one, so the performance list is in
    // front until a tab is selected. Later switches go by pointer, not by index.
    m_detailStack->addWidget(m_performanceListWidget);
    m_detailStack->addWidget(m_previewDataWidget);
    m_detailStack->addWidget(m_homeworkWidget);

    LuStudentMineController* controller = LuStudentMineController::instance();
    connect(m_titleWidget, &LuNTitleWidget::sigLeftButtonClick, this,
        [this] { emit sigChangeStackedWidget(LuMineClassRecordPage); });
    connect(m_detailTitleWidget, &LuCourseDetailTitleWidget::sigDetailTypeClicked, this,
        &LuStudentMineCourseDetailWidget::detailTypeClicked);
    connect(controller, &LuStudentMineController::sigGetCoursePerformanceInfoListFinished, this,
        &LuStudentMineCourseDetailWidget::getCoursePerformanceInfoListFinished);
    connect(controller, &LuStudentMineController::sigGetHomeworkDetailFinished, this,
        &LuStudentMineCourseDetailWidget::getHomeworkDetailFinished);
    connect(controller, &LuStudentMineController::sigGetCourseDetailFinished, this,
        &LuStudentMineCourseDetailWidget::getCourseDetailFinished);
    // The preview's play button goes straight to the controller; this widget takes no part in it.
    connect(m_previewDataWidget, &LuPreviewDataWidget::playerButtonClicked, controller,
        &LuStudentMineController::playPreviewVideo);
    connect(m_homeworkWidget, &LuHomeworkTryAgainWidget::tryAgainClicked, this,
        &LuStudentMineCourseDetailWidget::startHomework);
    // Only the tab bar is told here. The stack itself is switched in detailTypeClicked(), which
    // listens to the bar.
    connect(m_performanceListWidget, &LuPerfromanceListWidget::sigHomeworkButtonClicked, this,
        [this] { m_detailTitleWidget->setCurrentType(CourseDetailHomework); });
    connect(controller, &LuStudentMineController::sigGetSubjectInfoFinished, this,
        &LuStudentMineCourseDetailWidget::subjectInfoFinished);
}

// Raises the page first and asks for its data afterwards, so until the finished slot runs the page
// shows what it last held. A value outside the three tabs changes nothing.
void LuStudentMineCourseDetailWidget::detailTypeClicked(CourseDetailTypeEnum type)
{
    LuStudentMineController* controller = LuStudentMineController::instance();
    switch (type) {
    case CourseDetailPerformance:
        m_detailStack->setCurrentWidget(m_performanceListWidget);
        controller->getCoursePerformanceInfoList();
        break;
    case CourseDetailPreview:
        // Must come before setCurrentWidget(): stopPlayer() acts only while the performance list
        // is the current page, so after the switch it would do nothing and a classmate's clip
        // would play on. The homework case below keeps the same order.
        stopPlayer();
        m_detailStack->setCurrentWidget(m_previewDataWidget);
        controller->getCourseDetail();
        break;
    case CourseDetailHomework:
        stopPlayer();
        m_detailStack->setCurrentWidget(m_homeworkWidget);
        controller->getHomeworkDetail();
        break;
    default:
        break;
    }
}

void LuStudentMineCourseDetailWidget::stopPlayer()
{
    if (m_detailStack->currentWidget() == m_performanceListWidget)
        m_performanceListWidget->stopPlayer();
}

void LuStudentMineCourseDetailWidget::clear()
{
    // Stopped while the list still holds its items. The selected tab and the homework button's
    // text are left alone here; the text is set again by the next successful
    // getHomeworkDetailFinished().
    stopPlayer();
    m_performanceListWidget->setItems(LuCoursePerformanceInfoList());
    m_previewDataWidget->setImageUrl(QString());
    m_previewDataWidget->setTitle(QString());
    m_homeworkWidget->setImageUrl(QString());
    m_homeworkWidget->setTitle(QString());
    m_homeworkWidget->setScore(0);
}

void LuStudentMineCourseDetailWidget::getCoursePerformanceInfoListFinished(bool ok, int code, const QString& message)
{
    Q_UNUSED(code)
    Q_UNUSED(message)
    // A failure is the stack's: it covers this page with its network-error page.
    if (ok)
        m_performanceListWidget->setItems(LuStudentDataManager::instance()->mineCoursePerformanceInfoList());
}

// On failure the page keeps its former picture and title.
void LuStudentMineCourseDetailWidget::getCourseDetailFinished(bool ok, int code, const QString& message)
{
    Q_UNUSED(code)
    Q_UNUSED(message)
    if (!ok)
        return;
    const LuCourseDetailInfo info = LuStudentDataManager::instance()->mineCourseDetailInfo();
    m_previewDataWidget->setImageUrl(info.courseDetailCoverHPhoto);
    // The two names are joined by one space: "数学" and "Math" give "数学 Math". With an empty English
    // name the space stays at the end.
    m_previewDataWidget->setTitle(info.courseCnName + QLatin1Char(' ') + info.courseEnName);
}

// Fills picture, title and score whether or not the homework was done; only the button's text
// depends on the work's address. An empty url gives "开始", a filled one "再试一次". A failed reply
// leaves the page as it was.
void LuStudentMineCourseDetailWidget::getHomeworkDetailFinished(bool ok, int code, const QString& message)
{
    Q_UNUSED(code)
    Q_UNUSED(message)
    if (!ok)
        return;
    const LuCourseHomeworkInfo info = LuStudentDataManager::instance()->mineCourseHomeworkInfo();
    m_homeworkWidget->setImageUrl(info.courseDetailCoverHPhoto);
    m_homeworkWidget->setTitle(info.courseDetailCnName + QLatin1Char(' ') + info.courseDetailEnName);
    m_homeworkWidget->setScore(info.score);
    // No work yet means the homework was never done.
    m_homeworkWidget->setButtonText(info.url.isEmpty() ? QStringLiteral("开始") : QStringLiteral("再试一次"));
}

// Starts nothing by itself. If both devices are present it asks for the work list, and the
// homework begins in subjectInfoFinished() when the controller reports success.
void LuStudentMineCourseDetailWidget::startHomework()
{
    // The microphone comes first: with neither device only its message is shown.
    if (!LuAudioInputController::hasAudioInputDevice()) {
        LuMessageBox::showMessage(
            QStringLiteral("未检测到麦克风,请插入设备后重试"), QStringLiteral("确认"), LuMainWindow::instance());
        return;
    }
    // Reached only with a microphone present, so a student who lacks both devices hears about the
    // speaker on the next press, after plugging in the microphone.
    if (!LuMediaPlayerController::hasAudioOutputDevice()) {
        LuMessageBox::showMessage(
            QStringLiteral("未检测到扬声器,请插入设备后重试"), QStringLiteral("确认"), LuMainWindow::instance());
        return;
    }
    // A press while the work list still downloads is ignored by the controller: one run at a time.
    LuStudentMineController::instance()->getSubjectInfo();
}

// Takes up where startHomework() left off. On failure the message tells a list that could not be
// written to disk from one that could not be fetched, and the student stays on this page.
void LuStudentMineCourseDetailWidget::subjectInfoFinished(bool ok)
{
    if (!ok) {
        // Without a readable work list there is nothing to start; say so, as the after-class area does.
        LuMessageBox::showMessage(LuStudentMineController::instance()->subjectInfoWriteFailed()
                ? LuLocalStorage::writeFailedMessage()
                : QStringLiteral("获取数据失败,请检查网络设置!"),
            QStringLiteral("确定"), LuMainWindow::instance());
        return;
    }
    // The order goes from the outside in: first the after-class area, then its homework page, then
    // the start. Directly connected receivers finish one signal before the next is emitted, so the
    // page is chosen by the time startSubject() goes out.
    GlobalSignal* hub = GlobalSignal::instance();
    emit hub->userActionButtonClick(LuUserActionAfterClass);
    emit hub->afterClassPageChange(LuAfterClassHomeworkPage);
    emit hub->startSubject();
}

void LuStudentMineCourseDetailWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    // Whole-number division: a height of 1021 gives 510, not 510.5. At height 1020 and scale 1 the
    // title bar starts at y 74, the tab bar at 184 and the stack at 297, which ends at 976.
    const float halfHeight = float(height() / 2);
    m_titleWidget->setGeometry(scaled(61), int(halfHeight - 436 * m_scale), scaled(943), scaled(80));
    m_detailTitleWidget->setGeometry(scaled(61), int(halfHeight - 326 * m_scale), scaled(943), scaled(80));
    m_detailStack->setGeometry(scaled(61), int(halfHeight - 213 * m_scale), scaled(943), scaled(679));
}
