/*
 * Takes the student from the schedule page into a preview or a classroom. Either button click
 * copies the current lesson into m_lesson, and the later requests and replies work on that copy. A
 * preview goes from the start request to the player page; its end request leads to finishPreview,
 * which may go straight on to entry. Entry applies the saved devices, checks payment, asks if the
 * lesson is unpaid, sends the enter request and then logs in to the socket. Each request's reply
 * starts the next step.
 */
#include "schedule/lustudentattendclasscontroller.h"

#include <QThread>
#include <QtDebug>

#include "app/lumainwindow.h"
#include "app/luuploadoperationcontroller.h"
#include "engine/agoraobject.h"
#include "engine/agoraplayoutdevicemanager.h"
#include "engine/agorarecordingdevicemanager.h"
#include "engine/agoravideodevicemanager.h"
#include "connection/luenginelogupload.h"
#include "connection/lustudentwebsocktcontroller.h"
#include "core/globalsignal.h"
#include "core/lulogger.h"
#include "core/lustudentsettings.h"
#include "core/threadmanager.h"
#include "homework/luprepareplayerwidget.h"
#include "model/luoperatingdetail.h"
#include "model/lustudentdatamanager.h"
#include "schedule/lustudentattendclasswidget.h"
#include "service/luhttpgetservertime.h"
#include "service/lustudenthttpcourseispay.h"
#include "service/lustudenthttpenterclass.h"
#include "service/lustudenthttpgetcoursebriefdatalist.h"
#include "service/lustudenthttpprepareend.h"
#include "service/lustudenthttpstartprepareclass.h"
#include "signin/lustudentlogincontroller.h"
#include "widgets/lumessagebox.h"

namespace {
constexpr int PreparePlayerPage = 3;
constexpr int StudentPage = 1;
constexpr int EnterWindowSeconds = 600;
// Operation report of a classroom entry.
constexpr int ClassEntryOperation = 3;
// Error value of the entry report when the request failed; a success reports 0.
constexpr int EnterFailedError = 3;
const QString kNetworkTrouble = QStringLiteral("网络开小差了，请检查网络设置");

// Selects the saved device of one kind; false when the kind lists no device.
bool applyDevice(AgoraDeviceManager& manager, LuRtcEngine* engine, const QString& savedId)
{
    if (!manager.Create(engine) || manager.GetDeviceCount() <= 0)
        return false;
    // A saved "NULL" or a device that is gone leaves the engine's choice as it was.
    manager.SetCurDevice(savedId);
    return true;
}
} // namespace

LuStudentAttendClassController::LuStudentAttendClassController()
    : QObject(nullptr)
{
    connect(LuStudentLoginController::instance(), &LuStudentLoginController::sigLoginFinished, this,
        &LuStudentAttendClassController::slotLoginFinished);
    connect(GlobalSignal::instance(), &GlobalSignal::userActionButtonClicked, this,
        &LuStudentAttendClassController::slotUserActionButtonClicked);
}

// The request must have no parent, as moveToThread refuses an object with one. Connect to its
// signals before calling this, since the answer may come as soon as it is started.
void LuStudentAttendClassController::send(LuHttpRequest* request)
{
    QThread* thread = ThreadManager::httpThread();
    ThreadManager::ensureStarted(thread);
    request->moveToThread(thread);
    request->startRequest();
}

// A second call with the same page is ignored, or one click would reach the slots twice. A null
// page leaves the bound one in place. The previous page's two signals are cut, so it can no longer
// start a preview or an entry.
void LuStudentAttendClassController::bindWidget(LuStudentAttendClassWidget* page)
{
    if (!page || page == m_widget)
        return;
    if (m_widget) {
        disconnect(m_widget, &LuStudentAttendClassWidget::preapreClassButtonClicked, this, nullptr);
        disconnect(m_widget, &LuStudentAttendClassWidget::enterClassButtonClicked, this, nullptr);
    }
    m_widget = page;
    connect(page, &LuStudentAttendClassWidget::preapreClassButtonClicked, this,
        &LuStudentAttendClassController::slotPrepareClassClicked);
    connect(page, &LuStudentAttendClassWidget::enterClassButtonClicked, this,
        &LuStudentAttendClassController::slotEnterClassroomClicked);
}

