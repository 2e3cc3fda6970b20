// The classroom controller against the local classroom service (WebSocket) and the local teaching
// service (companion documents, uploads, reports, the end of class), with the main window and its
// pages.
#include <memory>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include "app/lumainwindow.h"
#include "app/lustudentcentralwidget.h"
#include "live/luanimationwidget.h"
#include "connection/luenginelogupload.h"
#include "live/lustudentlivecontroller.h"
#include "connection/lustudentwebsocktcontroller.h"
#include "connection/luwebsocketclient.h"
#include "classroomroutes.h"
#include "classroomsetup.h"
#include "classroomservice.h"
#include "core/globalsignal.h"
#include "core/lupathmanager.h"
#include "core/luserversettings.h"
#include "core/lustudentsettings.h"
#include "core/threadmanager.h"
#include "localservice.h"
#include "model/lumetatypes.h"
#include "model/lustudentdatamanager.h"
#include "platform/system/lusleepsource.h"
#include "studentroutes.h"
#include "support/fulldisk.h"
#include "support/logreader.h"
#include "support/messageboxdriver.h"
#include "support/messageboxrecorder.h"
#include "widgets/lumessagebox.h"
#include "widgets/lupagewaitwidget.h"

using lutest::ClassroomAnswer;
using lutest::ClassroomFrame;
using lutest::ClassroomRoutes;
using lutest::ClassroomService;
using lutest::LocalService;
using lutest::RecordedRequest;

namespace {
constexpr int kStudentId = 1234;
constexpr int kLessonId = 3001;
// In seconds. endOfClassTest() starts the lesson 1810 seconds ago for a class whose time is over
// and 1740 seconds ago for one that still runs.
constexpr int kLessonDuration = 1800;
// initTestCase() writes this into the engine's log file, and the upload tests look for it at the
// start of what reaches the service.
const QByteArray kEngineLog = "engine log: joined, left\n";

// A body that is not a JSON object gives an empty one, so the lookups return 0 or an empty string
// and the caller's comparison fails cleanly.
QJsonObject bodyOf(const RecordedRequest& request)
{
    return QJsonDocument::fromJson(request.body).object();
}
} // namespace

// All cases share one main window, one socket controller and one live controller. init() resets
// the services' settings and records and signs the student in; a case usually calls enter(),
// pushes frames from the service side, and checks the page, the boxes shown, the frames the
// service got and the reports; cleanup() then leaves the class. Boxes are answered by callbacks
// registered beforehand, as they open while the test waits. Since the log files and the
// controllers live on from case to case, a case has to await its late reports and compare log
// counts with an earlier count.
class TestClassroomController : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void loginRoad();
    void companionFailures_data();
    void companionFailures();
    void companionOnFullDisk_data();
    void companionOnFullDisk();
    void errorAnswers_data();
    void errorAnswers();
    void heartbeatsKeepTheLease();
    void reconnectAfterDelay();
    void lostConnectionBeforeAndAfterLease_data();
    void lostConnectionBeforeAndAfterLease();
    void connectionFailuresAsk_data();
    void connectionFailuresAsk();
    void messagesReachLiveClass();
    void endOfClassTest_data();
    void endOfClassTest();
    void signedInElsewhere();
    void waitsAreBounded_data();
    void waitsAreBounded();
    void laterLoginAnswerReplacesHangingDownload();
    void overlappingEngineLogUploads();
    void receivedTextsLogAsOneLine();
    void serverValuesAreBounded();
    void nothingActsAfterLeaving_data();
    void nothingActsAfterLeaving();
    void failedReentryLeavesLikeQuit_data();
    void failedReentryLeavesLikeQuit();
    void exitQuestionClosesWhenTheClassEnds();
    void inClassFramesKeepTheClass_data();
    void inClassFramesKeepTheClass();

private:
    // Signs in to the classroom; the verdict of the entry.
    bool enter();
    QList<QJsonObject> reports(int optType) const;
    int centralPage() const;
    bool waitShown() const;
    void useLessonStartedAgo(qint64 seconds);
    // When the lesson of the classroom's logins began (seconds since 1970).
    qint64 lessonStart = 0;
    // How many received texts beginning so the debug log holds.
    static int received(const QString& start);

    LocalService http;
    ClassroomService classroom;
    // Borrowed pointers: the window and the two controllers are singletons that
    // classroomtest::tearDown() ends, and central is a child of the window.
    LuMainWindow* window = nullptr;
    LuStudentCentralWidget* central = nullptr;
    LuStudentWebSocktController* socket = nullptr;
    LuStudentLiveController* live = nullptr;
    // The texts of the boxes in the order they appeared. Cases compare the whole list, so one
    // notice too many fails as surely as a missing one.
    LuMessageBoxRecorder boxes;
};

