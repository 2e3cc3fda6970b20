/*
 * Runs a student's live class from entry to exit. An accepted login leads through the checks on
 * channel name and seat to filling the tiles, loading the courseware and joining the audio and
 * video channel; engine events then arrive in customEvent and become tile states, device choices
 * and signals. Failed entries and the end of class both leave through quit, which does its work
 * once per class. Page turns go to the courseware one at a time, numbered so that stale answers
 * can be told apart. Speech evaluation is split: recording is timed here, while the evaluator
 * lives on its own thread and is reached by queued calls.
 */
#include "live/lustudentlivecontroller.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <memory>

#include "app/lumainwindow.h"
#include "app/luuploadoperationcontroller.h"
#include "engine/agoraevent.h"
#include "engine/agoraobject.h"
#include "engine/agoraplayoutdevicemanager.h"
#include "engine/agorarecordingdevicemanager.h"
#include "engine/agoravideodevicemanager.h"
#include "live/luanimationwidget.h"
#include "engine/luaudioframeobserver.h"
#include "connection/luenginelogupload.h"
#include "web/luscriptcall.h"
#include "live/luskegnevaluation.h"
#include "live/lustudentlivewidget.h"
#include "live/lustudentvideowidget.h"
#include "connection/lustudentwebsocktcontroller.h"
#include "live/luteachervideowidget.h"
#include "web/luwebchannelbridgecontroller.h"
#include "web/luwebengineview.h"
#include "connection/syssleepeventfilter.h"
#include "connection/webengineshortcuteventfilter.h"
#include "core/globalsignal.h"
#include "core/lulogger.h"
#include "core/lupathmanager.h"
#include "engine/lusoundeffect.h"
#include "core/lustudentsettings.h"
#include "core/threadmanager.h"
#include "model/lujsoncodec.h"
#include "model/luoperatingdetail.h"
#include "model/lustudentdatamanager.h"
#include "platform/rtc/lurtcengine.h"
#include "platform/system/lusleepsource.h"
#include "service/lustudenthttpendclass.h"
#include "service/lustudenthttpsendaward.h"
#include "widgets/lumessagebox.h"

// Static, so the last reported quality outlives a controller. It starts at -1, so the first report
// with any other value counts as a change and is uploaded.
int LuStudentLiveController::s_lastSendQuality = -1;

namespace {
// An empty result means the code has no name here, and customEvent then logs nothing for it.
QString engineErrorText(int code)
{
    switch (code) {
    case 7:
        return QStringLiteral("ERR_NOT_INITIALIZED");
    case 9:
        return QStringLiteral("ERR_NO_PERMISSION");
    case 17:
        return QStringLiteral("ERR_JOIN_CHANNEL_REJECTED");
    case 101:
        return QStringLiteral("ERR_INVALID_APP_ID");
    case 102:
        return QStringLiteral("ERR_INVALID_CHANNEL_NAME");
    case 1001:
        return QStringLiteral("ERR_LOAD_MEDIA_ENGINE");
    case 1002:
        return QStringLiteral("ERR_START_CALL");
    case 1003:
        return QStringLiteral("ERR_START_CAMERA");
    case 1004:
        return QStringLiteral("ERR_START_VIDEO_RENDER");
    default:
        return QString();
    }
}

// Selects the reported device (state 1) or the first one left (state 8, unplugged) and saves it.
template <typename Manager>
void followDevice(LuRtcEngine* engine, const QString& reportedId, int state, void (*save)(const QString&))
{
    Manager manager;
    // Without a manager nothing is selected or saved, so the stored setting keeps its earlier
    // device.
    if (!manager.Create(engine))
        return;
    if (state == LuRtc::DeviceUnplugged) {
        // With no device left the setting becomes the text NULL, not an empty id, and the engine's
        // selection is not touched.
        if (manager.GetDeviceCount() == 0) {
            save(QStringLiteral("NULL"));
            return;
        }
        QString name;
        QString id;
        // If the first device cannot be read, both the selection and the stored setting stay as
        // they were.
        if (manager.GetDevice(0, name, id)) {
            manager.SetCurDevice(id);
            save(id);
        }
    } else if (state == LuRtc::DeviceActive) {
        manager.SetCurDevice(reportedId);
        save(reportedId);
    }
}

// Each arg call fills the lowest-numbered place marker still left, so the format needs %1, %2 and
// %3, which receive a, b and c in that order.
QString logLine(const QString& format, int a, int b, int c)
{
    return format.arg(a).arg(b).arg(c);
}
} // namespace

LuStudentLiveController* LuStudentLiveController::createInstance()
{
    // The sleep filter watches the whole run: installed once, whatever becomes of the controller.
    static bool sleepFilterInstalled = false;
    // Without an application object the flag stays false, so a later call can still install the
    // filter.
    if (!sleepFilterInstalled && qApp) {
        sleepFilterInstalled = true;
        qApp->installNativeEventFilter(new SysSleepEventFilter(qApp));
    }
    return new LuStudentLiveController;
}

LuStudentLiveController::LuStudentLiveController()
    : QObject(nullptr)
{
    // The timers must exist before init runs, because init connects the recording timer to the
    // audio observer.
    m_recordingTimer = new QTimer(this);
    m_recordingTimer->setSingleShot(true);
    m_pageTurnTimer = new QTimer(this);
    m_pageTurnTimer->setSingleShot(true);
    // Ends the wait for a page that does not answer; otherwise one silent page would block every
    // later turn. For example, turn 5 times out and the number becomes 6, so a late answer
    // carrying 5 is dropped, and a waiting turn goes out as 7.
    connect(m_pageTurnTimer, &QTimer::timeout, this, [this] {
        LuLogger::instance()->errorLog(QStringLiteral("LuStudentLiveController 课件翻页无应答"));
        // Its answer, should it still come, is not waited for any more.
        ++m_pageTurnNumber;
        pageTurnDone();
    });
    init();
    connect(LuStudentDataManager::instance(), &LuStudentDataManager::webSocketLoginDataUpdated, this,
        &LuStudentLiveController::onWebSocketLoginDataUpdate);
    connect(LuStudentWebSocktController::instance(), &LuStudentWebSocktController::shouldEnterLiveRoom, this,
        &LuStudentLiveController::shouldEnterLiveRoom);
}