LuStudentAttendClassWidget* LuStudentAttendClassController::boundWidget() const
{
    return m_widget;
}

void LuStudentAttendClassController::slotLoginFinished(bool ok, int code, const QString& message)
{
    Q_UNUSED(code)
    Q_UNUSED(message)
    qDebug() << "LuStudentAttendClassController::slotLoginFinished:bSuccess" << ok;
    if (ok)
        requestCourseBriefDataList();
}

void LuStudentAttendClassController::slotUserActionButtonClicked(LuUserActionButtonEnum button)
{
    if (button == LuUserActionAttendClass)
        requestCourseBriefDataList();
}

void LuStudentAttendClassController::requestServerTime()
{
    send(new LuHttpGetServerTime);
}

// The server time is requested first, but the list request does not wait for its answer.
void LuStudentAttendClassController::requestCourseBriefDataList()
{
    requestServerTime();
    auto* request = new LuStudentHttpGetCourseBriefDataList;
    connect(request, &LuHttpRequest::requestFinishedSignal, this,
        &LuStudentAttendClassController::onCourseBriefDataListReply);
    LuMainWindow::instance()->showWait();
    send(request);
}

void LuStudentAttendClassController::onCourseBriefDataListReply(bool ok, int code, const QString& message)
{
    emit getCourseBriefDataListFinished(ok, code, message);
    LuMainWindow::instance()->hideWait();
}

// A missing page counts as ignored and is tested first, so after false a caller may use m_widget,
// as finishPreview does.
bool LuStudentAttendClassController::buttonsIgnored() const
{
    return !m_widget || m_widget->isErrorPageVisible() || m_widget->isNullHintPageVisible();
}

// Runs only after the service has accepted a preview start or an entry, so a refused request
// leaves the lesson as it was.
void LuStudentAttendClassController::markLessonPaid()
{
    m_lesson.isPay = true;
    // The schedule is sent out again whole: the page keeps its card by the lesson's id.
    LuStudentDataManager::instance()->updateCourseBriefInfo(m_lesson);
}

// ---- preview ---------------------------------------------------------------------------------

void LuStudentAttendClassController::slotPrepareClassClicked()
{
    if (buttonsIgnored())
        return;
    // Taken as a copy, so the replies still concern this lesson if another one becomes current
    // meanwhile.
    m_lesson = LuStudentDataManager::instance()->currentCourseBriefInfo();
    // The && skips the question for a paid lesson; cancelling it ends here, before a request is
    // sent.
    if (!m_lesson.isPay
        && !LuMessageBox::showQuestion(QStringLiteral("马上进入预习喽！\n(进入预习,自动扣除1节课时)"),
            QStringLiteral("确认"), QStringLiteral("取消"), LuMainWindow::instance()))
        return;
    startPrepareClass();
}

void LuStudentAttendClassController::startPrepareClass()
{
    LuMainWindow::instance()->showWait();
    auto* request = new LuStudentHttpStartPrepareClass;
    request->setClassSchId(m_lesson.id);
    connect(request, &LuHttpRequest::requestFinishedSignal, this, &LuStudentAttendClassController::onStartPrepareReply);
    send(request);
}

void LuStudentAttendClassController::onStartPrepareReply(bool ok, int code, const QString& message)
{
    Q_UNUSED(code)
    Q_UNUSED(message)
    LuMainWindow::instance()->hideWait();
    if (!ok)
        return;
    markLessonPaid();
    startPreparePlayer();
}

void LuStudentAttendClassController::startPreparePlayer()
{
    LuStudentDataManager* store = LuStudentDataManager::instance();
    // Both end requests keep the larger count, so a count left from an earlier preview would win
    // over a smaller new one.
    store->setPrepareAwardCount(0);
    LuPreparePlayerWidget* page = store->preparePlayerWidget();
    if (!page)
        return;
    // The page gets a plain function and no object, which is why prepareDoneCallback fetches the
    // controller through instance().
    page->playerReset(m_lesson.courseDetailPrepareUrl, &prepareDoneCallback);
    // One connection, which the page drops whenever it is left or another caller starts a preview.
    connect(page, &LuPreparePlayerWidget::sigPlayCompleted, this, &LuStudentAttendClassController::slotPlayComplete,
        Qt::UniqueConnection);
    LuMainWindow::instance()->setCurrentPage(PreparePlayerPage);
}

