#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include "app/lumainwindow.h"
#include "app/lustudentcentralwidget.h"
#include "classfixture.h"
#include "engine/agoraevent.h"
#include "engine/agoraobject.h"
#include "live/luanimationwidget.h"
#include "live/lumicrophoneanimation.h"
#include "live/lunlivetitlewidget.h"
#include "live/lupngsanimation.h"
#include "live/lustudentlivecontroller.h"
#include "live/lustudentlivewidget.h"
#include "connection/lustudentwebsocktcontroller.h"
#include "live/lustudentvideowidget.h"
#include "live/luteachervideowidget.h"
#include "web/luwebengineview.h"
#include "core/globalsignal.h"
#include "core/lustudentsettings.h"
#include "core/threadmanager.h"
#include "model/lustudentdatamanager.h"
#include "platform/rtc/lurtcengine.h"
#include "platform/speech/luspeechkit.h"
#include "rtcpeer.h"
#include "support/messageboxdriver.h"
#include "support/screenshot.h"
#include "support/testaudio.h"
#include "widgets/lumessagebox.h"

namespace {
constexpr int teacherId = ClassFixture::teacherId;
constexpr int lilyId = ClassFixture::lilyId;

QJsonObject person(int id, const QString& name, bool online, int awards)
{
    return QJsonObject { { QStringLiteral("userId"), id }, { QStringLiteral("enName"), name },
        { QStringLiteral("cnName"), name }, { QStringLiteral("online"), online },
        { QStringLiteral("awardCount"), awards } };
}

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QColor shownColour(QWidget* widget, QPoint at = QPoint(-1, -1))
{
    const QPoint point = widget->mapToGlobal(at == QPoint(-1, -1) ? widget->rect().center() : at);
    return QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1).toImage().pixelColor(0, 0);
}

bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

QList<LuStudentVideoWidget*> tiles()
{
    return LuStudentDataManager::instance()->studentVideoWidgets().toList();
}

int awardRequests(lutest::LocalService& http, int count)
{
    int matching = 0;
    for (const auto& request : http.requestsTo(QStringLiteral("/qm-client/stu-lesson-detail/award"))) {
        if (QJsonDocument::fromJson(request.body).object().value(QStringLiteral("awardCnt")).toInt() == count)
            ++matching;
    }
    return matching;
}
} // namespace

// The live-class controller in a whole class: the classroom socket's login answer and companion
// document lead into the room, the engine joins the channel (the hub, with scripted peers), the
// courseware page is driven through its webapi functions, and the class is left or ended.
class TestLiveController : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void entryLoadsCoursewareAndSeats();
    void refusedEntry_data();
    void refusedEntry();
    void quitBlanksThePageAndStopsTimers();
    void classEndsOnce();
    void departedClassmatesLeaveTheirSeats();
    void awardsFromTheClassroom();
    void classroomTextsReachThePageAsData();
    void pageTurnsAreCoalesced();
    void coursewareClickableAtEntry();
    void courseBroadcastsGoToTheClassroom();
    void evaluationResultReachesThePage_data();
    void evaluationResultReachesThePage();
    void principlesDecideTheAward_data();
    void principlesDecideTheAward();
    void spokenAnswerIsScored_data();
    void spokenAnswerIsScored();
    void networkQualityAndVolume();
    void devicesFollowHotPlug();
    void teacherAndClassmateOnVideoAndStage();
    void ownSeatWithoutCamera();

private:
    void answerLogin(const std::function<void(QJsonObject&)>& change);
    ClassFixture m_class;
};

void TestLiveController::initTestCase()
{
    // As the program: native video surfaces do not turn their siblings native.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    qputenv("LU_RTC_TEST_CAMERA", "1");
    QVERIFY(m_class.start());
}

void TestLiveController::cleanupTestCase()
{
    // In the application scope's order: the engine's threads end before the process does.
    LuStudentLiveController::destroyInstance();
    LuStudentWebSocktController::destroyInstance();
    LuMainWindow::deleteInstance();
    AgoraObject::destroyInstance();
    ThreadManager::releaseThreads();
}

void TestLiveController::init()
{
    LuStudentSettings::setUserId(ClassFixture::studentId);
    m_class.classroom().clearAnswers();
    m_class.classroom().clearRecords();
    m_class.http().clearRequests();
    LuRtcEngine::clearCalls();
}

void TestLiveController::cleanup()
{
    if (LuStudentDataManager::instance()->isInLiveRoom())
        m_class.quitClass();
    LuRtcEngine::create()->setScript({});
}

void TestLiveController::answerLogin(const std::function<void(QJsonObject&)>& change)
{
    QJsonObject login { { QStringLiteral("roomId"), ClassFixture::lessonId },
        { QStringLiteral("userId"), ClassFixture::studentId } };
    QJsonObject answer = m_class.classroom().loginAnswer(login, QDateTime::currentSecsSinceEpoch() - 60);
    change(answer);
    lutest::ClassroomAnswer scripted;
    scripted.texts = QStringList { compact(answer) };
    m_class.classroom().setAnswer(101, scripted);
}