LuStudentLiveController::~LuStudentLiveController()
{
    if (m_shortCutFilter && qApp)
        qApp->removeNativeEventFilter(m_shortCutFilter);
    // Must come before the observer is deleted: leaving the channel unregisters it from the
    // engine, which would otherwise hold a pointer to a freed object.
    leaveChannel();
    delete m_observer;
}

void LuStudentLiveController::init()
{
    // The engine object doubles as the mark that init has run, so a second call creates no second
    // observer or evaluator.
    if (m_agoraObject)
        return;
    m_agoraObject = AgoraObject::Instance();
    m_agoraObject->SetEventReceiver(this);
    m_observer = new LuAudioFrameObserver;

    m_evaluation = new LuSkegnEvaluation;
    QThread* thread = ThreadManager::liveEvaluationThread();
    // The evaluator has no parent, which moveToThread requires. From here on its slots and queued
    // calls run on the evaluation thread, so it should not be called directly from this class.
    m_evaluation->moveToThread(thread);
    // The evaluator is freed when its thread finishes, not with the controller, so the destructor
    // leaves it alone.
    connect(thread, &QThread::finished, m_evaluation, &QObject::deleteLater);
    ThreadManager::ensureStarted(thread);
    // Queued, so the audio is processed on the evaluator's thread and does not hold up the thread
    // that emits it.
    connect(m_observer, &LuAudioFrameObserver::onRecordAudioSignal, m_evaluation, &LuSkegnEvaluation::onAudioDataRecord,
        Qt::QueuedConnection);
    connectEvaluationResult();
    // The timer is what ends a recording when its time is up; abortSpeechEvaluation ends it
    // earlier.
    connect(m_recordingTimer, &QTimer::timeout, m_observer, &LuAudioFrameObserver::stopRecording);
}

void LuStudentLiveController::connectEvaluationResult()
{
    // Dropping the old connection first keeps exactly one, however often this is called. With two
    // connections a single result would be handled twice, and an award given twice.
    disconnect(
        m_evaluation, &LuSkegnEvaluation::evaluationFinished, this, &LuStudentLiveController::onEvaluationFinished);
    connect(m_evaluation, &LuSkegnEvaluation::evaluationFinished, this, &LuStudentLiveController::onEvaluationFinished,
        Qt::QueuedConnection);
}

// The answer to a login. Refusal, channel name and seat are checked before the page and the tiles
// are touched; joining the channel comes last, because it needs the student's own tile to draw the
// preview in.
void LuStudentLiveController::shouldEnterLiveRoom(bool ok)
{
    qDebug() << "LuStudentLiveController::shouldEnterLiveRoom:" << ok;
    LuStudentDataManager* store = LuStudentDataManager::instance();
    LuMainWindow* window = LuMainWindow::instance();
    if (!ok) {
        // A first entry or the re-entry after a reconnect: either way out of the class as by quit.
        quit();
        store->setInLiveRoom(false);
        window->setCurrentPage(1);
        window->hideWait();
        return;
    }

    const LuWebSocketLoginData loginData = store->webSocketLoginData();
    // The engine takes the channel name in a fixed buffer: a name that does not fit is refused
    // rather than joined cut short, in a channel of another name.
    const QString channelName = loginData.channelName;
    // The limit counts bytes in the local encoding, not characters: in UTF-8 a name of 10 Chinese
    // characters already takes 30 bytes.
    if (channelName.toLocal8Bit().size() > maxChannelNameBytes) {
        LuLogger::instance()->errorLog(
            QStringLiteral("LuStudentLiveController 频道名过长: %1 字节").arg(channelName.toLocal8Bit().size()));
        failEntry();
        window->hideWait();
        return;
    }

    // The signed-in student needs a seat among the first four of the room.
    const int ownId = store->userData().id;
    // Stays -1 when the student is not among the seats looked at. With four seats, a student
    // listed fifth is not found and the entry is refused below.
    int ownIndex = -1;
    for (int i = 0; i < std::min(int(loginData.students.size()), int(maxStudentCount)); ++i) {
        if (loginData.students.at(i).id == ownId) {
            ownIndex = i;
            break;
        }
    }
    if (loginData.students.size() > maxStudentCount)
        qWarning() << "students number > MAX_STUDENT_COUNT!!!";
    const QVector<LuStudentVideoWidget*> tiles = store->studentVideoWidgets();
    // The seat must also have a tile, since tiles.at(ownIndex) is used for the preview further
    // down.
    if (ownIndex < 0 || ownIndex >= tiles.size()) {
        LuLogger::instance()->errorLog(
            QStringLiteral("LuStudentLiveController 学生列表中没有当前学生 id %1").arg(ownId));
        failEntry();
        window->hideWait();
        return;
    }

    // The page and step are part of the address: page 3 at step 1 loads the courseware address
    // followed by /page3/1.
    if (LuWebEngineView* view = store->courseWebView()) {
        view->load(QUrl(store->companionInfo().h5CoursewareUrl + QStringLiteral("/page%1").arg(loginData.pageIndex)
            + QStringLiteral("/%1").arg(loginData.pageStep)));
    }

    if (LuTeacherVideoWidget* teacher = store->teacherVideoWidget()) {
        teacher->setTeacherName(loginData.teacher.enName);
        // The numeric states follow a person's progress: 3 is set for someone offline, 2 for
        // someone online or just joined, and 4 once the first video frame has come or a later
        // login update reports them online.
        teacher->setVideoState(loginData.teacher.online ? 2 : 3);
    }
    // All tiles are emptied before they are filled, so a seat that stays free in this class shows
    // nobody from the one before.
    for (LuStudentVideoWidget* tile : tiles)
        tile->reset();
    // Whatever the stage did in an earlier class, a class starts with the courseware clickable.
    if (LuStudentLiveWidget* screen = LuWebChannelBridgeController::instance()->liveWidget())
        screen->setCoursewareClickable(true);
    for (int i = 0; i < std::min(int(loginData.students.size()), int(tiles.size())); ++i) {
        const UserData& student = loginData.students.at(i);
        LuStudentVideoWidget* tile = tiles.at(i);
        tile->setStudentName(student.enName);
        tile->setUserId(student.id);
        tile->setAwardCount(student.awardCount);
        // The student's own tile counts as online whatever the list says about it.
        tile->setVideoState(i == ownIndex || student.online ? 2 : 3);
    }

    // The kit engine is made anew for every class, on the evaluator's own thread.
    LuSkegnEvaluation* evaluation = m_evaluation;
    // The lambda captures the evaluator and not the controller, and runs on the evaluator's thread
    // once earlier queued calls are done, so a release queued by the previous class comes before
    // this initialisation.
    QMetaObject::invokeMethod(
        evaluation, [evaluation]() { evaluation->initEngine(true); }, Qt::QueuedConnection);

    // The student's id doubles as the channel uid. The event handlers rely on this when they match
    // a uid to a teacher or a classmate.
    const bool joined = joinChannel(tiles.at(ownIndex)->videoSurface(), channelName, uint(ownId));
    qDebug() << "joinChannel channelName:" << channelName;
    if (joined) {
        window->setCurrentPage(2);
        LuAnimationWidget::instance()->show();
        // The shortcut filter is created on the first successful entry and reused after that; quit
        // takes it off the application and each entry puts it back.
        if (!m_shortCutFilter)
            m_shortCutFilter = new WebEngineShortCutEventFilter(qApp);
        qApp->installNativeEventFilter(m_shortCutFilter);
        // This flag lets a later quit do its work: quit returns at once when neither it nor the
        // socket's classroom state is set.
        store->setInLiveRoom(true);
        // Arms classEnd again; left at true from an earlier class, it would make the end of this
        // one go unnoticed.
        m_classEnded = false;
        // The logout must leave before the system sleeps.
        LuSleepSource::instance()->setDelayHeld(true);
    } else {
        failEntry();
    }
    window->hideWait();
}