// Order matters: the services have to be running before their addresses can be written to the
// settings, and that is done before the controllers are created.
void TestClassroomController::initTestCase()
{
    registerLuMetaTypes();
    lutest::StudentRoutes::install(http);
    QVERIFY(http.start());
    QVERIFY(classroom.start());
    ClassroomRoutes::install(http, classroom);

    classroomtest::useServices(http.baseUrl(), classroom.url());

    // Puts known content into the engine's log before the first entry, so that uploads can be
    // recognised by it.
    QFile log(QDir(LuPathManager::instance()->logDir()).filePath(QStringLiteral("AgoraSDK.log")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write(kEngineLog);
    log.close();

    window = LuMainWindow::instance();
    central = new LuStudentCentralWidget(window);
    window->setCentralWidget(central);
    window->showOnWorkArea();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    live = LuStudentLiveController::instance();
    socket = LuStudentWebSocktController::instance();
}

// Sets every value that some case changes, because the services and the settings file outlive the
// case that changed them.
void TestClassroomController::init()
{
    classroomtest::setServerValue(QStringLiteral("Classroom/reconnectDelayMs"), 300);
    // Long enough for an ordinary entry; cases that test the limit itself lower it to 1000.
    classroomtest::setServerValue(QStringLiteral("Classroom/waitTimeoutMs"), 5000);
    classroomtest::setServerValue(
        LuServerSettings::serverGroup() + QStringLiteral("/serverWebSocket"), classroom.url());
    classroom.clearAnswers();
    classroom.clearRecords();
    classroom.setSilent(false);
    classroom.setLoginError(0);
    classroom.setTeacherOnline(true);
    // With 30 seconds for both, no client heartbeat falls due and no lease runs out during a short
    // case. The 0 further down keeps the service from sending heartbeats on its own, so cases push
    // them when they need one.
    classroom.setHeartbeatInterval(30);
    classroom.setLeaseExpirationDuration(30);
    classroom.setServerHeartbeatMs(0);
    classroom.setCompanionBaseUrl(http.baseUrl());
    useLessonStartedAgo(60);
    http.clearScripts();
    http.clearRequests();
    boxes.texts.clear();

    // Needed each time, because some cases end signed out, with the access token cleared.
    classroomtest::signIn(kStudentId, LocalService::sampleToken(), kLessonId, kLessonDuration);
    // Empties the login data, so that the channel or students of an earlier case cannot satisfy a
    // check.
    LuStudentDataManager::instance()->setWebSocketLoginData(LuWebSocketLoginData(), false);
    // Starts on the student frame, which differs from the classroom page 2 that a successful entry
    // has to reach.
    window->setCurrentPage(1);
}

// Ends whatever class the case left open; for a case that is already out, quit() does nothing. The
// waits keep late traffic out of the next case, whose init() clears the records only once.
void TestClassroomController::cleanup()
{
    live->quit();
    QTRY_COMPARE(classroom.openConnections(), 0);
    // Uploads and reports of this case are answered before the next one looks.
    QTRY_VERIFY(LuEngineLogUpload::copies().isEmpty());
    QVERIFY(!LuMessageBoxDriver::openBox());
}

// The controllers go first, while the services they are connected to still run.
void TestClassroomController::cleanupTestCase()
{
    classroomtest::tearDown();
    classroom.stop();
    http.stop();
}

// The service keeps the lambda beyond this call, so the start time is captured by value. It knows
// a single lesson; for another id it returns false. The same start is kept in lessonStart for the
// clock check in loginRoad().
void TestClassroomController::useLessonStartedAgo(qint64 seconds)
{
    const qint64 start = QDateTime::currentSecsSinceEpoch() - seconds;
    lessonStart = start;
    classroom.setLessonLookup([start](int lessonId, qint64* startSecs) {
        *startSecs = start;
        return lessonId == kLessonId;
    });
}

// Counts over the whole debug log, which is not emptied between cases. Callers therefore note the
// count first and wait for it to grow. The log prefix ends right before the text, so only texts
// that begin with start are counted, not those that merely contain it.
int TestClassroomController::received(const QString& start)
{
    return readLogFiles("_debug.txt").count(QStringLiteral("LuWebSocktController::textMessageReceivedSlot:") + start);
}

// The spy is in place before the login starts. False means either a negative verdict or none
// within 10 seconds, so failure cases also check the notice to know which it was. True means that
// the login and its document were accepted; joining the room can still fail afterwards, as
// serverValuesAreBounded() shows.
bool TestClassroomController::enter()
{
    QSignalSpy verdict(socket, &LuStudentWebSocktController::shouldEnterLiveRoom);
    window->showWait();
    socket->socketLogin();
    if (!verdict.wait(10000))
        return false;
    return verdict.constFirst().at(0).toBool();
}

// Picks the reports of one kind from the requests the teaching service recorded: 3 is the entry
// into the class, 4 the leaving of it. Both go out after the engine log's upload, so callers poll
// for them.
QList<QJsonObject> TestClassroomController::reports(int optType) const
{
    QList<QJsonObject> result;
    for (const RecordedRequest& request : http.requestsTo(QStringLiteral("/qm-client/opt-detail"))) {
        const QJsonObject body = bodyOf(request);
        if (body.value("optType").toInt() == optType)
            result.append(body);
    }
    return result;
}

// 0 is the sign-in page, 1 the student frame, 2 the live classroom and 3 the preview player.
int TestClassroomController::centralPage() const
{
    return central->currentPage();
}

// Searches the window's children, so an overlay that does not exist simply counts as not shown.
bool TestClassroomController::waitShown() const
{
    const LuPageWaitWidget* wait = window->findChild<LuPageWaitWidget*>();
    return wait && wait->isVisible();
}

// Follows one successful entry from the handshake to the report, as the yardstick for the failure
// cases after it.
void TestClassroomController::loginRoad()
{
    QVERIFY(enter());

    // The handshake and the login.
    QCOMPARE(classroom.handshakes().size(), 1);
    const lutest::ClassroomHandshake handshake = classroom.handshakes().constFirst();
    QCOMPARE(handshake.path, QStringLiteral("/ws"));
    QCOMPARE(handshake.headers.value("accept-encoding"), QByteArray("identity"));
    QCOMPARE(handshake.headers.value("content-type"), QByteArray("application/json"));
    // Among the frames the client sends, msgTag 101 is the login, 102 the logout and 11 the
    // heartbeat.
    const QList<ClassroomFrame> logins = classroom.framesWithTag(101);
    QCOMPARE(logins.size(), 1);
    const QJsonObject login = logins.constFirst().json();
    QCOMPARE(login.value("accessToken").toString(), LocalService::sampleToken());
    QCOMPARE(login.value("userId").toInt(), kStudentId);
    QCOMPARE(login.value("roomId").toInt(), kLessonId);
    QVERIFY(!login.contains("clientReceivers"));

    // The login answer: heartbeat, data, clock, companion document, then the live class.
    QVERIFY(readLogFiles("_debug.txt").contains(QStringLiteral("开启心跳包:30s")));
    LuStudentDataManager* store = LuStudentDataManager::instance();
    QCOMPARE(store->webSocketLoginData().channelName, QStringLiteral("lu-class-3001"));
    QCOMPARE(store->webSocketLoginData().realRoomId, 73001);
    QCOMPARE(store->webSocketLoginData().students.size(), 3);
    // The class clock counts from the lesson's start (a loaded machine may take seconds to get here).
    QVERIFY(qAbs(store->classTime() - (QDateTime::currentSecsSinceEpoch() - lessonStart)) <= 2);
    QCOMPARE(store->companionInfo().h5CoursewareUrl, http.baseUrl() + QStringLiteral("/courseware/3001"));
    QCOMPARE(store->companionInfo().pageProgressBarInfos.size(), 3);
    // One entry fetches the document exactly once.
    QCOMPARE(http.requestsTo(ClassroomService::companionPath(kLessonId)).size(), 1);
    QCOMPARE(centralPage(), 2);
    QVERIFY(store->isInLiveRoom());
    QVERIFY(!waitShown());
    // The document was private and is gone once read.
    QVERIFY(QDir(LuPathManager::instance()->privateTempDir()).entryList({ "Companion-*" }, QDir::Files).isEmpty());

    // The engine's log went up and the entry was reported with its address.
    QTRY_COMPARE(reports(3).size(), 1);
    const QJsonObject report = reports(3).constFirst();
    QCOMPARE(report.value("errorCode").toInt(), 0);
    QCOMPARE(report.value("errorMessage").toString(), QStringLiteral("WebSocket学生登录正常"));
    // The two ids are different things: className carries the room id from the login answer,
    // classSchId the lesson the student chose.
    QCOMPARE(report.value("className").toInt(), 73001);
    QCOMPARE(report.value("classSchId").toInt(), kLessonId);
    const QString logUrl = report.value("logUrl").toString();
    QVERIFY(!logUrl.isEmpty());
    // Fetches the upload by the address in the report and compares it byte for byte, so a report
    // that names the wrong file is noticed.
    QCOMPARE(http.uploadedFile(logUrl), kEngineLog);
    QTRY_VERIFY(readLogFiles("_debug.txt").contains(QStringLiteral("进入教室上传埋点日志")));
    QTRY_VERIFY(LuEngineLogUpload::copies().isEmpty());
    QVERIFY(boxes.texts.isEmpty());
}

// Each row breaks the companion document at another point: the request, the parsing, the size
// limit or the kind of address. The warning tells which point was reached, while the user sees the
// same notice for all of them.
void TestClassroomController::companionFailures_data()
{
    QTest::addColumn<QString>("companionBase");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("warning");

    // An empty base stands for the address that init() has already set.
    const QString base = QString();
    QTest::newRow("not found") << base << 404 << QByteArray() << "mXmlFile fileDownloadFinished failed!";
    QTest::newRow("not XML") << base << 200 << QByteArray("<companion><h5CoursewareUrl>")
                             << "companionXml file Parse Failed";
    // The filler alone has the maximum size, and the tags around it push the document over. It is
    // well-formed XML, so nothing but its length can be the reason for refusing it.
    QTest::newRow("larger than a megabyte") << base << 200
                                            << QByteArray("<companion><!--")
            + QByteArray(LuStudentWebSocktController::maxCompanionSize, 'x') + QByteArray("--></companion>")
                                            << "mXmlFile fileDownloadFinished failed!";
    QTest::newRow("not http") << "file://" << 0 << QByteArray() << "mXmlFile fileDownloadFinished failed!";
}

// The login itself succeeds in every row and is reported as usual; it is the document that makes
// the entry fail.
void TestClassroomController::companionFailures()
{
    QFETCH(QString, companionBase);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, warning);
    if (!companionBase.isEmpty())
        classroom.setCompanionBaseUrl(companionBase);
    lutest::Script script;
    // 200 is what the script answers by itself, and 0 marks the row whose address is not http, so
    // neither sets a status.
    if (status != 200 && status != 0)
        script.httpStatus = status;
    if (!body.isEmpty())
        script.fixedBody = body;
    http.script(ClassroomService::companionPath(kLessonId), script);

    // Besides hiding the warning, this makes the test fail if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    // Has to be registered first, because the notice opens while enter() is waiting for the
    // verdict.
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("wideButton"));
    QVERIFY(!enter());
    QCOMPARE(boxes.texts, QStringList { QStringLiteral("网络异常!") });
    // Out of the class: logged out, closed normally, back in the student frame.
    QTRY_COMPARE(classroom.framesWithTag(102).size(), 1);
    // The login's own report went out (awaited, so that it cannot land in the next case).
    QTRY_COMPARE(reports(3).size(), 1);
    QTRY_COMPARE(classroom.closes().size(), 1);
    // 1000 is WebSocket's code for a normal closure, as opposed to a connection that just broke
    // off.
    QCOMPARE(classroom.closes().constFirst().closeCode, 1000);
    QCOMPARE(centralPage(), 1);
    QVERIFY(!LuStudentDataManager::instance()->isInLiveRoom());
    QVERIFY(!waitShown());
    QVERIFY(QDir(LuPathManager::instance()->privateTempDir()).entryList({ "Companion-*" }, QDir::Files).isEmpty());
}