void TestLiveController::entryLoadsCoursewareAndSeats()
{
    answerLogin([](QJsonObject& answer) {
        answer.insert(QStringLiteral("pageIndex"), 3);
        answer.insert(QStringLiteral("pageStep"), 2);
    });
    QVERIFY(m_class.enterClass());
    LuStudentDataManager* store = LuStudentDataManager::instance();
    QCOMPARE(m_class.view()->url().toString(),
        lutest::CoursewareRoutes::coursewareUrl(m_class.http().baseUrl(), ClassFixture::lessonId)
            + QStringLiteral("/page3/2"));
    QCOMPARE(m_class.central()->currentPage(), 2);
    QVERIFY(LuAnimationWidget::instance()->isVisible());

    // Seats: the teacher online and waiting for video, the student's own seat first, Lily online,
    // Max offline, the last seat empty.
    QCOMPARE(store->teacherVideoWidget()->teacherName(), QStringLiteral("Miss Lee"));
    QCOMPARE(store->teacherVideoWidget()->videoState(), 2);
    const QList<LuStudentVideoWidget*> seats = tiles();
    QCOMPARE(seats.at(0)->userId(), ClassFixture::studentId);
    QCOMPARE(seats.at(0)->studentName(), QStringLiteral("Tom"));
    QCOMPARE(seats.at(1)->userId(), lilyId);
    QCOMPARE(seats.at(1)->awardCount(), 2);
    QCOMPARE(seats.at(2)->userId(), ClassFixture::maxId);
    QCOMPARE(seats.at(2)->videoState(), 3);
    QCOMPARE(seats.at(3)->userId(), -1);
    QCOMPARE(seats.at(3)->videoState(), 0);
    // The camera's first frame turns the own seat to video.
    QTRY_COMPARE_WITH_TIMEOUT(seats.at(0)->videoState(), 4, 10000);

    // The engine was set up in this order, and the lesson's second channel joined after the first.
    const QStringList calls = LuRtcEngine::calls();
    const QStringList order { QStringLiteral("setClientRole(1"), QStringLiteral("setChannelProfile(1"),
        QStringLiteral("setVideoProfile(20"), QStringLiteral("enableVideo"), QStringLiteral("setupLocalVideo"),
        QStringLiteral("startPreview"), QStringLiteral("joinChannel(") };
    int at = 0;
    for (const QString& step : order) {
        while (at < calls.size() && !calls.at(at).startsWith(step))
            ++at;
        QVERIFY2(
            at < calls.size(), qPrintable(step + QStringLiteral(" missing or out of order in ") + calls.join('\n')));
    }
    QTRY_VERIFY(LuRtcEngine::calls().join('\n').contains(QStringLiteral("joinSecondChannel")));
    QVERIFY(LuRtcEngine::calls().filter(QStringLiteral("joinSecondChannel")).first().contains(QStringLiteral("3001")));
    // The speech kit is ready for the class.
    QTRY_VERIFY(!LuSpeechKit::calls().filter(QStringLiteral("skegn_new")).isEmpty());

    // The page hears the room: the teacher, the own seat, the classmates online.
    const QJsonObject information
        = QJsonDocument::fromJson(m_class.waitForReports(QStringLiteral("passInformation")).value(0).toUtf8()).object();
    QCOMPARE(information.value(QStringLiteral("teacher")).toString(), QStringLiteral("Miss Lee"));
    QCOMPARE(information.value(QStringLiteral("position")).toInt(), 0);
    QCOMPARE(information.value(QStringLiteral("students")).toArray(),
        (QJsonArray { ClassFixture::studentId, lilyId, 0, 0 }));
}

void TestLiveController::refusedEntry_data()
{
    QTest::addColumn<int>("case_");
    QTest::newRow("camera refused") << 0;
    QTest::newRow("own student missing") << 1;
    QTest::newRow("own student fifth") << 2;
}

void TestLiveController::refusedEntry()
{
    QFETCH(int, case_);
    m_class.courseware().clearReports();
    if (case_ == 0) {
        LuRtcEngine::Script script;
        script.startPreviewError = 1003;
        LuRtcEngine::create()->setScript(script);
    } else {
        answerLogin([case_](QJsonObject& answer) {
            QJsonArray students;
            const int others = case_ == 1 ? 2 : 4;
            for (int i = 0; i < others; ++i)
                students.append(person(1400 + i, QStringLiteral("Kid %1").arg(i), true, 0));
            if (case_ == 2)
                students.append(person(ClassFixture::studentId, QStringLiteral("Tom"), true, 0));
            answer.insert(QStringLiteral("student"), students);
        });
    }
    LuMessageBoxView seen;
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("wideButton"), [&](LuMessageBox* box) { seen = LuMessageBoxDriver::read(box); }, 20000);
    LuMainWindow::instance()->showWait();
    LuStudentWebSocktController::instance()->socketLogin();
    QTRY_COMPARE_WITH_TIMEOUT(seen.text, QStringLiteral("加入房间失败!"), 20000);
    QCOMPARE(seen.wideCaption, QStringLiteral("确认"));
    QTRY_COMPARE(m_class.central()->currentPage(), 1);
    QVERIFY(!LuStudentDataManager::instance()->isInLiveRoom());
    // The student is logged out of the classroom and the channel is left.
    QTRY_VERIFY(!m_class.sentFrames(102).isEmpty());
    QVERIFY(LuRtcEngine::calls().join('\n').contains(QStringLiteral("leaveChannel")));
    // A courseware asked for before the entry failed is stopped on its way: it never comes up
    // behind the student frame.
    QTRY_COMPARE(m_class.view()->url(), QUrl(QStringLiteral("about:blank")));
    QTest::qWait(1500);
    QCOMPARE(m_class.view()->url(), QUrl(QStringLiteral("about:blank")));
    QVERIFY(m_class.courseware().reportsOf(QStringLiteral("clientData")).isEmpty());
}