// Common way out for an entry that cannot go on. The return to page 1 waits until the student has
// closed the notice.
void LuStudentLiveController::failEntry()
{
    // Out of the class first, so that nothing of it acts while the notice waits for the student.
    quit();
    LuMessageBox::showMessage(QStringLiteral("加入房间失败!"), QStringLiteral("确认"), LuMainWindow::instance());
    LuMainWindow::instance()->setCurrentPage(1);
    LuStudentDataManager::instance()->setInLiveRoom(false);
}

int LuStudentLiveController::setUpLocalVideo(QWidget* videoSurface, uint uid)
{
    LuRtcEngine* engine = m_agoraObject ? m_agoraObject->GetRtcEngine() : nullptr;
    if (!engine || !videoSurface)
        return -1;
    LuRtcVideoCanvas canvas;
    // winId makes Qt create a native window for the widget if it has none yet, which gives the
    // engine a handle to draw into.
    canvas.view = videoSurface->winId();
    canvas.renderMode = LuRtc::RenderFit;
    canvas.uid = uid;
    m_videoProfile = 20;
    engine->setVideoProfile(m_videoProfile, false);
    m_agoraObject->EnableVideo(true);
    return engine->setupLocalVideo(canvas);
}

int LuStudentLiveController::startPreview(QWidget* videoSurface, uint uid)
{
    setUpLocalVideo(videoSurface, uid);
    LuRtcEngine* engine = m_agoraObject ? m_agoraObject->GetRtcEngine() : nullptr;
    // The result is 0 on success. A missing engine gives -1, which joinChannel treats like a
    // camera that failed to open.
    return engine ? engine->startPreview() : -1;
}

bool LuStudentLiveController::joinChannel(QWidget* videoSurface, const QString& channelName, uint uid)
{
    LuRtcEngine* engine = m_agoraObject ? m_agoraObject->GetRtcEngine() : nullptr;
    if (!engine)
        return false;
    // Set on every join, because a failed preview below clears the receiver. Without this, a later
    // successful entry would get no engine events.
    m_agoraObject->SetEventReceiver(this);
    m_agoraObject->SetLogFile(LuPathManager::instance()->logDir() + QStringLiteral("AgoraSDK.log"));
    engine->setClientRole(1, nullptr);
    engine->setChannelProfile(1);
    // The camera is opened before the channel is joined, so a camera failure ends the attempt
    // while the student is still outside.
    if (startPreview(videoSurface, uid) != 0) {
        // Cuts this controller off from engine events until the next joinChannel sets it as
        // receiver again.
        m_agoraObject->SetEventReceiver(nullptr);
        LuLogger::instance()->errorLog(QStringLiteral("摄像头打开失败！"));
        return false;
    }
    if (m_agoraObject->JoinChannel(channelName, uid)) {
        // Audio is tapped once the join request has been accepted; leaveChannel undoes this by
        // registering null.
        m_agoraObject->RegisterAudioFrameObserver(m_observer);
        qDebug() << "*************************joinChanel!";
        return true;
    }
    LuLogger::instance()->errorLog(
        QStringLiteral("LuStudentLiveController::joinChannel mAgoraObject->JoinChannel: false!! channel:%1  uid:%2")
            .arg(channelName)
            .arg(uid));
    return false;
}