void TestClassroomController::companionOnFullDisk_data()
{
    QTest::addColumn<bool>("full");
    QTest::newRow("full disk") << true;
    QTest::newRow("folder not writable") << false;
}

// The document cannot be stored, and the notice about that stays open for 2.5 seconds while
// heartbeats, a lease and a page turn all fall due. None of them may act on a class that is being
// left.
void TestClassroomController::companionOnFullDisk()
{
    QFETCH(bool, full);
    // The class's own clocks run fast, so that the notice outlasts them: the client's heartbeat and
    // the lease every second, a server heartbeat every 200 ms. The document comes late, so that the
    // lease runs when the disk fails.
    classroom.setHeartbeatInterval(1);
    classroom.setLeaseExpirationDuration(1);
    classroom.setServerHeartbeatMs(200);
    lutest::Script late;
    late.pace = lutest::Pace {};
    late.pace->firstByteDelayMs = 800;
    http.script(ClassroomService::companionPath(kLessonId), late);
    // Watched directly, to tell a page turn that was received and ignored from one that did not
    // arrive at all.
    const auto* client = socket->findChild<LuWebSocketClient*>();
    QVERIFY(client);
    // Inside this function the name hides the static received() that the other cases use.
    QSignalSpy received(client, &LuWebSocketClient::textMessageReceivedSignal);
    QSignalSpy pageTurns(live, &LuStudentLiveController::coursewarePageChange);
    const QString pageTurn = QStringLiteral(R"({"msgTag":2007,"pageIndex":4,"pageStep":0})");
    // -1 means that the notice's callback did not run, which a count of 0 heartbeats could not
    // show.
    int heartbeatsAtNotice = -1;
    int heartbeatsAfter = -1;
    bool pageTurnArrived = false;
    bool entered = true;
    {
        // Both obstacles last until the end of this block, so they cover the whole of enter() and
        // are gone before the checks below.
        std::unique_ptr<LuFullDisk> disk;
        std::unique_ptr<LuBlockedFolder> folder;
        if (full) {
            disk = std::make_unique<LuFullDisk>();
        } else {
            folder = std::make_unique<LuBlockedFolder>(LuPathManager::instance()->privateTempDir());
            // If the folder cannot be blocked on this machine, the case stops here instead of
            // testing an ordinary entry.
            QVERIFY(folder->isBlocked());
        }
        // While the notice is open, the class is being left: no heartbeat goes out, no lease runs
        // out into a reconnect question, no page turns.
        LuMessageBoxDriver::pressWhenShown(QStringLiteral("wideButton"), [&](LuMessageBox* notice) {
            // Runs inside enter(), with the notice open. The counts before and after the pause
            // must be equal: with a period of one second, a heartbeat that was still running would
            // add about two.
            heartbeatsAtNotice = classroom.framesWithTag(11).size();
            // A question that should not come is answered, so that it shows.
            LuMessageBoxDriver::pressWhenShown(QStringLiteral("cancelButton"), {}, 3000, notice);
            classroom.push(pageTurn);
            // Past the heartbeat's period and the lease twice.
            QTest::qWait(2500);
            heartbeatsAfter = classroom.framesWithTag(11).size();
            for (const QList<QVariant>& text : received)
                pageTurnArrived = pageTurnArrived || text.constFirst().toString() == pageTurn;
        });
        entered = enter();
    }
    QVERIFY(!entered);
    // The disk is named, not the network.
    QCOMPARE(boxes.texts, QStringList { QStringLiteral("本地存储空间不足或不可写") });
    // Only with this check does the empty pageTurns mean anything: the frame reached the client,
    // and the class did not act on it.
    QVERIFY(pageTurnArrived);
    QCOMPARE(pageTurns.size(), 0);
    QVERIFY(heartbeatsAtNotice >= 0);
    QCOMPARE(heartbeatsAfter, heartbeatsAtNotice);
    QTRY_COMPARE(classroom.framesWithTag(102).size(), 1);
    // The login itself went well and is reported as such; awaited here so that the report cannot
    // land in the next case.
    QTRY_COMPARE(reports(3).size(), 1);
    QCOMPARE(reports(3).constFirst().value("errorCode").toInt(), 0);
    QCOMPARE(centralPage(), 1);
    QVERIFY(!LuStudentDataManager::instance()->isInLiveRoom());
    QVERIFY(!waitShown());
    if (!full)
        QVERIFY(readLogFiles("_error.txt")
                    .contains(QStringLiteral("LuStudentWebSocktController 本地存储空间不足或不可写")));
    // Nothing half-written is left.
    QVERIFY(QDir(LuPathManager::instance()->privateTempDir()).entryList({ "Companion-*" }, QDir::Files).isEmpty());
    // The entry and leave reports follow the engine log, which could not be copied into the blocked
    // folder: both are answered before the next case counts reports.
    QTRY_COMPARE(reports(3).size(), 1);
    QTRY_COMPARE(reports(4).size(), 1);
}

// The page column is where the student ends up: 1 after leaving the class, 0 after being signed
// out, and 3, the page set by the test, where the answer changes nothing. An answer that cannot be
// read as a message is handled as code 101.
void TestClassroomController::errorAnswers_data()
{
    QTest::addColumn<int>("loginError");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("reportedCode");

    QTest::newRow("101") << 101 << QString() << "进入教室失败!" << 1 << 101;
    QTest::newRow("not JSON counts as 101") << 0 << "<html>oops</html>"
                                            << "进入教室失败!" << 1 << 101;
    QTest::newRow("no msgTag counts as 101") << 0 << R"({"data":1})"
                                             << "进入教室失败!" << 1 << 101;
    QTest::newRow("102 signs out") << 102 << QString() << "登录过期!" << 0 << 102;
    QTest::newRow("103") << 103 << QString() << "进入教室失败!" << 1 << 103;
    QTest::newRow("104") << 104 << QString() << "进入教室失败!" << 1 << 104;
    QTest::newRow("105") << 105 << QString() << "进入教室失败!" << 1 << 105;
    QTest::newRow("106") << 106 << QString() << "用户正在上课!" << 1 << 106;
    QTest::newRow("unlisted code: no notice, still reported") << 999 << QString() << QString() << 3 << 999;
}