void TestLiveController::quitBlanksThePageAndStopsTimers()
{
    QVERIFY(m_class.enterClass());
    LuAnimationWidget* overlay = LuAnimationWidget::instance();
    // A count-down with a count-over and a volume monitor that starts after 2 s.
    m_class.post(QJsonObject { { QStringLiteral("msgTag"), QStringLiteral("countDown") },
        { QStringLiteral("start"), 5 }, { QStringLiteral("needCountOver"), 1 } });
    m_class.post(QJsonObject { { QStringLiteral("msgTag"), QStringLiteral("monitorVolume") },
        { QStringLiteral("interval"), 0.2 }, { QStringLiteral("count"), 5 }, { QStringLiteral("prepare"), 2 } });
    QTRY_VERIFY_WITH_TIMEOUT(overlay->countDownAnimation() && overlay->countDownAnimation()->isRunning(), 10000);
    m_class.courseware().clearReports();

    m_class.quitClass();
    QTRY_COMPARE(m_class.view()->url(), QUrl(QStringLiteral("about:blank")));
    QVERIFY(!overlay->isVisible());
    QVERIFY(!LuStudentDataManager::instance()->isInLiveRoom());
    QTRY_VERIFY(!m_class.sentFrames(102).isEmpty());
    // Nothing of the class runs on: no microphone ring after the prepare time, no count-over.
    QTest::qWait(3500);
    QVERIFY(!overlay->microphoneAnimation() || !overlay->microphoneAnimation()->isVisible());
    QVERIFY(m_class.courseware().reportsOf(QStringLiteral("countOver")).isEmpty());
    QVERIFY(m_class.courseware().reportsOf(QStringLiteral("volumeFeedback")).isEmpty());
}

void TestLiveController::classEndsOnce()
{
    QVERIFY(m_class.enterClass());
    QSignalSpy areas(GlobalSignal::instance(), &GlobalSignal::userActionButtonClick);
    const QString end = QStringLiteral("{\"msgTag\":2009}");
    int boxes = 0;
    LuMessageBoxView seen;
    LuMessageBoxDriver::whenShown(
        [&](LuMessageBox* box) {
            ++boxes;
            seen = LuMessageBoxDriver::read(box);
            // Another end of class while the question is open.
            m_class.classroom().push(end);
        },
        20000);
    // Two ends of class in one frame.
    m_class.classroom().pushGlued({ end, end });
    QTRY_VERIFY_WITH_TIMEOUT(boxes == 1 && !LuMessageBoxDriver::openBox() && areas.count() == 1, 20000);
    QCOMPARE(seen.text, QStringLiteral("下课啦,快去查看作业吧"));
    QCOMPARE(seen.confirmCaption, QStringLiteral("前往作业"));
    QCOMPARE(seen.cancelCaption, QStringLiteral("离开教室"));
    // Unanswered for 5 seconds: the after-class area.
    QCOMPARE(areas.first().first().toInt(), 1);
    QCOMPARE(m_class.central()->currentPage(), 1);
    QVERIFY(!m_class.central()->isShadeOn());
    QTRY_COMPARE(m_class.http().requestsTo(QStringLiteral("/qm-client/stu-lesson-detail/end")).size(), 1);
    QTest::qWait(500);
    QCOMPARE(boxes, 1);
    QCOMPARE(m_class.http().requestsTo(QStringLiteral("/qm-client/stu-lesson-detail/end")).size(), 1);
}

void TestLiveController::departedClassmatesLeaveTheirSeats()
{
    QVERIFY(m_class.enterClass());
    const QJsonObject tom = person(ClassFixture::studentId, QStringLiteral("Tom"), true, 0);
    m_class.classroom().push(compact(QJsonObject { { QStringLiteral("msgTag"), 5002 },
        { QStringLiteral("student"),
            QJsonArray { tom, person(lilyId, QStringLiteral("Lily"), true, 3),
                person(ClassFixture::maxId, QStringLiteral("Max"), true, 1),
                person(1303, QStringLiteral("Zoe"), false, 0) } } }));
    QTRY_COMPARE(tiles().at(3)->userId(), 1303);
    QCOMPARE(tiles().at(3)->videoState(), 3);
    QCOMPARE(tiles().at(1)->awardCount(), 3);

    m_class.classroom().push(
        compact(QJsonObject { { QStringLiteral("msgTag"), 5002 }, { QStringLiteral("student"), QJsonArray { tom } } }));
    QTRY_COMPARE(tiles().at(1)->userId(), -1);
    for (int i = 1; i < 4; ++i) {
        QCOMPARE(tiles().at(i)->userId(), -1);
        QCOMPARE(tiles().at(i)->videoState(), 0);
        QVERIFY(tiles().at(i)->studentName().isEmpty());
    }
    QCOMPARE(tiles().at(0)->userId(), ClassFixture::studentId);
}