// Answers the player's completion signal in the background: it reports the end and stores the
// award, while overlay, message and page change are left to prepareDoneCallback.
void LuStudentAttendClassController::slotPlayComplete()
{
    // The null receiver drops every connection to this signal, not only this controller's, so a
    // repeated completion sends no second request from here.
    if (LuPreparePlayerWidget* page = LuStudentDataManager::instance()->preparePlayerWidget())
        disconnect(page, &LuPreparePlayerWidget::sigPlayCompleted, nullptr, nullptr);
    auto* request = new LuStudentHttpPrepareEnd;
    request->setClassSchId(m_lesson.id);
    connect(request, &LuStudentHttpPrepareEnd::httpEndPrepareFinished, this, [](bool ok, int awardCount) {
        if (!ok)
            return;
        LuStudentDataManager* store = LuStudentDataManager::instance();
        // If the other end request has stored 5 and this one brings 0, the 5 stays; two answers of
        // 5 give 5, not 10.
        store->setPrepareAwardCount(qMax(store->prepareAwardCount(), awardCount));
    });
    send(request);
}

// Handed to the player page in startPreparePlayer. Unlike slotPlayComplete it shows the wait
// overlay until the answer comes, then leaves the preview through finishPreview, or shows a
// message and changes no page when the request failed.
void LuStudentAttendClassController::prepareDoneCallback()
{
    LuStudentAttendClassController* self = instance();
    if (LuPreparePlayerWidget* page = LuStudentDataManager::instance()->preparePlayerWidget())
        disconnect(page, &LuPreparePlayerWidget::sigPlayCompleted, nullptr, nullptr);
    auto* request = new LuStudentHttpPrepareEnd;
    request->setClassSchId(self->m_lesson.id);
    // self is also the context object, so the lambda runs in the controller's thread, and not at
    // all once the controller is destroyed.
    connect(request, &LuStudentHttpPrepareEnd::httpEndPrepareFinished, self, [self](bool ok, int awardCount) {
        LuStudentDataManager* store = LuStudentDataManager::instance();
        // Both end requests of one preview may answer: the larger count keeps an award single.
        store->setPrepareAwardCount(qMax(store->prepareAwardCount(), awardCount));
        LuMainWindow::instance()->hideWait();
        if (!ok) {
            LuMessageBox::showMessage(kNetworkTrouble, QStringLiteral("确认"), LuMainWindow::instance());
            return;
        }
        self->finishPreview();
    });
    LuMainWindow::instance()->showWait();
    send(request);
}

void LuStudentAttendClassController::finishPreview()
{
    LuMainWindow* window = LuMainWindow::instance();
    const int awards = LuStudentDataManager::instance()->prepareAwardCount();
    if (awards != 0) {
        window->setShade(true);
        LuMessageBox::showNotice(QStringLiteral("预习完成啦"),
            QStringLiteral(":/images/common/mine_record_diamond.png"), awards, QStringLiteral("前往上课"), window);
        window->setShade(false);
    }
    window->setCurrentPage(StudentPage);
    if (buttonsIgnored())
        return;
    // Straight on into the previewed lesson when it opens within 10 minutes or is under way; never
    // into one that is already over (its card is gone), nor into another lesson on view.
    if (m_widget->shownLessonId() != m_lesson.id)
        return;
    // d counts down to the start and is negative after it. With a duration of 2400, the values 599
    // and -2400 lead to entry, while 600 and -2401 do not.
    const int d = m_widget->currentDiffTimeSec();
    if (d < EnterWindowSeconds && d >= -LuStudentAttendClassWidget::lessonDuration(m_lesson))
        startEntry();
}

// ---- entry -----------------------------------------------------------------------------------