// Sends one bad login answer per row and checks the notice, the report, the error log, the page
// and the token against it.
void TestClassroomController::errorAnswers()
{
    QFETCH(int, loginError);
    QFETCH(QString, answer);
    QFETCH(QString, notice);
    QFETCH(int, page);
    QFETCH(int, reportedCode);
    classroom.setLoginError(loginError);
    if (!answer.isEmpty())
        classroom.setAnswer(101, ClassroomAnswer { { answer }, false, 0 });
    // The answer ends the wait for it: a notice left open past the wait gets nothing on top of it
    // (a stray box is answered, so that it shows in the texts instead of blocking the test).
    classroomtest::setServerValue(QStringLiteral("Classroom/waitTimeoutMs"), 1000);
    // No error answer leads to page 3, so finding it afterwards proves that the page was left
    // alone.
    window->setCurrentPage(3);
    // The error log's upload uses the same address as other uploads, so it is recognised by the
    // count going up.
    const int errorUploads = http.requestsTo(QStringLiteral("/file/upload")).size();

    if (!notice.isEmpty()) {
        // Holds the notice open for 1500 ms, past the 1000 ms limit set above. The inner call
        // answers a second box, should one open on top of this one.
        LuMessageBoxDriver::pressWhenShown(QStringLiteral("wideButton"), [](LuMessageBox* box) {
            LuMessageBoxDriver::pressWhenShown(QStringLiteral("wideButton"), {}, 2000, box);
            QTest::qWait(1500);
        });
    }
    // Starts the login without enter(), so that the rows do not depend on a verdict being given.
    window->showWait();
    socket->socketLogin();
    QTRY_COMPARE(reports(3).size(), 1);
    const QJsonObject report = reports(3).constFirst();
    // The report's own code is 4 for each of these answers; the code from the service appears in
    // the message text.
    QCOMPARE(report.value("errorCode").toInt(), 4);
    QCOMPARE(report.value("errorMessage").toString(), QStringLiteral("WebSocket返回异常 code : %1").arg(reportedCode));
    QCOMPARE(report.value("classSchId").toInt(), kLessonId);
    QVERIFY(readLogFiles("_error.txt").contains(QStringLiteral("WebSocket message error:%1").arg(reportedCode)));
    // The error log went up as well.
    QTRY_VERIFY(http.requestsTo(QStringLiteral("/file/upload")).size() > errorUploads);
    // Where no notice is due, waiting past the same limit gives a stray one the time to appear.
    if (notice.isEmpty()) {
        LuMessageBoxDriver::pressWhenShown(QStringLiteral("wideButton"), {}, 2000);
        QTest::qWait(1500);
    }

    QCOMPARE(boxes.texts, notice.isEmpty() ? QStringList() : QStringList { notice });
    QCOMPARE(centralPage(), page);
    QVERIFY(!waitShown());
    // Compares two truth values: the token is gone for 102 and still there for the other codes.
    QCOMPARE(LuStudentSettings::accessToken().isEmpty(), loginError == 102);
    if (page != 3) {
        // Left the class: the logout went out.
        QTRY_COMPARE(classroom.framesWithTag(102).size(), 1);
    }
}

// The lease is the time the client grants the service between two heartbeats. First the heartbeats
// keep it alive, then the service goes silent and the lease has to run out.
void TestClassroomController::heartbeatsKeepTheLease()
{
    classroom.setLeaseExpirationDuration(1);
    // Four heartbeats fit into one lease of a second, so the 12 awaited below span three leases.
    classroom.setServerHeartbeatMs(250);
    // Without a closing brace, so that heartbeats carrying further fields are counted too.
    const int before = received(QStringLiteral("{\"msgTag\":11"));
    QVERIFY(enter());
    // Three leases' worth of server heartbeats: the watchdog never fires meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(received(QStringLiteral("{\"msgTag\":11")) >= before + 12, 10000);
    QVERIFY(boxes.texts.isEmpty());

    // The service falls silent: the lease runs out and the question comes.
    classroom.setSilent(true);
    QElapsedTimer silence;
    silence.start();
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("cancelButton"),
        [](LuMessageBox* box) {
            // A QCOMPARE that fails here leaves only the lambda; the test is still marked as
            // failed, and the box is still answered.
            QCOMPARE(LuMessageBoxDriver::read(box).text, QStringLiteral("网络开小差了,是否重连?"));
            QCOMPARE(LuMessageBoxDriver::read(box).confirmCaption, QStringLiteral("是"));
            QCOMPARE(LuMessageBoxDriver::read(box).cancelCaption, QStringLiteral("否"));
        },
        5000);
    QTRY_COMPARE(boxes.texts.size(), 1);
    // The last heartbeat may be up to 250 ms older than the silence, which leaves 750 ms of the
    // lease; 700 allows a little for timer precision.
    QVERIFY(silence.elapsed() >= 700);
    // "否": out of the class.
    QTRY_COMPARE(classroom.framesWithTag(102).size(), 1);
    QTRY_COMPARE(centralPage(), 1);
    QVERIFY(!LuStudentDataManager::instance()->isInLiveRoom());
}

// Lets the lease run out, answers "是", and follows the client through logout, pause and second
// entry.
void TestClassroomController::reconnectAfterDelay()
{
    // Well above the usual 300, so that a client that reconnects at once is clearly told from one
    // that waits.
    classroomtest::setServerValue(QStringLiteral("Classroom/reconnectDelayMs"), 1500);
    classroom.setLeaseExpirationDuration(1);
    classroom.setServerHeartbeatMs(250);
    const int before = received(QStringLiteral("{\"msgTag\":11"));
    QVERIFY(enter());
    QTRY_VERIFY(received(QStringLiteral("{\"msgTag\":11")) > before);

    // enter() has used up the first verdict with a spy of its own, so this one counts the second
    // entry alone.
    QSignalSpy verdict(socket, &LuStudentWebSocktController::shouldEnterLiveRoom);
    classroom.setSilent(true);
    // The moment of "是" on the service's clock: the logout leaves then, the new sign-in after the delay.
    qint64 answeredAt = -1;
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("confirmButton"), [this, &answeredAt](LuMessageBox*) { answeredAt = classroom.now(); });
    QTRY_COMPARE(classroom.framesWithTag(102).size(), 1);
    QVERIFY(waitShown());
    // The service has to speak again before the pause is over, or the second login would get no
    // answer.
    classroom.setSilent(false);
    QTRY_COMPARE(classroom.closes().size(), 1);
    QCOMPARE(classroom.closes().constFirst().closeCode, 1000);

    // A new handshake after the delay, and the class is entered again with its document.
    QTRY_COMPARE_WITH_TIMEOUT(classroom.handshakes().size(), 2, 10000);
    QVERIFY(answeredAt >= 0);
    // Both times come from the service's clock, so the difference needs no allowance for two
    // clocks.
    QVERIFY2(classroom.handshakes().at(1).atMs - answeredAt >= 1500,
        qPrintable(QString::number(classroom.handshakes().at(1).atMs - answeredAt)));
    QTRY_COMPARE_WITH_TIMEOUT(verdict.size(), 1, 10000);
    QVERIFY(verdict.constFirst().at(0).toBool());
    QCOMPARE(classroom.framesWithTag(101).size(), 2);
    // The document is fetched anew for the second entry, not taken from the first.
    QCOMPARE(http.requestsTo(ClassroomService::companionPath(kLessonId)).size(), 2);
    QCOMPARE(centralPage(), 2);
    QVERIFY(!waitShown());
    QVERIFY(readLogFiles("_debug.txt").contains(QStringLiteral("重连")));
}

void TestClassroomController::lostConnectionBeforeAndAfterLease_data()
{
    QTest::addColumn<bool>("serverHeartbeat");
    QTest::newRow("no server heartbeat yet: asks at once") << false;
    QTest::newRow("after a server heartbeat: the lease decides") << true;
}