void TestLiveController::awardsFromTheClassroom()
{
    QVERIFY(m_class.enterClass());
    // "count" is what was added, the student's "awardCount" the new total.
    const auto awardFor = [](int userId, int added, int total) {
        return compact(QJsonObject { { QStringLiteral("msgTag"), 5003 }, { QStringLiteral("count"), added },
            { QStringLiteral("student"),
                QJsonObject { { QStringLiteral("userId"), userId }, { QStringLiteral("awardCount"), total } } } });
    };
    // The own total shows on the own seat; a total of 0 changes nothing.
    m_class.classroom().push(awardFor(ClassFixture::studentId, 2, 9));
    QTRY_COMPARE(tiles().at(0)->awardCount(), 9);
    m_class.classroom().push(awardFor(ClassFixture::studentId, 2, 0));
    QTest::qWait(300);
    QCOMPARE(tiles().at(0)->awardCount(), 9);

    // A classmate's award plays at the classmate's seat and is counted 2 s later; nothing is sent.
    m_class.classroom().push(awardFor(lilyId, 3, 0));
    QTRY_COMPARE(LuAnimationWidget::instance()->runningAwardCount(), 1);
    QCOMPARE(tiles().at(1)->awardCount(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(tiles().at(1)->awardCount(), 5, 4000);
    QVERIFY(m_class.sentFrames(6001).isEmpty());
    QVERIFY(m_class.http().requestsTo(QStringLiteral("/qm-client/stu-lesson-detail/award")).isEmpty());
}

void TestLiveController::classroomTextsReachThePageAsData()
{
    if (!LuStudentDataManager::instance()->isInLiveRoom())
        QVERIFY(m_class.enterClass());
    // A broadcast of the classroom is handed to the page's message listeners as the text it is; an
    // object literal or code in it never runs, and an error code in it is the page's business.
    const QString broadcast = QStringLiteral(
        "{\"msgTag\": 3001, \"errorCode\": 102, \"say\": \"it's </script> 'x'\", \"run\": \"window.pwned=1\"}");
    // A tag written as a string is a broadcast all the same.
    const QString stringTag = QStringLiteral("{\"msgTag\": \"3001\", \"errorCode\": 101}");
    m_class.classroom().push(broadcast);
    m_class.classroom().push(stringTag);
    // Each report travels on its own request: they may come in either order.
    QStringList messages = m_class.waitForReports(QStringLiteral("message"), 2);
    messages.sort();
    QStringList expected { broadcast, stringTag };
    expected.sort();
    QCOMPARE(messages, expected);
    // A choice reaches webapi.choice as its JSON with its blanks and quotes.
    const QJsonObject choice { { QStringLiteral("msgTag"), 2008 },
        { QStringLiteral("answer"), QStringLiteral("Miss  Lee's \"B\"") } };
    m_class.classroom().push(compact(choice));
    const QStringList received = m_class.waitForReports(QStringLiteral("choice"));
    QCOMPARE(received.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(received.first().toUtf8()).object(), choice);
    QCOMPARE(m_class.evaluate(QStringLiteral("typeof window.pwned")).toString(), QStringLiteral("undefined"));
    // A page turn: the page turns and then hears the room again.
    m_class.courseware().clearReports();
    m_class.classroom().push(QStringLiteral("{\"msgTag\": 2007, \"pageIndex\": 4, \"pageStep\": 1}"));
    QCOMPARE(m_class.waitForReports(QStringLiteral("pageTo")),
        QStringList { QStringLiteral("{\"pageIndex\":4,\"pageStep\":1}") });
    QCOMPARE(m_class.waitForReports(QStringLiteral("passInformation")).size(), 1);
}

void TestLiveController::courseBroadcastsGoToTheClassroom()
{
    if (!LuStudentDataManager::instance()->isInLiveRoom())
        QVERIFY(m_class.enterClass());
    const auto relayed = [this](const QString& tag) {
        for (const lutest::ClassroomFrame& frame : m_class.classroom().frames()) {
            if (frame.json().value(QStringLiteral("msgTag")).toString() == tag)
                return frame.json();
        }
        return QJsonObject();
    };
    // The page's prompt with msgTag "3500" goes out as the page wrote it; the page gets null back.
    m_class.command(QJsonObject { { QStringLiteral("click"), QStringLiteral("broadcast") } });
    QCOMPARE(m_class.waitForReports(QStringLiteral("broadcastPrompt")), QStringList { QStringLiteral("null") });
    QTRY_VERIFY(!relayed(QStringLiteral("3500")).isEmpty());
    QCOMPARE(relayed(QStringLiteral("3500")).value(QStringLiteral("action")).toString(), QStringLiteral("wave"));
    // Outside 3000 to 4999 nothing is relayed.
    for (const QString& tag : { QStringLiteral("2999"), QStringLiteral("5000") }) {
        m_class.command(
            QJsonObject { { QStringLiteral("prompt"), QJsonObject { { QStringLiteral("msgTag"), tag } } } });
    }
    QCOMPARE(m_class.waitForReports(QStringLiteral("promptAnswer"), 2).size(), 2);
    QTest::qWait(300);
    QVERIFY(relayed(QStringLiteral("2999")).isEmpty());
    QVERIFY(relayed(QStringLiteral("5000")).isEmpty());
}

void TestLiveController::pageTurnsAreCoalesced()
{
    if (!LuStudentDataManager::instance()->isInLiveRoom())
        QVERIFY(m_class.enterClass());
    // The page is told about the room once it has loaded; on a loaded machine that can come after
    // its channel is ready, and it must not be counted among the answers to the turns below.
    QVERIFY(!m_class.waitForReports(QStringLiteral("passInformation"), 1, 20000).isEmpty());
    m_class.courseware().clearReports();
    // 300 turns in one frame: the first goes out at once; the others wait for its answer, and of
    // them only the newest page follows, once.
    QStringList turns;
    for (int page = 1; page <= 300; ++page)
        turns.append(QStringLiteral("{\"msgTag\":2007,\"pageIndex\":%1,\"pageStep\":0}").arg(page));
    m_class.classroom().pushGlued(turns);
    QCOMPARE(m_class.waitForReports(QStringLiteral("pageTo"), 2),
        (QStringList { QStringLiteral("{\"pageIndex\":1,\"pageStep\":0}"),
            QStringLiteral("{\"pageIndex\":300,\"pageStep\":0}") }));
    QCOMPARE(m_class.waitForReports(QStringLiteral("passInformation")).size(), 1);
    QTest::qWait(500);
    QCOMPARE(m_class.courseware().reportsOf(QStringLiteral("pageTo")).size(), 2);
    QCOMPARE(m_class.courseware().reportsOf(QStringLiteral("passInformation")).size(), 1);

    // A turn on its own goes out at once again.
    m_class.classroom().push(QStringLiteral("{\"msgTag\":2007,\"pageIndex\":5,\"pageStep\":1}"));
    QCOMPARE(m_class.waitForReports(QStringLiteral("pageTo"), 3).value(2),
        QStringLiteral("{\"pageIndex\":5,\"pageStep\":1}"));
}

void TestLiveController::coursewareClickableAtEntry()
{
    if (!LuStudentDataManager::instance()->isInLiveRoom())
        QVERIFY(m_class.enterClass());
    LuStudentLiveWidget* screen = m_class.liveWidget();
    QVERIFY(screen->clickMask()->isHidden());
    // The student leaves the stage: the courseware cannot be clicked for the rest of this class.
    m_class.post(QJsonObject { { QStringLiteral("msgTag"), QStringLiteral("stage") },
        { QStringLiteral("userId"), ClassFixture::studentId }, { QStringLiteral("stageIndex"), 0 } });
    QTRY_VERIFY(screen->clickMask()->isVisible());
    // The next class starts clickable.
    m_class.quitClass();
    QVERIFY(m_class.enterClass());
    QVERIFY(screen->clickMask()->isHidden());
}

void TestLiveController::evaluationResultReachesThePage_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<float>("score");
    QTest::addColumn<QString>("expected");
    QTest::newRow("scored") << true << 4.35f << QStringLiteral("{\"result\":4.35,\"total\":5}");
    QTest::newRow("whole") << true << 5.0f << QStringLiteral("{\"result\":5,\"total\":5}");
    QTest::newRow("failed") << false << 3.0f << QStringLiteral("{\"result\":0,\"total\":5}");
}

void TestLiveController::evaluationResultReachesThePage()
{
    QFETCH(bool, ok);
    QFETCH(float, score);
    QFETCH(QString, expected);
    if (!LuStudentDataManager::instance()->isInLiveRoom())
        QVERIFY(m_class.enterClass());
    LuStudentLiveController* live = LuStudentLiveController::instance();
    live->startSpeechEvaluation(0, QStringLiteral("apple"), CategoryReadWord, true, {});
    live->abortSpeechEvaluation();
    m_class.courseware().clearReports();
    live->onEvaluationFinished(ok, score);
    QCOMPARE(m_class.waitForReports(QStringLiteral("evaluateResult")), QStringList { expected });
}

void TestLiveController::principlesDecideTheAward_data()
{
    QTest::addColumn<QList<QPointF>>("principles"); // (minimum, award count)
    QTest::addColumn<bool>("ok");
    QTest::addColumn<float>("score");
    QTest::addColumn<int>("award");
    const QList<QPointF> highFirst { { 4.0, 3 }, { 2.0, 1 } };
    QTest::newRow("4.5 reaches the first") << highFirst << true << 4.5f << 3;
    QTest::newRow("3.5 reaches the second") << highFirst << true << 3.5f << 1;
    QTest::newRow("1.0 reaches none") << highFirst << true << 1.0f << 0;
    QTest::newRow("the first that qualifies") << QList<QPointF> { { 2.0, 1 }, { 4.0, 3 } } << true << 4.5f << 1;
    QTest::newRow("a failed evaluation earns nothing") << QList<QPointF> { { 0.0, 2 } } << false << 0.0f << 0;
}

void TestLiveController::principlesDecideTheAward()
{
    QFETCH(QList<QPointF>, principles);
    QFETCH(bool, ok);
    QFETCH(float, score);
    QFETCH(int, award);
    if (!LuStudentDataManager::instance()->isInLiveRoom())
        QVERIFY(m_class.enterClass());
    PrinciplesDataList list;
    for (const QPointF& rule : principles) {
        PrinciplesData principle;
        principle.minimum = float(rule.x());
        principle.awardCount = int(rule.y());
        principle.title = QStringLiteral("Good job");
        list.append(principle);
    }
    LuStudentLiveController* live = LuStudentLiveController::instance();
    live->startSpeechEvaluation(0, QStringLiteral("apple"), CategoryReadWord, false, list);
    live->abortSpeechEvaluation();
    m_class.http().clearRequests();
    live->onEvaluationFinished(ok, score);
    if (award > 0) {
        QTRY_COMPARE(awardRequests(m_class.http(), award), 1);
        QVERIFY(LuAnimationWidget::instance()->goodJobAnimation()->isRunning());
    } else {
        QTest::qWait(500);
        QVERIFY(m_class.http().requestsTo(QStringLiteral("/qm-client/stu-lesson-detail/award")).isEmpty());
    }
}

void TestLiveController::spokenAnswerIsScored_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("coreType");
    QTest::newRow("word") << QStringLiteral("apple") << QString() << QStringLiteral("word.eval");
    QTest::newRow("word before sentence")
        << QStringLiteral("apple") << QStringLiteral("I like it") << QStringLiteral("word.eval");
    QTest::newRow("sentence") << QString() << QStringLiteral("I like it") << QStringLiteral("sent.eval");
}