bool LuStudentAttendClassController::applySavedDevices()
{
    AgoraObject* wrapper = AgoraObject::Instance();
    wrapper->EnableVideo(true);
    LuRtcEngine* engine = wrapper->GetRtcEngine();
    AgoraVideoDeviceManager cameras;
    if (!applyDevice(cameras, engine, LuStudentSettings::cameraName()))
        return false;
    AgoraRecordingDeviceManager microphones;
    if (!applyDevice(microphones, engine, LuStudentSettings::microphoneName()))
        return false;
    AgoraPlayoutDeviceManager speakers;
    return applyDevice(speakers, engine, LuStudentSettings::speakerName());
}

void LuStudentAttendClassController::slotEnterClassroomClicked()
{
    if (buttonsIgnored())
        return;
    m_lesson = LuStudentDataManager::instance()->currentCourseBriefInfo();
    startEntry();
}

void LuStudentAttendClassController::startEntry()
{
    // The result is not used: entry goes on when a device is lacking.
    applySavedDevices();
    auto* request = new LuStudentHttpCourseIsPay;
    request->setClassSchId(m_lesson.id);
    connect(
        request, &LuStudentHttpCourseIsPay::httpRequestFinished, this, &LuStudentAttendClassController::onPayChecked);
    LuMainWindow::instance()->showWait();
    send(request);
}

// The overlay from startEntry is still up here. A failure takes it down and shows the service's
// message, or the network text if that is empty; a paid lesson goes on to enterClass without a
// question.
void LuStudentAttendClassController::onPayChecked(bool ok, int code, const QString& message, bool isPay)
{
    Q_UNUSED(code)
    if (!ok) {
        LuMainWindow::instance()->hideWait();
        LuMessageBox::showMessage(
            message.isEmpty() ? kNetworkTrouble : message, QStringLiteral("确定"), LuMainWindow::instance());
        return;
    }
    if (isPay) {
        enterClass();
        return;
    }
    // Cancelling must hide the overlay, as no reply will follow to do it.
    if (LuMessageBox::showQuestion(QStringLiteral("马上要上课喽！\n(进入教室,自动扣除1节课时)"), QStringLiteral("确认"),
            QStringLiteral("取消"), LuMainWindow::instance()))
        enterClass();
    else
        LuMainWindow::instance()->hideWait();
}

void LuStudentAttendClassController::enterClass()
{
    LuMainWindow::instance()->showWait();
    auto* request = new LuStudentHttpEnterClass;
    request->setClassSchId(m_lesson.id);
    connect(request, &LuHttpRequest::requestFinishedSignal, this, &LuStudentAttendClassController::slotStartEnterClass);
    send(request);
}

void LuStudentAttendClassController::slotStartEnterClass(bool ok, int code, const QString& message)
{
    Q_UNUSED(message)
    LuMainWindow::instance()->hideWait();
    if (ok) {
        // Marked before it is stored as current, so the stored lesson has isPay set.
        markLessonPaid();
        // The classroom takes the lesson it signs in to from the data store: the one entered.
        LuStudentDataManager::instance()->setCurrentCourseBriefInfo(m_lesson);
        // The classroom login hides the overlay when its answer arrives.
        LuMainWindow::instance()->showWait();
        LuStudentWebSocktController::instance()->socketLogin();
    }
    uploadEngineLog(ok, code);
}

void LuStudentAttendClassController::uploadEngineLog(bool enterOk, int enterCode)
{
    // Copied now, because m_lesson may hold another lesson by the time the log upload calls back.
    const int lessonId = m_lesson.id;
    // The report needs logUrl and so is sent from the callback. A refusal with code 500 gives
    // error 3 and a text ending in code:500; a success gives error 0.
    LuEngineLogUpload::start(ThreadManager::httpThread(), this, [enterOk, enterCode, lessonId](const QString& logUrl) {
        const QString errorMessage = enterOk ? QStringLiteral("加入教室http请求正常")
                                             : QStringLiteral("加入教室http请求异常 code:%1").arg(enterCode);
        LuUploadOperationController::instance()->uploadOperation(
            LuOperatingDetail(ClassEntryOperation, enterOk ? 0 : EnterFailedError, errorMessage, -1, lessonId, logUrl));
        LuLogger::instance()->debugLog(QStringLiteral("进入教室上传埋点日志"));
    });
}