// The same loss of connection in two situations. As long as no server heartbeat has come, there is
// no lease to wait for and the question comes at once; after one, the client waits for the lease
// to run out.
void TestClassroomController::lostConnectionBeforeAndAfterLease()
{
    QFETCH(bool, serverHeartbeat);
    classroom.setLeaseExpirationDuration(2);
    QVERIFY(enter());
    // One heartbeat starts the lease. Its arrival is awaited, so that the connection is not
    // dropped before the client has seen it.
    if (serverHeartbeat) {
        const int before = received(QStringLiteral("{\"msgTag\":11}"));
        classroom.push(QStringLiteral(R"({"msgTag":11})"));
        QTRY_VERIFY(received(QStringLiteral("{\"msgTag\":11}")) > before);
    }
    QElapsedTimer lost;
    lost.start();
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("cancelButton"), {}, 5000);
    classroom.dropConnections();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 5000);
    QCOMPARE(boxes.texts.constFirst(), QStringLiteral("网络开小差了,是否重连?"));
    // The lease lasts 2000 ms from the heartbeat, which came shortly before the drop. The limit of
    // 1500 leaves 500 ms for that gap and still separates the two rows.
    if (serverHeartbeat)
        QVERIFY(lost.elapsed() >= 1500);
    else
        QVERIFY(lost.elapsed() < 1500);
    QTRY_COMPARE(centralPage(), 1);
}

void TestClassroomController::connectionFailuresAsk_data()
{
    QTest::addColumn<QString>("address");
    QTemporaryFile unused;
    // Takes a free port from the system and closes it again, so that nothing listens there and a
    // connection is refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    QTest::newRow("refused") << QStringLiteral("ws://127.0.0.1:%1/ws").arg(port);
    // The address belongs to a block reserved for documentation, so no real host is behind it.
    QTest::newRow("ws to another host is not opened") << QStringLiteral("ws://192.0.2.1:%1/ws").arg(port);
}

// The address set here lasts for one row; init() writes the service's own one back.
void TestClassroomController::connectionFailuresAsk()
{
    QFETCH(QString, address);
    classroomtest::setServerValue(LuServerSettings::serverGroup() + QStringLiteral("/serverWebSocket"), address);
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("cancelButton"));
    window->showWait();
    socket->socketLogin();
    QTRY_COMPARE(boxes.texts, QStringList { QStringLiteral("网络开小差了,是否重连?") });
    QTRY_COMPARE(centralPage(), 1);
    QVERIFY(!waitShown());
    // Shows that the client really used the row's address: the running service saw no attempt.
    QVERIFY(classroom.handshakes().isEmpty());
}

void TestClassroomController::messagesReachLiveClass()
{
    // Not the record's default, so that a room update that reset it would show.
    classroom.setHeartbeatInterval(7);
    QVERIFY(enter());
    LuStudentDataManager* store = LuStudentDataManager::instance();
    // The signals are counted one by one below: one page turn for tag 2007, one update of the
    // login data for each of 5001 and 5002.
    QSignalSpy pageTurns(live, &LuStudentLiveController::coursewarePageChange);
    QSignalSpy loginUpdates(store, &LuStudentDataManager::webSocketLoginDataUpdated);

    classroom.push(QStringLiteral(R"({"msgTag":2007,"pageIndex":3,"pageStep":2})"));
    QTRY_COMPARE(pageTurns.size(), 1);

    // A room update keeps what it leaves out, the student list included.
    classroom.push(QStringLiteral(R"({"msgTag":5001,"pageIndex":4})"));
    QTRY_COMPARE(loginUpdates.size(), 1);
    QCOMPARE(store->webSocketLoginData().pageIndex, 4);
    QCOMPARE(store->webSocketLoginData().students.size(), 3);
    QCOMPARE(store->webSocketLoginData().channelName, QStringLiteral("lu-class-3001"));
    // Here a student list is given, so it replaces the old one: three students become one. What
    // the frame leaves out, such as the heartbeat interval of 7, has to stay.
    classroom.push(QStringLiteral(R"({"msgTag":5002,"stageIndex":2,"student":[{"userId":1234,"online":1}]})"));
    QTRY_COMPARE(loginUpdates.size(), 2);
    QCOMPARE(store->webSocketLoginData().stageIndex, 2);
    QCOMPARE(store->webSocketLoginData().heartbeatInterval, 7);
    QCOMPARE(store->webSocketLoginData().students.size(), 1);

    // Awards: "count" is what was added, "awardCount" the total after it.
    classroom.pushGlued({ QStringLiteral(R"({"msgTag":5003,"count":1,"student":{"userId":1234,"awardCount":9}})"),
        QStringLiteral(R"({"msgTag":5003,"count":2,"student":{"userId":1301,"awardCount":5}})") });
    // The first award goes to the signed-in student (1234) and the second to another one (1301),
    // and each has its own log text. A count of 1 with an awardCount of 9 is logged as 数量1 total
    // 9.
    QTRY_VERIFY(readLogFiles("_debug.txt")
                    .contains(QStringLiteral("webSocket 发送当前用户奖励 id 1234 数量1 total 9.............")));
    QTRY_VERIFY(readLogFiles("_debug.txt")
                    .contains(QStringLiteral("webSocket 发送其他人奖励 id 1301 数量2 total 5.............")));

    // Nothing of this ended the class.
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(centralPage(), 2);
    QVERIFY(classroom.framesWithTag(102).isEmpty());
}

// A class ends by itself only if its time is over and the teacher is offline, and this is tested
// when a heartbeat or a room update arrives. The two last rows each meet one of the conditions.
// The margins of 10 and 60 seconds keep a slow machine from crossing the limit of 1800.
void TestClassroomController::endOfClassTest_data()
{
    QTest::addColumn<bool>("teacherOnline");
    QTest::addColumn<qint64>("startedAgo");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("ends");

    const QString heartbeat = QStringLiteral(R"({"msgTag":11})");
    const QString roomUpdate = QStringLiteral(R"({"msgTag":5002,"stageIndex":1})");
    QTest::newRow("heartbeat, time over, teacher gone") << false << qint64(kLessonDuration + 10) << heartbeat << true;
    QTest::newRow("room update, time over, teacher gone")
        << false << qint64(kLessonDuration + 10) << roomUpdate << true;
    QTest::newRow("teacher still online") << true << qint64(kLessonDuration + 10) << heartbeat << false;
    QTest::newRow("time not over") << false << qint64(kLessonDuration - 60) << heartbeat << false;
}