void TestLiveController::spokenAnswerIsScored()
{
    QFETCH(QString, word);
    QFETCH(QString, sentence);
    QFETCH(QString, coreType);
    if (!LuTestAudio::available())
        QSKIP("no test sound server");
    if (!LuStudentDataManager::instance()->isInLiveRoom())
        QVERIFY(m_class.enterClass());
    LuSpeechKit::clearCalls();
    m_class.courseware().clearReports();
    // The student speaks (a tone into the microphone) while the page listens for two seconds.
    QProcess* voice = LuTestAudio::play(LuTestAudio::sineTone(440, 3000), 16000, LuTestAudio::microphoneSink(), this);
    QVERIFY(voice);
    m_class.post(QJsonObject { { QStringLiteral("msgTag"), QStringLiteral("evaluate") },
        { QStringLiteral("word"), word }, { QStringLiteral("sentence"), sentence }, { QStringLiteral("time"), 2 },
        { QStringLiteral("prepare"), 0 }, { QStringLiteral("needResult"), true } });
    const QStringList results = m_class.waitForReports(QStringLiteral("evaluateResult"), 1, 20000);
    voice->waitForFinished(5000);
    QCOMPARE(results.size(), 1);
    const double result
        = QJsonDocument::fromJson(results.first().toUtf8()).object().value(QStringLiteral("result")).toDouble();
    QVERIFY2(result > 1.0, qPrintable(results.first()));
    QVERIFY(LuSpeechKit::calls().join('\n').contains(coreType));
}