// Used by both quit and the destructor. Tiles and courseware are cleared first, then the engine
// loses its audio observer before the channel itself is left.
bool LuStudentLiveController::leaveChannel()
{
    resetStudentVideoWidgets();
    clearCourseware();
    if (m_agoraObject) {
        m_agoraObject->RegisterAudioFrameObserver(nullptr);
        m_agoraObject->SetLogFile(QString());
        m_agoraObject->LeaveChannel();
    }
    return true;
}

void LuStudentLiveController::resetStudentVideoWidgets()
{
    for (LuStudentVideoWidget* tile : LuStudentDataManager::instance()->studentVideoWidgets()) {
        if (tile)
            tile->leaveStage();
    }
}

// May run more than once: quit gets here through leaveChannel and again directly. On the second
// run the blank page is already the requested one, so the view is left alone.
void LuStudentLiveController::clearCourseware()
{
    // First of all, so that an answer still on its way from the old page is recognised as stale
    // and sends nothing more to the view.
    forgetPageTurns();
    // Nothing of a class that is left keeps running: its delayed steps, its sounds and its page.
    if (LuWebChannelBridgeController::hasInstance())
        LuWebChannelBridgeController::instance()->stopClassTimers();
    // Once the blank page is on its way, stopping would only bring the courseware back. The address
    // asked for last decides: the view shows a new address only once its page has come, so a
    // courseware on its way would otherwise be let through.
    LuWebEngineView* view = LuStudentDataManager::instance()->courseWebView();
    if (view && view->page()->requestedUrl() != QUrl(QStringLiteral("about:blank"))) {
        view->stop();
        view->setUrl(QUrl(QStringLiteral("about:blank")));
    }
}

void LuStudentLiveController::quit()
{
    // Leaving is final: a second quit (a stale question's answer, a late error) neither logs out
    // again nor uploads or reports anything.
    LuStudentWebSocktController* socket = LuStudentWebSocktController::instance();
    // Either sign of being in class is enough. If the channel could not be joined, the live room
    // flag is not yet set, but the socket may already be in the classroom and then still has to
    // log out.
    if (!LuStudentDataManager::instance()->isInLiveRoom() && !socket->isInClassroom())
        return;
    LuStudentDataManager::instance()->setInLiveRoom(false);
    if (m_shortCutFilter && qApp)
        qApp->removeNativeEventFilter(m_shortCutFilter);
    leaveChannel();
    socket->logoutAndClose();
    // The logout is on its way: the system may sleep now.
    LuSleepSource::instance()->setDelayHeld(false);
    LuAnimationWidget* overlay = LuAnimationWidget::instance();
    overlay->stopAllAnimations();
    overlay->hide();
    abortSpeechEvaluation();
    LuSoundEffect::stop();
    clearCourseware();
    uploadEngineLog();
    emit classLeft();
}

void LuStudentLiveController::uploadEngineLog()
{
    // The lesson is the one being left, even when the store forgets it before the upload answers.
    const LuStudentDataManager* store = LuStudentDataManager::instance();
    // Despite its name this holds the numeric id of the room. Both ids are copied into the
    // callback below, which runs later.
    const int className = store->webSocketLoginData().realRoomId;
    const int classSchId = store->currentCourseBriefInfo().id;
    // The operation is reported from the callback because the report carries the address of the
    // uploaded log.
    LuEngineLogUpload::start(nullptr, this, [className, classSchId](const QString& logUrl) {
        LuUploadOperationController::instance()->uploadOperation(
            LuOperatingDetail(4, 0, QStringLiteral("WebSocket登出，学生退出教室 "), className, classSchId, logUrl));
        LuLogger::instance()->debugLog(QStringLiteral("退出教室上传埋点日志"));
    });
}

void LuStudentLiveController::classEnd()
{
    // A repeated end of class (the end message twice, or with the end test of the same frame) ends
    // the class once.
    if (m_classEnded)
        return;
    // Set before anything else, so a second end message that arrives while the question below
    // waits for its answer returns at once.
    m_classEnded = true;
    // The class is left before the question is shown, so sound, video and courseware have stopped
    // while the student decides.
    quit();
    LuLogger::instance()->debugLog(QStringLiteral("调用结束课程接口"));
    sendEndClassRequest();
    LuMainWindow* window = LuMainWindow::instance();
    const bool toHomework = LuMessageBox::showCountdownQuestion(
        QStringLiteral("下课啦,快去查看作业吧"), QStringLiteral("前往作业"), QStringLiteral("离开教室"), 5, window);
    emit GlobalSignal::instance()->userActionButtonClick(toHomework ? LuUserActionAfterClass : LuUserActionAttendClass);
    window->setCurrentPage(1);
    window->setShade(false);
}

void LuStudentLiveController::sendEndClassRequest()
{
    auto* request = new LuStudentHttpEndClass;
    QThread* thread = ThreadManager::httpThread();
    ThreadManager::ensureStarted(thread);
    // An object can be moved only from the thread it belongs to and only without a parent, so the
    // move is made here, on a request created without one and before it starts.
    request->moveToThread(thread);
    request->startRequest();
}

void LuStudentLiveController::sendAwardRequest(int awardCount)
{
    auto* request = new LuStudentHttpSendAward;
    // The fields are filled while the request still belongs to this thread, before it is moved to
    // the HTTP thread.
    request->setAwardCnt(awardCount);
    request->setClassSchId(LuStudentDataManager::instance()->currentCourseBriefInfo().id);
    QThread* thread = ThreadManager::httpThread();
    ThreadManager::ensureStarted(thread);
    request->moveToThread(thread);
    request->startRequest();
}