void TestClassroomController::endOfClassTest()
{
    QFETCH(bool, teacherOnline);
    QFETCH(qint64, startedAgo);
    QFETCH(QString, message);
    QFETCH(bool, ends);
    classroom.setTeacherOnline(teacherOnline);
    // The start time is part of the login answer, so it has to be set before entering.
    useLessonStartedAgo(startedAgo);
    QVERIFY(enter());
    QSignalSpy areas(GlobalSignal::instance(), &GlobalSignal::userActionButtonClick);

    // Registered only where the box is due; in the other rows an unexpected one shows up in
    // boxes.texts.
    if (ends)
        LuMessageBoxDriver::pressWhenShown(QStringLiteral("confirmButton"), [](LuMessageBox* box) {
            QCOMPARE(LuMessageBoxDriver::read(box).confirmCaption, QStringLiteral("前往作业"));
            QCOMPARE(LuMessageBoxDriver::read(box).cancelCaption, QStringLiteral("离开教室"));
        });
    // The frame is compared in the form in which it is logged on arrival. Waiting for it makes
    // sure that the message was received before the outcome is judged.
    const int before = received(message);
    classroom.push(message);
    QTRY_VERIFY(received(message) > before);
    if (!ends) {
        QCOMPARE(centralPage(), 2);
        QVERIFY(boxes.texts.isEmpty());
        QVERIFY(http.requestsTo(QStringLiteral("/qm-client/stu-lesson-detail/end")).isEmpty());
        // The class is still running here; cleanup() leaves it.
        return;
    }
    QTRY_COMPARE(areas.size(), 1);
    // "前往作业" was pressed, so the student frame is asked for its after-class area.
    QCOMPARE(areas.constFirst().at(0).value<LuUserActionButtonEnum>(), LuUserActionAfterClass);
    QCOMPARE(boxes.texts, QStringList { QStringLiteral("下课啦,快去查看作业吧") });
    QCOMPARE(centralPage(), 1);
    // The teaching service is told once that this student's lesson has ended.
    QTRY_COMPARE(http.requestsTo(QStringLiteral("/qm-client/stu-lesson-detail/end")).size(), 1);
    const QJsonObject end = bodyOf(http.requestsTo(QStringLiteral("/qm-client/stu-lesson-detail/end")).constFirst());
    QCOMPARE(end.value("classSchId").toInt(), kLessonId);
    QCOMPARE(end.value("stuId").toInt(), kStudentId);
    QTRY_COMPARE(classroom.framesWithTag(102).size(), 1);
    QTRY_COMPARE(reports(4).size(), 1);
}

// Tag 5005 ends the class and the sign-in together: the student lands on page 0 instead of 1, and
// the token is cleared.
void TestClassroomController::signedInElsewhere()
{
    QVERIFY(enter());
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("wideButton"),
        [](LuMessageBox* box) { QCOMPARE(LuMessageBoxDriver::read(box).wideCaption, QStringLiteral("知道了")); });
    classroom.push(QStringLiteral(R"({"msgTag":5005})"));
    QTRY_COMPARE(boxes.texts, QStringList { QStringLiteral("您的账号已经在其他设备上登录") });
    QTRY_COMPARE(centralPage(), 0);
    QVERIFY(LuStudentSettings::accessToken().isEmpty());
    QTRY_COMPARE(classroom.framesWithTag(102).size(), 1);
    QVERIFY(!LuStudentDataManager::instance()->isInLiveRoom());
}

// An entry waits twice, for the login answer and then for the document, and each row lets one of
// these waits go unanswered.
void TestClassroomController::waitsAreBounded_data()
{
    QTest::addColumn<bool>("loginAnswered");
    QTest::newRow("no login answer") << false;
    QTest::newRow("companion document never comes") << true;
}

void TestClassroomController::waitsAreBounded()
{
    QFETCH(bool, loginAnswered);
    classroomtest::setServerValue(QStringLiteral("Classroom/waitTimeoutMs"), 1000);
    // An answer without content leaves the login unanswered.
    if (!loginAnswered)
        classroom.setAnswer(101, ClassroomAnswer());
    lutest::Script slow;
    // Longer than both the limit of 1000 and the upper bound of 5000 below, so an entry that
    // waited for the document would be caught.
    slow.delayMs = 8000;
    http.script(ClassroomService::companionPath(kLessonId), slow);

    QElapsedTimer waited;
    waited.start();
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("wideButton"));
    // This warning belongs to the download, which does not start without a login answer; expecting
    // it there would fail the row.
    if (loginAnswered)
        QTest::ignoreMessage(QtWarningMsg, "mXmlFile fileDownloadFinished failed!");
    QVERIFY(!enter());
    // Slightly below the limit of 1000, for timer precision. The upper bound below shows that the
    // limit was applied and not the service's delay.
    QVERIFY(waited.elapsed() >= 900);
    QVERIFY(waited.elapsed() < 5000);
    QCOMPARE(boxes.texts, QStringList { QStringLiteral("网络异常!") });
    QCOMPARE(centralPage(), 1);
    QVERIFY(!waitShown());
    QTRY_COMPARE(classroom.framesWithTag(102).size(), 1);
}

void TestClassroomController::laterLoginAnswerReplacesHangingDownload()
{
    // Two login answers: the first names a document that hangs and then fails, the second one that
    // comes at once.
    const QJsonObject login { { "roomId", kLessonId }, { "userId", kStudentId } };
    // Both answers are what the service would send anyway; only the document's address is changed
    // in the first.
    QJsonObject hanging = classroom.loginAnswer(login, QDateTime::currentSecsSinceEpoch() - 60);
    hanging.insert("companionUrl", QString(http.baseUrl() + QStringLiteral("/classroom/hanging.xml")));
    const QJsonObject coming = classroom.loginAnswer(login, QDateTime::currentSecsSinceEpoch() - 60);
    lutest::Script hangs;
    // Answers with an error after 2 seconds, late enough for the entry to be finished by then.
    hangs.delayMs = 2000;
    hangs.httpStatus = 500;
    http.script(QStringLiteral("/classroom/hanging.xml"), hangs);
    const auto text = [](const QJsonObject& object) {
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    };
    classroom.setAnswer(101, ClassroomAnswer { { text(hanging), text(coming) }, false, 0 });

    // enter() has a spy of its own that ends with it; this one lives on and would catch a late
    // second verdict.
    QSignalSpy verdict(socket, &LuStudentWebSocktController::shouldEnterLiveRoom);
    QElapsedTimer entry;
    entry.start();
    QVERIFY(enter());
    // The second document did not wait for the first, which gives no verdict of its own.
    QVERIFY(entry.elapsed() < 2000);
    // Three seconds reach past the moment when the first document fails. Its failure must neither
    // bring a verdict nor end the class that has been entered by now.
    QVERIFY(!verdict.wait(3000));
    QCOMPARE(verdict.size(), 1);
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(centralPage(), 2);
}

void TestClassroomController::overlappingEngineLogUploads()
{
    // Slow uploads: the entry's and the exit's uploads of the engine's log run at the same time.
    lutest::Script slow;
    slow.delayMs = 700;
    http.script(QStringLiteral("/file/upload"), slow);
    QVERIFY(enter());
    // Directly after the entry, while its upload is still held back for 700 ms, so that the second
    // upload begins before the first is done.
    live->quit();
    QTRY_COMPARE(reports(3).size(), 1);
    QTRY_COMPARE(reports(4).size(), 1);
    const QString entryLog = reports(3).constFirst().value("logUrl").toString();
    const QString exitLog = reports(4).constFirst().value("logUrl").toString();
    QVERIFY(!entryLog.isEmpty() && !exitLog.isEmpty());
    // Two addresses mean two uploads of their own; a copy shared by both could be removed by the
    // first while the second still needs it.
    QVERIFY(entryLog != exitLog);
    // The engine's own lines of the class follow what the log held before.
    QVERIFY(http.uploadedFile(entryLog).startsWith(kEngineLog));
    QVERIFY(http.uploadedFile(exitLog).startsWith(kEngineLog));
    // The copies made for uploading are temporary and have to be gone once both are answered.
    QTRY_VERIFY(LuEngineLogUpload::copies().isEmpty());
    // The engine's own log stays.
    QVERIFY(QFile::exists(QDir(LuPathManager::instance()->logDir()).filePath(QStringLiteral("AgoraSDK.log"))));
}