void TestLiveController::networkQualityAndVolume()
{
    LuStudentLiveController* live = LuStudentLiveController::instance();
    // Reports the engine posted before the last class was left are still on their way: deliver
    // them first (through the dispatcher, then to the controller).
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    QSignalSpy levels(live, &LuStudentLiveController::currentNetworkQuality);
    QSignalSpy volumes(live, &LuStudentLiveController::currentVolumeChanged);
    const auto quality = [live](quint32 uid, int send) {
        auto* payload = new AgoraNetworkQualityPayload;
        payload->uid = uid;
        payload->txQuality = send;
        QCoreApplication::postEvent(live, new AgoraEvent(AgoraEvent::NetworkQuality, payload));
    };
    // The qualities reported to the service (each report is a request of its own: any order).
    const auto reported = [this]() {
        QList<int> qualities;
        const QString prefix = QStringLiteral("声网网络波动 当前等级 : ");
        for (const auto& request : m_class.http().requestsTo(QStringLiteral("/qm-client/opt-detail"))) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            const QString message = body.value(QStringLiteral("errorMessage")).toString();
            if (body.value(QStringLiteral("optType")).toInt() == 2 && message.startsWith(prefix))
                qualities.append(message.mid(prefix.size()).toInt());
        }
        std::sort(qualities.begin(), qualities.end());
        return qualities;
    };
    // A quality that differs from the last one reported is reported; each gives the title bar's level.
    quality(0, 5);
    QTRY_COMPARE(levels.count(), 1);
    QTRY_VERIFY(reported().contains(5));
    levels.clear();
    m_class.http().clearRequests();
    const QList<QPair<int, int>> steps { { 2, 1 }, { 2, 1 }, { 0, 3 }, { 3, 2 }, { 6, 3 } };
    for (int i = 0; i < steps.size(); ++i) {
        quality(0, steps.at(i).first);
        QTRY_COMPARE(levels.count(), i + 1);
        QCOMPARE(levels.last().first().toInt(), steps.at(i).second);
    }
    QTRY_COMPARE(reported(), (QList<int> { 0, 2, 3, 6 }));
    QCOMPARE(m_class.liveWidget()->titleWidget()->networkQuality(), 3);
    // Another user's quality changes nothing.
    quality(77, 1);
    QTest::qWait(200);
    QCOMPARE(levels.count(), steps.size());

    const auto volume = [live](quint32 firstUid, int level) {
        auto* payload = new AgoraVolumePayload;
        payload->speakers = { LuRtcVolumeInfo { firstUid, quint32(level) }, LuRtcVolumeInfo { 0, 1 } };
        payload->speakerNumber = 2;
        QCoreApplication::postEvent(live, new AgoraEvent(AgoraEvent::AudioVolumeIndication, payload));
    };
    // Only the reports made here.
    AgoraObject::Instance()->EnableAudioVolumeIndication(0, 3);
    QTest::qWait(500);
    volumes.clear();
    live->takeMaxVolume();
    volume(9001, 200);
    volume(0, 120);
    volume(0, 60);
    QTRY_COMPARE(volumes.count(), 2);
    QCOMPARE(volumes.at(0).first().toInt(), 120);
    QCOMPARE(live->takeMaxVolume(), 120);
    QCOMPARE(live->takeMaxVolume(), 0);
    QCOMPARE(AgoraEventPayload::liveCount(), 0);
}