// Brings the room up to date from a newer student list. Seats go by position: the student at index
// i gets the tile at index i, so a changed order in the list moves people between tiles.
void LuStudentLiveController::onWebSocketLoginDataUpdate(LuWebSocketLoginData& data)
{
    const LuStudentDataManager* store = LuStudentDataManager::instance();
    if (LuTeacherVideoWidget* teacher = store->teacherVideoWidget()) {
        teacher->setVideoState(data.teacher.online ? 4 : 3);
        teacher->setTeacherName(data.teacher.enName);
    }
    const QVector<LuStudentVideoWidget*> tiles = store->studentVideoWidgets();
    // With 3 students and 4 tiles this is 3: tiles 0 to 2 are updated here and tile 3 goes to the
    // clean-up loop below. Students beyond the last tile are not shown.
    const int seated = std::min(int(data.students.size()), int(tiles.size()));
    for (int i = 0; i < seated; ++i) {
        const UserData& student = data.students.at(i);
        LuStudentVideoWidget* tile = tiles.at(i);
        tile->setAwardCount(student.awardCount);
        tile->setStudentName(student.enName);
        tile->setUserId(student.id);
        // Going offline overrides every state. For an online student state 1 is kept and any other
        // becomes 4.
        if (!student.online)
            tile->setVideoState(3);
        else if (tile->videoState() != 1)
            tile->setVideoState(4);
    }
    // Seats beyond a shorter list belonged to classmates who have left.
    for (int i = seated; i < tiles.size(); ++i) {
        // A tile with id -1 and state 0 is already empty and is skipped, so free seats are not
        // reset again on every update.
        if (tiles.at(i)->userId() != -1 || tiles.at(i)->videoState() != 0) {
            tiles.at(i)->leaveStage();
            tiles.at(i)->reset();
        }
    }
}

// Awards that arrive for classmates go to the bridge. For the student's own, just the count on the
// tile is brought up to date here; onEvaluationFinished hands awards earned by speaking to the
// bridge itself.
void LuStudentLiveController::award(int userId, int awardCount, int total)
{
    const int ownId = LuStudentDataManager::instance()->userData().id;
    qDebug() << "award userID:" << userId << "currentUserId:" << ownId;
    if (userId == ownId) {
        LuLogger::instance()->debugLog(
            logLine(QStringLiteral("webSocket 发送当前用户奖励 id %1 数量%2 total %3............."), userId, awardCount,
                total));
        // A total of 0 is treated as no total given, so the count on the tile stays as it is.
        if (total != 0) {
            if (LuStudentVideoWidget* tile = studentVideoWidgetOf(userId))
                tile->setAwardCount(total);
        }
        return;
    }
    LuLogger::instance()->debugLog(logLine(
        QStringLiteral("webSocket 发送其他人奖励 id %1 数量%2 total %3............."), userId, awardCount, total));
    LuWebChannelBridgeController::instance()->award(awardCount, QString(), userId, false, total);
}

void LuStudentLiveController::pageTo(LuWebEngineView* view, int pageIndex, int pageStep)
{
    LuAnimationWidget::instance()->stopAllAnimations();
    if (view) {
        // At most one turn is with the page at a time. For example, turns to pages 4, 5 and 6 in
        // quick succession send 4, let 5 wait and then overwrite it with 6; the answer to 4 sends
        // 6, and 5 is skipped.
        if (m_pageTurnOnItsWay) {
            // Only the newest page matters: a turn that waits is replaced, never queued.
            m_pageTurnWaiting = true;
            m_waitingTurnView = view;
            m_waitingPageIndex = pageIndex;
            m_waitingPageStep = pageStep;
        } else {
            sendPageTurn(view, pageIndex, pageStep);
        }
    }
    // Emitted for every request, also when the turn is still waiting or there is no view.
    emit coursewarePageChange();
}

void LuStudentLiveController::sendPageTurn(LuWebEngineView* view, int pageIndex, int pageStep)
{
    const QString script = LuScriptCall::call(
        QStringLiteral("webapi.pageTo"), LuScriptCall::compact(LuJsonCodec::toPageToJson(pageIndex, pageStep)));
    qWarning() << "pagetoStrFun:" << script;
    // Flag, number and timer are set before the script runs, so the callback finds them in place
    // however soon it comes.
    m_pageTurnOnItsWay = true;
    const quint64 number = ++m_pageTurnNumber;
    m_pageTurnTimer->start(pageTurnAnswerMs);
    // Becomes null if the view is destroyed before the answer comes; passInformation then does
    // nothing.
    QPointer<LuWebEngineView> page(view);
    view->runJavaScriptWithCallback(script, [this, page, number](const QVariant& result) {
        // An answer given up on, or one of a class that has been left.
        if (number != m_pageTurnNumber)
            return;
        qDebug() << "pageToCallBack:" << result;
        // A newer turn waits: the page hears the room after that one.
        if (!m_pageTurnWaiting)
            passInformation(page);
        pageTurnDone();
    });
}

// Both the page's answer and the timeout end here. The waiting mark is cleared before the next
// turn is sent, so that turn is sent once.
void LuStudentLiveController::pageTurnDone()
{
    m_pageTurnTimer->stop();
    m_pageTurnOnItsWay = false;
    if (!m_pageTurnWaiting)
        return;
    m_pageTurnWaiting = false;
    if (m_waitingTurnView)
        sendPageTurn(m_waitingTurnView, m_waitingPageIndex, m_waitingPageStep);
}

void LuStudentLiveController::forgetPageTurns()
{
    // The number is raised, not set back to 0, since a reused number could match an old answer. If
    // turn 7 is open when the class is left, this makes it 8 and the next turn is 9, so the answer
    // to 7 is ignored.
    ++m_pageTurnNumber;
    m_pageTurnTimer->stop();
    m_pageTurnOnItsWay = false;
    m_pageTurnWaiting = false;
    m_waitingTurnView = nullptr;
}