// Pushes one text that is too long and one with line breaks, then reads both logs line by line to
// see how the texts were written.
void TestClassroomController::receivedTextsLogAsOneLine()
{
    QVERIFY(enter());
    // Longer than the log takes from a single text, so its entry has to be cut and marked as cut.
    classroom.push(QStringLiteral("{\"msgTag\":3998,\"pad\":\"%1\"}").arg(QString(10000, QLatin1Char('p'))));
    // Line breaks inside the frame, a token, and a log entry of its own after the object: the text
    // is unusable (an object followed by more), and its logged form must stay one line.
    const QString forged = QStringLiteral("2030-01-01 00:00:00 Tue 8.18.pm forged entry");
    // A notice that should not come is answered, so that it shows.
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("wideButton"), {}, 1000);
    classroom.push(QStringLiteral("{\"msgTag\":3999,\r\n\"accessToken\":\"tok-SECRET-9\"}\n") + forged);
    // In class, it is dropped with an error-log line.
    QTRY_VERIFY(readLogFiles("_error.txt").contains(QStringLiteral("{\"msgTag\":3999,")));
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(centralPage(), 2);

    for (const QString& log : { readLogFiles("_debug.txt"), readLogFiles("_error.txt") }) {
        // The token's value may stand in neither log, although the rest of the text is logged.
        QVERIFY(!log.contains(QStringLiteral("tok-SECRET-9")));
        int seen = 0;
        // The log's own lines end in a carriage return and a line feed. A break copied over from
        // the frame would make the forged entry look like a line of its own.
        for (const QString& line : log.split(QStringLiteral("\r\n"))) {
            QVERIFY2(!line.startsWith(forged), qPrintable(line));
            if (line.contains(QStringLiteral("{\"msgTag\":3999,"))) {
                ++seen;
                // The breaks appear as visible backslash sequences, and the forged part still ends
                // the same line, so nothing is lost from the text.
                QVERIFY2(line.contains(QStringLiteral("\\r\\n\"accessToken\"")), qPrintable(line));
                QVERIFY2(line.endsWith(QStringLiteral("\\n") + forged), qPrintable(line));
            }
            if (line.contains(QStringLiteral("{\"msgTag\":3998,"))) {
                ++seen;
                // The 200 leaves room for the time, the function name and the mark that tells of
                // the cut.
                QVERIFY(line.size() < LuStudentWebSocktController::maxLoggedLength + 200);
                QVERIFY(line.contains(QStringLiteral("...[+")));
            }
        }
        // Without this, a log that lacks both texts would pass, as there would be nothing to
        // check.
        QVERIFY(seen >= 1);
    }
}

void TestClassroomController::serverValuesAreBounded()
{
    // Seconds that overflow when multiplied by 1000, and a channel name longer than the engine
    // takes: the heartbeat and the lease stay within an hour, and the entry fails whole.
    const QJsonObject login { { "roomId", kLessonId }, { "userId", kStudentId } };
    QJsonObject answer = classroom.loginAnswer(login, QDateTime::currentSecsSinceEpoch());
    // INT_MAX seconds times 1000 does not fit into an int. Held to an hour, the value becomes 3600
    // * 1000 = 3600000 ms, the interval looked for below.
    answer.insert("heartbeatInterval", INT_MAX);
    answer.insert("leaseExpirationDuration", INT_MAX);
    classroom.setAnswer(
        101, ClassroomAnswer { { QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)) }, false, 0 });
    QVERIFY(enter());
    // The lease starts with the first server heartbeat, so one is needed before both timers are
    // running.
    const int before = received(QStringLiteral("{\"msgTag\":11}"));
    classroom.push(QStringLiteral(R"({"msgTag":11})"));
    QTRY_VERIFY(received(QStringLiteral("{\"msgTag\":11}")) > before);
    QList<int> intervals;
    for (const QTimer* timer : socket->findChildren<QTimer*>()) {
        if (timer->isActive())
            intervals.append(timer->interval());
    }
    // The list must match exactly: one entry for the heartbeat and one for the lease. A timer left
    // running from the login would show up as a third.
    QCOMPARE(intervals, (QList<int> { 3600000, 3600000 }));
    live->quit();
    // The first connection has to be closed before the same controller signs in again.
    QTRY_COMPARE(classroom.openConnections(), 0);

    // One byte over the limit, the smallest length that has to be refused.
    answer.insert("channelName", QString(LuStudentLiveController::maxChannelNameBytes + 1, QLatin1Char('c')));
    classroom.setAnswer(
        101, ClassroomAnswer { { QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)) }, false, 0 });
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("wideButton"),
        [](LuMessageBox* box) { QCOMPARE(LuMessageBoxDriver::read(box).wideCaption, QStringLiteral("确认")); });
    // The verdict is positive because the login and the document are in order; it is the joining
    // of the channel afterwards that fails.
    QVERIFY(enter());
    QCOMPARE(boxes.texts, QStringList { QStringLiteral("加入房间失败!") });
    QCOMPARE(centralPage(), 1);
    QVERIFY(!LuStudentDataManager::instance()->isInLiveRoom());
    QVERIFY(!waitShown());
    // One logout from quit() above and one from the failed entry.
    QTRY_COMPARE(classroom.framesWithTag(102).size(), 2);
}

void TestClassroomController::nothingActsAfterLeaving_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("the heartbeat's end-of-class test ends the class") << 0;
    QTest::newRow("a heartbeat glued behind the end of class") << 1;
    QTest::newRow("a heartbeat between quit and the disconnect") << 2;
}

// The three ways differ in how the heartbeat meets the leaving, while the checks at the end are
// the same for all.
void TestClassroomController::nothingActsAfterLeaving()
{
    // Each way leaves the class while a server heartbeat would start a lease of 1 s; nothing of the
    // class may act after it: no reconnect question, no second login, no second leaving.
    QFETCH(int, way);
    classroom.setLeaseExpirationDuration(1);
    // The heartbeat ends the class by itself only when the lesson's time is over and the teacher
    // is offline.
    if (way == 0) {
        classroom.setTeacherOnline(false);
        useLessonStartedAgo(kLessonDuration + 10);
    }
    QVERIFY(enter());
    const QString heartbeat = QStringLiteral(R"({"msgTag":11})");
    // A first heartbeat gets the lease running, then the student quits. The second one is handed
    // straight to the slot, since a frame sent through the service could not be timed to fall
    // between quit and disconnect.
    if (way == 2) {
        const int before = received(heartbeat);
        classroom.push(heartbeat);
        QTRY_VERIFY(received(heartbeat) > before);
        live->quit();
        socket->textMessageReceivedSlot(heartbeat);
    } else {
        LuMessageBoxDriver::pressWhenShown(QStringLiteral("confirmButton"));
        if (way == 0)
            classroom.push(heartbeat);
        else
            classroom.pushGlued({ QStringLiteral(R"({"msgTag":2009})"), heartbeat });
        QTRY_COMPARE(boxes.texts, QStringList { QStringLiteral("下课啦,快去查看作业吧") });
        // The end-of-class box has to be gone before the next answer is registered, which is meant
        // for an unexpected question.
        QTRY_VERIFY(!LuMessageBoxDriver::openBox());
    }
    // Past the lease twice; a question that should not come is answered so that it shows.
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("confirmButton"), {}, 3000);
    QTest::qWait(2500);
    QVERIFY2(!boxes.texts.contains(QStringLiteral("网络开小差了,是否重连?")), qPrintable(boxes.texts.join('|')));
    // One handshake and one login mean that nothing reconnected; one logout and one leave report
    // mean that the class was left once.
    QCOMPARE(classroom.handshakes().size(), 1);
    QCOMPARE(classroom.framesWithTag(101).size(), 1);
    QCOMPARE(classroom.framesWithTag(102).size(), 1);
    QTRY_COMPARE(reports(4).size(), 1);
    QVERIFY(!LuStudentDataManager::instance()->isInLiveRoom());
}

// The two rows make the second entry fail at different stages: at the document, or already at the
// login.
void TestClassroomController::failedReentryLeavesLikeQuit_data()
{
    QTest::addColumn<bool>("loginAnswered");
    QTest::newRow("companion document not found") << true;
    QTest::newRow("no login answer") << false;
}