void TestLiveController::devicesFollowHotPlug()
{
    QVERIFY(m_class.enterClass());
    LuRtcEngine* engine = LuRtcEngine::create();
    const LuRtcEngine::Device first { QStringLiteral("/dev/video0"), QStringLiteral("Front camera") };
    const LuRtcEngine::Device second { QStringLiteral("/dev/video1"), QStringLiteral("Desk camera") };
    const LuRtcEngine::Device third { QStringLiteral("/dev/video2"), QStringLiteral("Spare camera") };
    engine->setScriptedDevices(LuRtc::VideoCaptureDevice, QList<LuRtcEngine::Device> { first, second, third });
    QTest::qWait(300);
    // Unplugging one of three selects the first camera left and saves it.
    engine->setScriptedDevices(LuRtc::VideoCaptureDevice, QList<LuRtcEngine::Device> { second, third });
    QTRY_COMPARE_WITH_TIMEOUT(LuStudentSettings::cameraName(), second.id, 5000);
    QCOMPARE(QString::fromUtf8(engine->currentDevice(LuRtc::VideoCaptureDevice)), second.id);
    // Unplugging the last one saves "NULL".
    engine->setScriptedDevices(LuRtc::VideoCaptureDevice, QList<LuRtcEngine::Device> {});
    QTRY_COMPARE_WITH_TIMEOUT(LuStudentSettings::cameraName(), QStringLiteral("NULL"), 5000);
    // Plugging one in selects it.
    engine->setScriptedDevices(LuRtc::VideoCaptureDevice, QList<LuRtcEngine::Device> { third });
    QTRY_COMPARE_WITH_TIMEOUT(LuStudentSettings::cameraName(), third.id, 5000);
    engine->setScriptedDevices(LuRtc::VideoCaptureDevice, std::nullopt);
}