// Asks through the normal page turn with index -1 and step 0. It therefore waits like any other
// turn, can replace one that waits, and its answer triggers passInformation.
void LuStudentLiveController::getCoursewarePageInfo(LuWebEngineView* view)
{
    pageTo(view, -1, 0);
}

void LuStudentLiveController::nextPageButtonClicked(LuWebEngineView* view)
{
    Q_UNUSED(view)
}

void LuStudentLiveController::lastPageButtonClicked(LuWebEngineView* view)
{
    Q_UNUSED(view)
}

void LuStudentLiveController::choice(LuWebEngineView* view, const QString& text)
{
    if (view)
        view->runJavaScript(LuScriptCall::call(QStringLiteral("webapi.choice"), LuScriptCall::compact(text)));
}

void LuStudentLiveController::broadcastMessage(LuWebEngineView* view, const QString& text)
{
    if (view)
        view->runJavaScript(LuScriptCall::postMessage(text));
}

void LuStudentLiveController::passInformation(LuWebEngineView* view)
{
    if (!view)
        return;
    const LuStudentDataManager* store = LuStudentDataManager::instance();
    // Read when the page has answered, so the page learns the state of the room as it is now, not
    // as it was when the turn was sent.
    const LuWebSocketLoginData loginData = store->webSocketLoginData();
    const QString json = LuJsonCodec::toPassInformationJson(
        loginData, studentIndexOf(store->userData().id), store->classTime(), loginData.stageIndex);
    view->runJavaScript(LuScriptCall::call(QStringLiteral("webapi.passInformation"), LuScriptCall::compact(json)));
    LuLogger::instance()->debugLog(
        QStringLiteral("发送CoursewarePassInfo给h5 stageIndex = %1").arg(loginData.stageIndex));
}

void LuStudentLiveController::volumeFeedback(LuWebEngineView* view, long volume, long index)
{
    if (!view)
        return;
    // The numbers go in as plain JSON numbers: volume 40 for index 2 gives
    // {"volume":40,"index":2}.
    const QString script = LuScriptCall::call(
        QStringLiteral("webapi.volumeFeedback"), QStringLiteral("{\"volume\":%1,\"index\":%2}").arg(volume).arg(index));
    qDebug() << "volumeFeedback:" << script;
    view->runJavaScript(script);
}

void LuStudentLiveController::countOver(LuWebEngineView* view, int start)
{
    if (view)
        view->runJavaScript(
            LuScriptCall::call(QStringLiteral("webapi.countOver"), QStringLiteral("{\"start\":%1}").arg(start)));
}

void LuStudentLiveController::evaluateResult(LuWebEngineView* view, float result, float total)
{
    if (!view)
        return;
    // QString::number writes a dot as decimal separator whatever the system language, which JSON
    // needs. Six significant digits without trailing zeros turn 4.5 into 4.5 and 5.0 into 5.
    const QString json = QStringLiteral("{\"result\":%1,\"total\":%2}")
                             .arg(QString::number(double(result), 'g', 6), QString::number(double(total), 'g', 6));
    view->runJavaScriptWithCallback(LuScriptCall::call(QStringLiteral("webapi.evaluateResult"), json), nullptr);
}

// Reading also clears the peak, so each call covers the time since the one before. After levels
// 30, 80 and 50 it gives 80, and 0 if called again before a new report.
int LuStudentLiveController::takeMaxVolume()
{
    const int volume = m_maxVolume;
    m_maxVolume = 0;
    return volume;
}

void LuStudentLiveController::startSpeechEvaluation(int durationMs, const QString& refText, CategoryENUM category,
    bool needResult, const PrinciplesDataList& principles)
{
    // Kept for onEvaluationFinished, which runs after the recording and decides by them whether
    // the page gets a score or the student an award.
    m_needResult = needResult;
    m_principles = principles;
    if (!m_observer)
        return;
    // Words map to 0, sentences to 1 and every other category to 2.
    const int coreType = category == CategoryReadWord ? 0 : category == CategoryReadSentence ? 1 : 2;
    LuSkegnEvaluation* evaluation = m_evaluation;
    // Type and text travel in one queued call, posted before the recording is reset, so the
    // evaluator has both before audio from the new recording reaches its queue.
    QMetaObject::invokeMethod(
        evaluation,
        [evaluation, coreType, refText]() {
            evaluation->setCoreType(coreType);
            evaluation->setRefText(refText);
        },
        Qt::QueuedConnection);
    // Needed here because abortSpeechEvaluation cuts this connection.
    connectEvaluationResult();
    m_observer->resetRecording();
    // A negative duration becomes 0 and stops the recording as soon as the event loop runs; one
    // above the maximum is cut to it. Starting a running timer restarts it, so the new duration
    // replaces the old one.
    m_recordingTimer->start(std::clamp(durationMs, 0, int(maxEvaluationMs)));
}

// Stops an evaluation without a result: the result handler is disconnected first, then the engine
// is released on its own thread and the recording stopped. The engine is initialised again at the
// next class entry.
void LuStudentLiveController::abortSpeechEvaluation()
{
    if (!m_observer)
        return;
    disconnect(
        m_evaluation, &LuSkegnEvaluation::evaluationFinished, this, &LuStudentLiveController::onEvaluationFinished);
    LuSkegnEvaluation* evaluation = m_evaluation;
    QMetaObject::invokeMethod(
        evaluation, [evaluation]() { evaluation->releaseEngine(); }, Qt::QueuedConnection);
    m_recordingTimer->stop();
    m_observer->stopRecording();
}