void TestClassroomController::failedReentryLeavesLikeQuit()
{
    QFETCH(bool, loginAnswered);
    classroomtest::setServerValue(QStringLiteral("Classroom/waitTimeoutMs"), 1000);
    QVERIFY(enter());
    // Both hold during a class. Checked here so that their absence at the end is a change and not
    // the normal state.
    QVERIFY(LuAnimationWidget::instance()->isVisible());
    QVERIFY(LuSleepSource::instance()->isDelayHeld());

    // The connection is given up and signed in again, and that re-entry fails.
    if (loginAnswered) {
        lutest::Script missing;
        missing.httpStatus = 404;
        http.script(ClassroomService::companionPath(kLessonId), missing);
        QTest::ignoreMessage(QtWarningMsg, "mXmlFile fileDownloadFinished failed!");
    } else {
        classroom.setAnswer(101, ClassroomAnswer());
    }
    // Created after the first entry, so its first verdict is that of the second.
    QSignalSpy verdict(socket, &LuStudentWebSocktController::shouldEnterLiveRoom);
    // The time allowed has to cover the reconnect delay of 300 ms and the wait of 1000 ms before
    // the notice opens.
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("wideButton"), {}, 10000);
    // Called directly, without the question that usually comes before it.
    socket->reconnect();
    QVERIFY(verdict.wait(10000));
    QVERIFY(!verdict.constFirst().at(0).toBool());
    QCOMPARE(boxes.texts, QStringList { QStringLiteral("网络异常!") });

    // Out of the class as by quit: page, overlays, the sleep delay, the report, the keys.
    QCOMPARE(centralPage(), 1);
    QVERIFY(!LuStudentDataManager::instance()->isInLiveRoom());
    QVERIFY(!waitShown());
    QVERIFY(!LuAnimationWidget::instance()->isVisible());
    QVERIFY(!LuSleepSource::instance()->isDelayHeld());
    // The first logout belongs to the connection given up, the second to the failed entry.
    QTRY_COMPARE(classroom.framesWithTag(102).size(), 2);
    QTRY_COMPARE(reports(4).size(), 1);
    // Typing reaches an ordinary field again after the class: "a b" less one Backspace leaves "a
    // ", so letters, space and Backspace all got through.
    QLineEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QTest::keyClicks(&edit, QStringLiteral("a b"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("a "));
}

// Two boxes overlap here: the exit question opens first, and the end of the class must close it
// without an answer and show its own box.
void TestClassroomController::exitQuestionClosesWhenTheClassEnds()
{
    QVERIFY(enter());
    auto* back = central->findChild<QPushButton*>(QStringLiteral("liveBackButton"));
    QVERIFY(back);
    // The student asks to leave; while the question is open the teacher ends the class.
    QPointer<LuMessageBox> exitQuestion;
    bool closedByItself = false;
    // Only looks at the box and does not press a button, so the question stays open while the
    // class ends.
    LuMessageBoxDriver::whenShown([&](LuMessageBox* box) {
        exitQuestion = box;
        // The last argument names the box to pass over, so this answer goes to the end-of-class
        // box and not to the question.
        LuMessageBoxDriver::pressWhenShown(QStringLiteral("confirmButton"), {}, 5000, box);
        classroom.push(QStringLiteral(R"({"msgTag":2009})"));
        // Keeps events running for up to 8 seconds. The pointer turns null when the box is
        // deleted, so a deleted box and a hidden one both count as closed.
        closedByItself = QTest::qWaitFor([&] { return !exitQuestion || !exitQuestion->isVisible(); }, 8000);
        // Still open: its "是" now would leave a class that is over.
        if (!closedByItself)
            LuMessageBoxDriver::press(box, QStringLiteral("confirmButton"));
    });
    // Returns after the boxes are done, so the flag can be checked on the next line.
    back->click();
    QVERIFY(closedByItself);
    QCOMPARE(boxes.texts,
        (QStringList { QStringLiteral("还没下课哦,确定要离开教室吗?"), QStringLiteral("下课啦,快去查看作业吧") }));
    QTRY_COMPARE(reports(4).size(), 1);
    // Both the question and the end of the class could leave it; a single logout shows that only
    // one did.
    QCOMPARE(classroom.framesWithTag(102).size(), 1);
    QCOMPARE(centralPage(), 1);
    QVERIFY(!central->isShadeOn());

    // Out of the room, quit does nothing: no engine-log upload, no second report.
    const int uploads = http.requestsTo(QStringLiteral("/file/upload")).size();
    live->quit();
    QVERIFY(LuEngineLogUpload::copies().isEmpty());
    // Gives an unwanted upload or report the time to arrive before the counts are compared.
    QTest::qWait(500);
    QCOMPARE(http.requestsTo(QStringLiteral("/file/upload")).size(), uploads);
    QCOMPARE(reports(4).size(), 1);
}

// Frames that would end an entry if they came as the login answer: unreadable text, a missing tag,
// or an error code. Once the class is running, none of them may end it, whatever code they carry.
void TestClassroomController::inClassFramesKeepTheClass_data()
{
    QTest::addColumn<QString>("frame");
    QTest::newRow("not JSON") << QStringLiteral("hello, not json");
    // The error code sits in an object inside the array, where it must not be looked for.
    QTest::newRow("a JSON array") << QStringLiteral(R"([{"errorCode":102}])");
    QTest::newRow("an object without msgTag") << QStringLiteral(R"({"data":1})");
    QTest::newRow("a broadcast with error code 102") << QStringLiteral(R"({"msgTag":3001,"errorCode":102})");
    QTest::newRow("a broadcast with error code 101") << QStringLiteral(R"({"msgTag":3001,"errorCode":101})");
    // The tag is a string here instead of a number, so the frame must not be mistaken for a login
    // error either.
    QTest::newRow("a broadcast with a string tag and error code 101")
        << QStringLiteral(R"({"msgTag":"3001","errorCode":101})");
    QTest::newRow("a heartbeat with error code 102") << QStringLiteral(R"({"msgTag":11,"errorCode":102})");
    QTest::newRow("a page turn with error code 106")
        << QStringLiteral(R"({"msgTag":2007,"errorCode":106,"pageIndex":2})");
}

void TestClassroomController::inClassFramesKeepTheClass()
{
    QFETCH(QString, frame);
    QVERIFY(enter());
    // The error log keeps the entries of earlier cases, so the count is compared and not the mere
    // presence of the text.
    const int errorAnswersBefore = readLogFiles("_error.txt").count(QStringLiteral("WebSocket message error:"));
    QSignalSpy updates(LuStudentDataManager::instance(), &LuStudentDataManager::webSocketLoginDataUpdated);
    // A notice that should not come is answered, so that it shows.
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("wideButton"), {}, 1000);
    classroom.push(frame);
    // A room update behind it: once that is handled, so is the frame.
    classroom.push(QStringLiteral(R"({"msgTag":5001,"pageIndex":7})"));
    // Exactly one: the room update's own. The frame before it must not have changed the login
    // data.
    QTRY_COMPARE(updates.size(), 1);

    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(centralPage(), 2);
    QVERIFY(LuStudentDataManager::instance()->isInLiveRoom());
    // Code 102 at the login clears the token, so a token that is still there shows that the code
    // was not acted on.
    QCOMPARE(LuStudentSettings::accessToken(), LocalService::sampleToken());
    QVERIFY(classroom.framesWithTag(102).isEmpty());
    QCOMPARE(readLogFiles("_error.txt").count(QStringLiteral("WebSocket message error:")), errorAnswersBefore);
}

// The main window and the boxes are widgets, so the cases run under a QApplication.
QTEST_MAIN(TestClassroomController)
#include "tst_classroomcontroller.moc"