void TestLiveController::teacherAndClassmateOnVideoAndStage()
{
    if (!LuTestAudio::available())
        QSKIP("no test sound server");
    // The teacher and Lily are in the channel before the student comes.
    const auto peerOptions = [this](quint32 uid, const QColor& colour, double tone) {
        lutest::RtcPeer::Options options;
        options.hub = QUrl(m_class.hub().url());
        options.channel = m_class.channelName();
        options.uid = uid;
        options.colour = colour;
        options.toneHz = tone;
        return options;
    };
    const QColor red(224, 32, 32);
    const QColor green(32, 200, 64);
    lutest::RtcPeer teacher(peerOptions(teacherId, red, 700));
    lutest::RtcPeer lily(peerOptions(lilyId, green, 900));
    lily.setObjectName(QStringLiteral("lily"));
    QSignalSpy teacherJoined(&teacher, &lutest::RtcPeer::joined);
    QSignalSpy lilyJoined(&lily, &lutest::RtcPeer::joined);
    teacher.start();
    QVERIFY(teacherJoined.wait());
    lily.setMuted(QStringLiteral("audio"), true);
    lily.start();
    QVERIFY(lilyJoined.wait());

    LuMonitorRecorder speaker;
    QVERIFY(speaker.start());
    QVERIFY(m_class.enterClass());
    LuStudentDataManager* store = LuStudentDataManager::instance();
    LuTeacherVideoWidget* teacherTile = store->teacherVideoWidget();
    QTRY_COMPARE_WITH_TIMEOUT(teacherTile->videoState(), 4, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(near(shownColour(teacherTile->videoSurface()), red), 5000);
    QVERIFY(speaker.waitForTone(700, 8000));
    LuStudentVideoWidget* lilyTile = tiles().at(1);
    QTRY_COMPARE_WITH_TIMEOUT(lilyTile->videoState(), 4, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(near(shownColour(lilyTile->videoSurface()), green), 5000);
    LuScreenshot::grabScreen(QStringLiteral("class-on-video"));

    // Lily goes on the stage over the courseware: her picture follows her surface there.
    m_class.classroom().clearRecords();
    m_class.post(QJsonObject { { QStringLiteral("msgTag"), QStringLiteral("stage") },
        { QStringLiteral("userId"), lilyId }, { QStringLiteral("stageIndex"), 2 }, { QStringLiteral("left"), 100 },
        { QStringLiteral("top"), 80 }, { QStringLiteral("width"), 240 }, { QStringLiteral("height"), 180 } });
    const QPoint viewOrigin = m_class.view()->mapTo(LuMainWindow::instance(), QPoint(0, 0));
    const QRect target(viewOrigin + QPoint(100, 80), QSize(240, 180));
    QTRY_COMPARE_WITH_TIMEOUT(lilyTile->videoSurface()->geometry(), target, 5000);
    QCOMPARE(lilyTile->videoSurface()->parentWidget(), LuMainWindow::instance());
    QCOMPARE(lilyTile->videoState(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(near(shownColour(LuMainWindow::instance(), target.center()), green), 5000);
    LuScreenshot::grabScreen(QStringLiteral("class-stage"));
    // Not the student's own seat: the courseware stays unclickable; the stage index is sent by the
    // leftmost online student, this one.
    QVERIFY(m_class.liveWidget()->clickMask()->isVisible());
    QTRY_COMPARE(m_class.sentFrames(6001).size(), 1);
    QCOMPARE(m_class.sentFrames(6001).first().value(QStringLiteral("stageIndex")).toInt(), 2);
    QCOMPARE(LuStudentDataManager::instance()->webSocketLoginData().stageIndex, 2);

    // The student's own seat on the stage lets the courseware be clicked; off again, it does not.
    m_class.post(QJsonObject { { QStringLiteral("msgTag"), QStringLiteral("stage") },
        { QStringLiteral("userId"), ClassFixture::studentId }, { QStringLiteral("stageIndex"), 3 },
        { QStringLiteral("left"), 400 }, { QStringLiteral("top"), 80 }, { QStringLiteral("width"), 240 },
        { QStringLiteral("height"), 180 } });
    QTRY_VERIFY(m_class.liveWidget()->clickMask()->isHidden());
    m_class.post(QJsonObject { { QStringLiteral("msgTag"), QStringLiteral("stage") },
        { QStringLiteral("userId"), ClassFixture::studentId }, { QStringLiteral("stageIndex"), 4 } });
    QTRY_VERIFY(m_class.liveWidget()->clickMask()->isVisible());
    QCOMPARE(tiles().at(0)->videoState(), 4);

    // User 0: everyone back in their seats.
    m_class.post(QJsonObject { { QStringLiteral("msgTag"), QStringLiteral("stage") }, { QStringLiteral("userId"), 0 },
        { QStringLiteral("stageIndex"), 9 } });
    QTRY_COMPARE(lilyTile->videoSurface()->parentWidget(), lilyTile);
    QCOMPARE(lilyTile->videoState(), 4);
    QCOMPARE(LuStudentDataManager::instance()->webSocketLoginData().stageIndex, 4);
    QTRY_VERIFY_WITH_TIMEOUT(near(shownColour(lilyTile->videoSurface()), green), 5000);

    m_class.quitClass();
    QMetaObject::invokeMethod(&teacher, &lutest::RtcPeer::stop);
    QMetaObject::invokeMethod(&lily, &lutest::RtcPeer::stop);
}

// Without a camera the own seat never gets a picture, yet a room update puts it to video: its surface
// then shows the seat's own picture of a camera waiting, not a black box.
void TestLiveController::ownSeatWithoutCamera()
{
    LuRtcEngine* engine = LuRtcEngine::create();
    engine->setScriptedDevices(LuRtc::VideoCaptureDevice, QList<LuRtcEngine::Device> {});
    QVERIFY(m_class.enterClass());
    LuStudentVideoWidget* own = tiles().at(0);
    QJsonObject tom = person(ClassFixture::studentId, QStringLiteral("Tom"), true, 0);
    tom.insert(QStringLiteral("online"), 1);
    m_class.classroom().push(
        compact(QJsonObject { { QStringLiteral("msgTag"), 5002 }, { QStringLiteral("student"), QJsonArray { tom } } }));
    QTRY_COMPARE(own->videoState(), 4);
    QVERIFY(own->videoSurface()->isVisible());

    // The seat's picture: a pale panel with a blue camera.
    const auto shareOf = [](const QImage& image, const QColor& colour) {
        int hits = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                hits += qAbs(c.red() - colour.red()) <= 24 && qAbs(c.green() - colour.green()) <= 24
                    && qAbs(c.blue() - colour.blue()) <= 24;
            }
        }
        return double(hits) / (image.width() * image.height());
    };
    QWidget* surface = own->videoSurface();
    const auto shown = [surface] {
        const QPoint origin = surface->mapToGlobal(QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, origin.x(), origin.y(), surface->width(), surface->height())
            .toImage();
    };
    QTRY_VERIFY(shareOf(shown(), QColor(127, 200, 238)) > 0.03);
    QVERIFY(shareOf(shown(), Qt::black) < 0.01);
    LuScreenshot::grabScreen(QStringLiteral("class-own-seat-without-camera"));

    m_class.quitClass();
    engine->setScriptedDevices(LuRtc::VideoCaptureDevice, std::nullopt);
}

QTEST_MAIN(TestLiveController)
#include "tst_livecontroller.moc"