void LuStudentLiveController::onEvaluationFinished(bool ok, float score)
{
    LuWebEngineView* view = LuStudentDataManager::instance()->courseWebView();
    if (m_needResult) {
        if (ok) {
            qDebug() << "********************totalScore:" << score;
            evaluateResult(view, score, 5.0f);
        } else {
            // A failed evaluation is sent as 0 out of 5, so the page still gets the result it
            // asked for.
            evaluateResult(view, 0.0f, 5.0f);
        }
        return;
    }
    qDebug() << "********************totalScore:" << score;
    // A failed evaluation earns nothing, whatever the lowest minimum is.
    if (!ok)
        return;
    // The first entry whose minimum is reached wins, so the list has to run from the highest
    // minimum down. With minimums 4, 3 and 1 a score of 3.5 passes over 4 and earns the award for
    // 3; in rising order it would earn the one for 1. A score below all of them earns nothing.
    for (const PrinciplesData& principle : qAsConst(m_principles)) {
        if (principle.minimum <= score) {
            LuLogger::instance()->debugLog(
                QStringLiteral("语音评测发送奖励 数量%1.............").arg(principle.awardCount));
            LuWebChannelBridgeController::instance()->award(
                principle.awardCount, principle.title, LuStudentDataManager::instance()->userData().id, true, 0);
            return;
        }
    }
}

// Gives the position of the student's tile, and 0 as well when no tile has this id, so the result
// is usable as an index but does not prove that the student is seated.
int LuStudentLiveController::studentIndexOf(int userId) const
{
    const QVector<LuStudentVideoWidget*> tiles = LuStudentDataManager::instance()->studentVideoWidgets();
    for (int i = 0; i < tiles.size(); ++i) {
        if (tiles.at(i) && tiles.at(i)->userId() == userId)
            return i;
    }
    return 0;
}

LuStudentVideoWidget* LuStudentLiveController::studentVideoWidgetOf(int userId) const
{
    for (LuStudentVideoWidget* tile : LuStudentDataManager::instance()->studentVideoWidgets()) {
        if (tile && tile->userId() == userId)
            return tile;
    }
    return nullptr;
}

// Leaves out the student's own id, so a remote stream is not drawn over the local preview. The
// whole list is searched, not just the seats, so callers must check the index against the tiles as
// well as for -1. Ids are compared as unsigned, the form in which the engine reports a uid.
int LuStudentLiveController::remoteStudentIndex(const LuWebSocketLoginData& data, quint32 uid, int ownId)
{
    for (int i = 0; i < data.students.size(); ++i) {
        const int id = data.students.at(i).id;
        if (id != ownId && quint32(id) == uid)
            return i;
    }
    return -1;
}

void LuStudentLiveController::customEvent(QEvent* event)
{
    // Custom events of other kinds give null here and go straight to the base class. In the cases
    // below a payload of an unexpected type is null too, and the event is then passed over.
    auto* engineEvent = dynamic_cast<AgoraEvent*>(event);
    if (engineEvent) {
        // The event owns its payload: it is freed with the event, handled or not.
        switch (engineEvent->eventType()) {
        case AgoraEvent::JoinChannelSuccess:
            if (const auto* joined = engineEvent->payloadAs<AgoraChannelPayload>()) {
                const LuStudentDataManager* store = LuStudentDataManager::instance();
                // Once the student's own join is confirmed, a second channel is joined, named
                // after the id of the current course.
                if (m_agoraObject && joined->uid == quint32(store->userData().id)) {
                    if (!m_agoraObject->JoinSubChannel(QString::number(store->currentCourseBriefInfo().id), 0))
                        qDebug() << "JoinSubChannel failed";
                }
            }
            break;
        case AgoraEvent::Error:
            if (const auto* error = engineEvent->payloadAs<AgoraErrorPayload>()) {
                const QString name = engineErrorText(error->error);
                if (!name.isEmpty())
                    LuLogger::instance()->errorLog(QStringLiteral("LuStudentLiveController::Agora error = ") + name);
            }
            break;
        case AgoraEvent::AudioVolumeIndication:
            if (const auto* volume = engineEvent->payloadAs<AgoraVolumePayload>()) {
                // In the engine's volume reports uid 0 stands for the local user, so this takes
                // the student's own microphone level and passes over reports about others. The
                // peak is kept for takeMaxVolume.
                if (!volume->speakers.empty() && volume->speakers.front().uid == 0) {
                    const int level = int(volume->speakers.front().volume);
                    emit currentVolumeChanged(level);
                    m_maxVolume = std::max(m_maxVolume, level);
                }
            }
            break;
        case AgoraEvent::LeaveChannel:
            qDebug() << "LuStudentLiveController::onLeaveChannel: ";
            break;
        case AgoraEvent::AudioDeviceStateChanged:
            if (const auto* device = engineEvent->payloadAs<AgoraDeviceStatePayload>()) {
                if (device->deviceType == LuRtc::PlayoutDevice || device->deviceType == LuRtc::RecordingDevice)
                    onDeviceStateChanged(device->deviceId, device->deviceType, device->deviceState);
            }
            break;
        case AgoraEvent::VideoDeviceStateChanged:
            if (const auto* device = engineEvent->payloadAs<AgoraDeviceStatePayload>()) {
                if (device->deviceType == LuRtc::VideoCaptureDevice)
                    onDeviceStateChanged(device->deviceId, device->deviceType, device->deviceState);
            }
            break;
        // The braces are needed because ownId is initialised inside the case: without them the
        // jump to a later case would cross its initialisation, which does not compile.
        case AgoraEvent::FirstLocalVideoFrame: {
            const int ownId = LuStudentDataManager::instance()->userData().id;
            for (LuStudentVideoWidget* tile : LuStudentDataManager::instance()->studentVideoWidgets()) {
                if (tile->userId() == ownId)
                    tile->setVideoState(4);
            }
            break;
        }
        case AgoraEvent::FirstRemoteVideoDecoded:
            if (const auto* frame = engineEvent->payloadAs<AgoraVideoFramePayload>())
                onFirstRemoteVideoDecoded(frame->uid);
            break;
        case AgoraEvent::UserJoined:
            if (const auto* user = engineEvent->payloadAs<AgoraUserPayload>())
                onRemoteUserJoined(user->uid);
            break;
        case AgoraEvent::NetworkQuality:
            if (const auto* quality = engineEvent->payloadAs<AgoraNetworkQualityPayload>())
                onNetworkQuality(quality->uid, quality->txQuality);
            break;
        default:
            break;
        }
    }
    QObject::customEvent(event);
}

void LuStudentLiveController::onRemoteUserJoined(quint32 uid)
{
    const LuStudentDataManager* store = LuStudentDataManager::instance();
    const LuWebSocketLoginData data = store->webSocketLoginData();
    // Stays null when the uid belongs to nobody in the login data or to someone without a tile; no
    // video is then set up for it.
    QWidget* surface = nullptr;
    if (quint32(data.teacher.id) == uid) {
        qDebug() << "loginData.teacherInfo.id" << data.teacher.id;
        if (LuTeacherVideoWidget* teacher = store->teacherVideoWidget()) {
            surface = teacher->videoSurface();
            // The picture is not there yet: onFirstRemoteVideoDecoded moves the state on to 4 when
            // the first frame has been decoded.
            teacher->setVideoState(2);
        }
    } else {
        const int i = remoteStudentIndex(data, uid, store->userData().id);
        const QVector<LuStudentVideoWidget*> tiles = store->studentVideoWidgets();
        // An index of -1 passes both branches, so an unknown uid is ignored without a warning. A
        // classmate beyond the last seat is logged and gets no tile.
        if (i >= maxStudentCount || i >= tiles.size()) {
            qWarning() << "students number > MAX_STUDENT_COUNT!!!";
        } else if (i >= 0) {
            const UserData& student = data.students.at(i);
            LuStudentVideoWidget* tile = tiles.at(i);
            tile->setStudentName(student.enName);
            tile->setUserId(student.id);
            tile->setAwardCount(student.awardCount);
            surface = tile->videoSurface();
            tile->setVideoState(2);
        }
    }
    LuRtcEngine* engine = m_agoraObject ? m_agoraObject->GetRtcEngine() : nullptr;
    if (surface && engine) {
        LuRtcVideoCanvas canvas;
        canvas.view = surface->winId();
        canvas.renderMode = LuRtc::RenderFit;
        // Ties the window to this sender's stream, so each person's video lands in their own tile.
        canvas.uid = uid;
        engine->setupRemoteVideo(canvas);
    }
}

void LuStudentLiveController::onFirstRemoteVideoDecoded(quint32 uid)
{
    const LuStudentDataManager* store = LuStudentDataManager::instance();
    const LuWebSocketLoginData data = store->webSocketLoginData();
    qDebug() << "onFirstRemoteVideoDecoded*********************************:" << uid;
    qDebug() << "loginData.teacherInfo.id:" << data.teacher.id;
    if (quint32(data.teacher.id) == uid) {
        if (LuTeacherVideoWidget* teacher = store->teacherVideoWidget())
            teacher->setVideoState(4);
        return;
    }
    // The same lookup as when the user joined, so the frame is credited to the same tile as long
    // as the student list has not changed in between.
    const int i = remoteStudentIndex(data, uid, store->userData().id);
    const QVector<LuStudentVideoWidget*> tiles = store->studentVideoWidgets();
    if (i >= maxStudentCount || i >= tiles.size())
        qWarning() << "students number > MAX_STUDENT_COUNT!!!";
    else if (i >= 0)
        tiles.at(i)->setVideoState(4);
}

void LuStudentLiveController::onDeviceStateChanged(const QByteArray& deviceId, int deviceType, int deviceState)
{
    LuRtcEngine* engine = m_agoraObject ? m_agoraObject->GetRtcEngine() : nullptr;
    // Other device states are dropped here, which leaves followDevice just the two it handles.
    if (!engine || (deviceState != LuRtc::DeviceActive && deviceState != LuRtc::DeviceUnplugged))
        return;
    const QString id = QString::fromUtf8(deviceId);
    // The type picks both the device manager and the setting to save, so a newly active microphone
    // is selected in the engine and stored as the microphone.
    switch (deviceType) {
    case LuRtc::PlayoutDevice:
        followDevice<AgoraPlayoutDeviceManager>(engine, id, deviceState, &LuStudentSettings::setSpeakerName);
        break;
    case LuRtc::RecordingDevice:
        followDevice<AgoraRecordingDeviceManager>(engine, id, deviceState, &LuStudentSettings::setMicrophoneName);
        break;
    case LuRtc::VideoCaptureDevice:
        followDevice<AgoraVideoDeviceManager>(engine, id, deviceState, &LuStudentSettings::setCameraName);
        break;
    default:
        break;
    }
}

void LuStudentLiveController::onNetworkQuality(quint32 uid, int sendQuality)
{
    // The engine reports the local user's own connection as uid 0; the quality of other people's
    // connections is not used.
    if (uid != 0)
        return;
    // Uploaded on a change, not on every report: qualities 2, 2, 3 give two uploads, one for 2 and
    // one for 3.
    if (sendQuality != s_lastSendQuality) {
        LuUploadOperationController::instance()->uploadOperation(
            LuOperatingDetail(2, 2, QStringLiteral("声网网络波动 当前等级 : %1").arg(sendQuality), -1, -1, QString()));
        s_lastSendQuality = sendQuality;
    }
    // Folds the engine's scale into three levels: 1 and 2 become 1, 3 becomes 2, and everything
    // else, including 0, stays at 3. Unlike the upload, the signal goes out for every local
    // report.
    int level = 3;
    if (sendQuality == 1 || sendQuality == 2)
        level = 1;
    else if (sendQuality == 3)
        level = 2;
    emit currentNetworkQuality(level);
}
