/*
 * Drives the courseware bridge with messages posted by a real page, or with direct calls on its
 * controller, and checks the result in the overlay, the student list, the socket frames and the
 * HTTP requests. The class is entered once and shared by the cases: the recorded traffic is
 * cleared before each one, and timers and animations are stopped after it. Award counts carry over
 * from case to case, so they are compared with a value read beforehand. Many checks measure
 * elapsed time, because the effects follow one another by timers.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

#include "app/lumainwindow.h"
#include "classfixture.h"
#include "engine/agoraobject.h"
#include "live/luanimationwidget.h"
#include "live/lumicrophoneanimation.h"
#include "live/lupngsanimation.h"
#include "live/lustudentlivecontroller.h"
#include "live/lustudentvideowidget.h"
#include "connection/lustudentwebsocktcontroller.h"
#include "live/luvolumeanimation.h"
#include "web/luwebchannelbridgecontroller.h"
#include "web/luwebengineview.h"
#include "core/lustudentsettings.h"
#include "core/threadmanager.h"
#include "model/lustudentdatamanager.h"
#include "support/logreader.h"

namespace {
// The tag goes in first and insert() replaces an existing key, so a member that is itself named
// msgTag would win over the tag.
QJsonObject message(const QString& tag, std::initializer_list<QPair<QString, QJsonValue>> members)
{
    QJsonObject object { { QStringLiteral("msgTag"), tag } };
    for (const auto& member : members)
        object.insert(member.first, member.second);
    return object;
}

// Counts only the requests whose awardCnt equals the given count. A body that is not JSON reads as
// 0, so this tells something only for counts above 0, the ones it is called with.
int awardRequests(lutest::LocalService& http, int count)
{
    int matching = 0;
    for (const auto& request : http.requestsTo(QStringLiteral("/qm-client/stu-lesson-detail/award"))) {
        if (QJsonDocument::fromJson(request.body).object().value(QStringLiteral("awardCnt")).toInt() == count)
            ++matching;
    }
    return matching;
}

// Reads the count from the shared student store. The -1 keeps a user who is not in the list apart
// from one with no awards yet.
int awardOf(int userId)
{
    for (const UserData& student : LuStudentDataManager::instance()->webSocketLoginData().students) {
        if (student.id == userId)
            return student.awardCount;
    }
    return -1;
}
} // namespace

// The courseware bridge in a class: every message of the real page through the web channel, with
// what it starts on the overlay, on the classroom socket, at the service and back in the page.
class TestBridgeController : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void volumeMonitorReportsEachInterval();
    void volumeMonitorCountsDownFirst();
    void countOverOnlyWhenAsked_data();
    void countOverOnlyWhenAsked();
    void awards_data();
    void awards();
    void awardCountsAddOrSet();
    void choiceAndRightChoice();
    void stageIndexComesFromTheLeftmostStudent();
    void numbersFromThePageAreBounded_data();
    void numbersFromThePageAreBounded();
    void malformedMessages();
    void pageMessagesLogAsOneLine();
    void effectsFollowAMovedWindow();

private:
    LuAnimationWidget* overlay() const { return LuAnimationWidget::instance(); }
    QRect viewInWindow() const;
    ClassFixture m_class;
};

// The attribute applies to widgets that become native later, so it is set before the class brings
// up its window. The user id is stored before the class is entered, so that the program knows
// which student is its own. A check that fails here makes Qt Test skip the cases.
void TestBridgeController::initTestCase()
{
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QVERIFY(m_class.start());
    LuStudentSettings::setUserId(ClassFixture::studentId);
    QVERIFY(m_class.enterClass());
}

// These objects live for the whole process and are taken down by hand. The threads are released
// last, so none of the objects above is destroyed after its threads have gone.
void TestBridgeController::cleanupTestCase()
{
    LuStudentLiveController::destroyInstance();
    LuStudentWebSocktController::destroyInstance();
    LuMainWindow::deleteInstance();
    AgoraObject::destroyInstance();
    ThreadManager::releaseThreads();
}

// Runs before every case and every data row. The cases compare absolute numbers, such as exactly
// one 6001 frame, which hold only if the records start empty.
void TestBridgeController::init()
{
    m_class.courseware().clearReports();
    m_class.classroom().clearRecords();
    m_class.http().clearRequests();
}

// Timers are stopped before the animations, as a timer still running could start a new one. The
// wait for 0 running awards keeps a flight of this case from being counted by the next, and it
// takes place after a failed case too.
void TestBridgeController::cleanup()
{
    LuWebChannelBridgeController::instance()->stopClassTimers();
    overlay()->stopAllAnimations();
    QTRY_COMPARE_WITH_TIMEOUT(overlay()->runningAwardCount(), 0, 5000);
}

// The page gives its coordinates relative to the view, while the overlay's geometry is in window
// coordinates. With the view at (0, 60) in the window, the page's point (200, 150) is (200, 210)
// there.
QRect TestBridgeController::viewInWindow() const
{
    LuWebEngineView* view = m_class.view();
    return QRect(view->mapTo(LuMainWindow::instance(), QPoint(0, 0)), view->size());
}

void TestBridgeController::volumeMonitorReportsEachInterval()
{
    m_class.post(message(QStringLiteral("monitorVolume"),
        { { QStringLiteral("interval"), 0.5 }, { QStringLiteral("count"), 4 }, { QStringLiteral("centerX"), 200 },
            { QStringLiteral("centerY"), 150 }, { QStringLiteral("prepare"), 0 } }));
    // The ring at the point, the bars a width / 11 to its right.
    QTRY_VERIFY(overlay()->microphoneAnimation() && overlay()->microphoneAnimation()->isVisible());
    // The side is computed with integer division in this order: a view 1300 wide gives 1300 / 16 =
    // 81, 81 / 2 = 40 and a side of 120, whereas 3 * 1300 / 32 would give 121. The ring's centre
    // lies on the posted point, so half the side is taken off both ways.
    const QRect view = viewInWindow();
    const QPoint centre = view.topLeft() + QPoint(200, 150);
    const int side = 3 * (view.width() / 16 / 2);
    QCOMPARE(
        overlay()->microphoneAnimation()->geometry(), QRect(centre - QPoint(side / 2, side / 2), QSize(side, side)));
    QCOMPARE(overlay()->volumeAnimation()->x(), centre.x() + view.width() / 11);

    QList<lutest::CoursewareRoutes::Report> reports;
    // The assignment inside the condition fetches the list anew at each poll, so the loop below
    // reads the same list that was found to hold four reports.
    QTRY_VERIFY_WITH_TIMEOUT(
        (reports = m_class.courseware().reportsOf(QStringLiteral("volumeFeedback"))).size() == 4, 6000);
    for (int i = 0; i < 4; ++i) {
        const QJsonObject report = QJsonDocument::fromJson(reports.at(i).data.toUtf8()).object();
        QCOMPARE(report.value(QStringLiteral("index")).toInt(), i + 1);
        QVERIFY(report.contains(QStringLiteral("volume")));
    }
    // One report per interval, not a burst: the four span three intervals. A single late tick
    // (a busy machine) shortens the gap after it, so single gaps say little; the span holds.
    const double span = reports.last().atMs - reports.first().atMs;
    // Four reports at 0.5 s span 1.5 s by plan. The limit of 1 s leaves half a second for a first
    // report that comes late.
    QVERIFY2(span > 1000, qPrintable(QString::number(span)));
    // The tick after the last stops the monitor.
    QTest::qWait(1200);
    // The wait is longer than two intervals, so a fifth report would have arrived by now.
    QCOMPARE(m_class.courseware().reportsOf(QStringLiteral("volumeFeedback")).size(), 4);
}

// With a prepare time the count-down runs first and the ring appears only at its end. The clock
// starts when the running animation is first noticed, a little after its real start, so 2.7 s are
// demanded of the 3 s.
void TestBridgeController::volumeMonitorCountsDownFirst()
{
    QElapsedTimer clock;
    m_class.post(message(QStringLiteral("monitorVolume"),
        { { QStringLiteral("interval"), 1 }, { QStringLiteral("count"), 1 }, { QStringLiteral("prepare"), 3 },
            { QStringLiteral("prompt"), QStringLiteral("大声说") } }));
    QTRY_VERIFY(overlay()->countDownAnimation() && overlay()->countDownAnimation()->isRunning());
    clock.start();
    // The animation object may be left from an earlier case, so a missing ring and a hidden one
    // both count as not shown.
    QVERIFY(!overlay()->microphoneAnimation() || !overlay()->microphoneAnimation()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(overlay()->microphoneAnimation() && overlay()->microphoneAnimation()->isVisible(), 5000);
    QVERIFY2(clock.elapsed() > 2700, qPrintable(QString::number(clock.elapsed())));
    // The count-down ends with its prompt.
    QTRY_VERIFY(overlay()->countDownLabel()->isVisible());
    // The prompt is shown as a picture, so the label is checked for a pixmap and not for a text.
    QCOMPARE(overlay()->countDownLabel()->pixmap(Qt::ReturnByValue).isNull(), false);
}

void TestBridgeController::countOverOnlyWhenAsked_data()
{
    QTest::addColumn<int>("needCountOver");
    QTest::newRow("asked") << 1;
    QTest::newRow("not asked") << 0;
}

// The start value is handed back to the page unchanged and does not set the length: with 7 the
// report is still expected within 6 s, though not before 2.5 s. Without the request for a report,
// the case waits 4 s and must find none.
void TestBridgeController::countOverOnlyWhenAsked()
{
    QFETCH(int, needCountOver);
    m_class.post(message(QStringLiteral("countDown"),
        { { QStringLiteral("start"), 7 }, { QStringLiteral("needCountOver"), needCountOver } }));
    QTRY_VERIFY(overlay()->countDownAnimation() && overlay()->countDownAnimation()->isRunning());
    QElapsedTimer clock;
    clock.start();
    if (needCountOver) {
        QCOMPARE(m_class.waitForReports(QStringLiteral("countOver"), 1, 6000),
            QStringList { QStringLiteral("{\"start\":7}") });
        QVERIFY(clock.elapsed() > 2500);
    } else {
        QTest::qWait(4000);
        QVERIFY(m_class.courseware().reportsOf(QStringLiteral("countOver")).isEmpty());
    }
}

// An empty title means no effect before the diamonds, a count of 0 means no diamonds after the
// effect. The last column picks the user and also the way in: the student's own award is posted by
// the page, the classmate's is a direct call on the controller.
void TestBridgeController::awards_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("own");
    QTest::newRow("no diamonds, only the effect") << 0 << QStringLiteral("Good job") << true;
    QTest::newRow("two for the student") << 2 << QString() << true;
    QTest::newRow("one for a classmate with nice try") << 1 << QStringLiteral("Nice try") << false;
}

// Follows one award through its stages: the effect, the flight of the diamonds, the new count in
// the store and on the video widget, and the frame and request that go out for the student's own
// award only.
void TestBridgeController::awards()
{
    QFETCH(int, count);
    QFETCH(QString, title);
    QFETCH(bool, own);
    const int user = own ? ClassFixture::studentId : ClassFixture::lilyId;
    // Read per row, since the rows run in one class and each adds to the counts left by those
    // before.
    const int before = awardOf(user);
    QElapsedTimer clock;
    clock.start();
    if (own) {
        m_class.post(message(
            QStringLiteral("award"), { { QStringLiteral("awardCount"), count }, { QStringLiteral("title"), title } }));
        // The message crosses the web channel asynchronously, so the clock is restarted after this
        // wait. Either sign is accepted, because a row may bring an effect or diamonds alone.
        QTRY_VERIFY(overlay()->goodJobAnimation() || overlay()->runningAwardCount() > 0);
        clock.restart();
    } else {
        LuWebChannelBridgeController::instance()->award(count, title, user, false, 0);
    }
    const bool effect = !title.isEmpty();
    if (effect) {
        LuPngsAnimation* burst
            = title == QLatin1String("Good job") ? overlay()->goodJobAnimation() : overlay()->niceTryAnimation();
        QVERIFY(burst && burst->isRunning());
    }
    // Diamonds would start 2 s after the effect. After 2.5 s their absence means that a count of 0
    // launches none, and neither the service nor the store has heard of an award.
    if (count == 0) {
        QTest::qWait(2500);
        QCOMPARE(overlay()->runningAwardCount(), 0);
        QVERIFY(m_class.http().requestsTo(QStringLiteral("/qm-client/stu-lesson-detail/award")).isEmpty());
        QCOMPARE(awardOf(user), before);
        return;
    }
    // The student's own award is reported to the service at once; a classmate's is not.
    if (own)
        QTRY_COMPARE(awardRequests(m_class.http(), count), 1);
    // The diamonds fly at once, or after the effect's 2 s; the count follows 2 s after them.
    if (effect) {
        // Still inside the 2 s of the effect, so nothing may fly yet.
        QTest::qWait(1500);
        QCOMPARE(overlay()->runningAwardCount(), 0);
    }
    // One award counts as one here, whatever its number of diamonds: the row with two diamonds
    // expects 1 as well.
    QTRY_COMPARE_WITH_TIMEOUT(overlay()->runningAwardCount(), 1, 2000);
    const qint64 flew = clock.elapsed();
    // The store still holds the old count at take-off and changes when the diamonds have landed.
    // The flight is noticed slightly late by polling, so only 1.5 s of the 2 s are demanded.
    QCOMPARE(awardOf(user), before);
    QTRY_COMPARE_WITH_TIMEOUT(awardOf(user), before + count, 4000);
    QVERIFY2(clock.elapsed() - flew > 1500, qPrintable(QString::number(clock.elapsed() - flew)));
    QTRY_COMPARE(LuStudentLiveController::instance()->studentVideoWidgetOf(user)->awardCount(), before + count);
    if (own) {
        QTRY_COMPARE(m_class.sentFrames(6001).size(), 1);
        QCOMPARE(m_class.sentFrames(6001).first().value(QStringLiteral("dstUserId")).toInt(), user);
        QCOMPARE(m_class.sentFrames(6001).first().value(QStringLiteral("count")).toInt(), count);
    } else {
        // That nothing was sent can be judged only after a pause in which a frame could have
        // arrived.
        QTest::qWait(300);
        QVERIFY(m_class.sentFrames(6001).isEmpty());
        QVERIFY(m_class.http().requestsTo(QStringLiteral("/qm-client/stu-lesson-detail/award")).isEmpty());
    }
}

// A third argument of 0 adds the second to the count. Any other value replaces the count and the
// second is ignored: after adding 3, the call with 3 and 7 leaves 7, not 3 more and not 10.
void TestBridgeController::awardCountsAddOrSet()
{
    LuWebChannelBridgeController* bridge = LuWebChannelBridgeController::instance();
    const int before = awardOf(ClassFixture::lilyId);
    bridge->updateAwardCount(ClassFixture::lilyId, 3, 0);
    QCOMPARE(awardOf(ClassFixture::lilyId), before + 3);
    bridge->updateAwardCount(ClassFixture::lilyId, 3, 7);
    QCOMPARE(awardOf(ClassFixture::lilyId), 7);
    QTRY_COMPARE(LuStudentLiveController::instance()->studentVideoWidgetOf(ClassFixture::lilyId)->awardCount(), 7);
    // The teacher is not in the list: nothing changes.
    const LuWebSocketLoginData data = LuStudentDataManager::instance()->webSocketLoginData();
    bridge->updateAwardCount(ClassFixture::teacherId, 5, 0);
    QCOMPARE(LuStudentDataManager::instance()->webSocketLoginData().students.size(), data.students.size());
    QCOMPARE(awardOf(ClassFixture::lilyId), 7);
}

void TestBridgeController::choiceAndRightChoice()
{
    m_class.post(message(QStringLiteral("choice"), { { QStringLiteral("select"), 3 } }));
    QTRY_COMPARE(m_class.sentFrames(2008).size(), 1);
    QCOMPARE(m_class.sentFrames(2008).first().value(QStringLiteral("select")).toInt(), 3);

    const int before = awardOf(ClassFixture::studentId);
    // The fraction in centerX is cut off, not rounded: 300.6 is expected as 300.
    m_class.post(message(QStringLiteral("choiceWin"),
        { { QStringLiteral("awardCount"), 2 }, { QStringLiteral("centerX"), 300.6 }, { QStringLiteral("top"), 250 } }));
    QTRY_VERIFY(overlay()->choiceWinAnimation() && overlay()->choiceWinAnimation()->isRunning());
    const QPoint q = viewInWindow().topLeft() + QPoint(300, 250);
    // The animation is 184 square and stands on the given point with the middle of its lower edge.
    // In view coordinates, (300, 250) puts its top left corner at (208, 66).
    QCOMPARE(overlay()->choiceWinAnimation()->geometry(), QRect(q.x() - 92, q.y() - 184, 184, 184));
    // 2 s later the award, reported and broadcast.
    QTRY_COMPARE_WITH_TIMEOUT(awardRequests(m_class.http(), 2), 1, 4000);
    QTRY_COMPARE_WITH_TIMEOUT(awardOf(ClassFixture::studentId), before + 2, 4000);
    QTRY_COMPARE(m_class.sentFrames(6001).size(), 1);
}

// The stage message is obeyed locally in any case, but its index goes to the classroom only from
// the client whose student comes first in the list. The order is changed in a copy and the
// original list is stored again at the end, as the later cases share the store.
void TestBridgeController::stageIndexComesFromTheLeftmostStudent()
{
    LuStudentDataManager* store = LuStudentDataManager::instance();
    const LuWebSocketLoginData original = store->webSocketLoginData();
    // Lily first and online: this client stays quiet.
    LuWebSocketLoginData data = original;
    std::swap(data.students[0], data.students[1]);
    store->setWebSocketLoginData(data, false);
    m_class.post(message(QStringLiteral("stage"),
        { { QStringLiteral("userId"), ClassFixture::lilyId }, { QStringLiteral("stageIndex"), 5 },
            { QStringLiteral("left"), 10 }, { QStringLiteral("top"), 10 }, { QStringLiteral("width"), 200 } }));
    QTRY_COMPARE(store->webSocketLoginData().stageIndex, 5);
    QTest::qWait(300);
    QVERIFY(m_class.sentFrames(6001).isEmpty());
    // Without "height" the student leaves the stage.
    LuStudentVideoWidget* lily = LuStudentLiveController::instance()->studentVideoWidgetOf(ClassFixture::lilyId);
    QVERIFY(!lily->isOnStage());
    store->setWebSocketLoginData(original, false);
}

// The numbers come from a script and may be any double. 1e15 does not fit a 32-bit int and 1e300
// no integer type at all, and C++ leaves such a conversion undefined, so they have to be limited
// before they are converted. The second column says whether the ring is visible soon after the
// message.
void TestBridgeController::numbersFromThePageAreBounded_data()
{
    QTest::addColumn<QJsonObject>("sent");
    QTest::addColumn<bool>("ringShown");
    QTest::newRow("no interval, no monitor") << message(
        QStringLiteral("monitorVolume"), { { QStringLiteral("interval"), -1 }, { QStringLiteral("count"), 3 } })
                                             << false;
    QTest::newRow("a huge count") << message(
        QStringLiteral("monitorVolume"), { { QStringLiteral("interval"), 0.1 }, { QStringLiteral("count"), 1e15 } })
                                  << true;
    QTest::newRow("a huge interval") << message(
        QStringLiteral("monitorVolume"), { { QStringLiteral("interval"), 1e300 }, { QStringLiteral("count"), 2 } })
                                     << true;
    // A prepare time puts the count-down before the ring, so no ring is expected within the half
    // second the case waits.
    QTest::newRow("a huge prepare") << message(QStringLiteral("monitorVolume"),
        { { QStringLiteral("interval"), 1 }, { QStringLiteral("count"), 2 },
            { QStringLiteral("prepare"), 2000000000 } })
                                    << false;
    QTest::newRow("no time") << message(QStringLiteral("evaluate"),
        { { QStringLiteral("word"), QStringLiteral("apple") }, { QStringLiteral("time"), 0 },
            { QStringLiteral("needResult"), true } })
                             << false;
    QTest::newRow("negative time") << message(QStringLiteral("evaluate"),
        { { QStringLiteral("word"), QStringLiteral("apple") }, { QStringLiteral("time"), -5 },
            { QStringLiteral("needResult"), true } })
                                   << false;
}

void TestBridgeController::numbersFromThePageAreBounded()
{
    QFETCH(QJsonObject, sent);
    QFETCH(bool, ringShown);
    m_class.post(sent);
    // The page's "posted" report shows that the message has been sent; the half second after it
    // leaves time for the program to act on it.
    QTRY_VERIFY(!m_class.courseware().reportsOf(QStringLiteral("posted")).isEmpty());
    QTest::qWait(500);
    LuMicrophoneAnimation* ring = overlay()->microphoneAnimation();
    QCOMPARE(ring && ring->isVisible(), ringShown);
    if (sent.value(QStringLiteral("msgTag")).toString() == QLatin1String("evaluate")) {
        // No time: the recording ends at once and the page hears a result.
        QCOMPARE(m_class.waitForReports(QStringLiteral("evaluateResult"), 1, 15000).size(), 1);
    }
    // A missing count reads as 0, so only the row with 1e15 comes in here. Its monitor reports
    // every 0.1 s, and the third report must carry index 3. Had fewer come, value(2) would give an
    // empty string and index 0, a failed comparison and not a crash.
    if (sent.value(QStringLiteral("count")).toDouble() > 1e6) {
        // The monitor runs with a bounded count and reports in order.
        const QStringList feedback = m_class.waitForReports(QStringLiteral("volumeFeedback"), 3, 5000);
        QCOMPARE(
            QJsonDocument::fromJson(feedback.value(2).toUtf8()).object().value(QStringLiteral("index")).toInt(), 3);
    }
}

// The return value says whether the text was an object with a tag, not whether anything was done:
// broken JSON, an array and an object without msgTag give false, an unknown tag gives true.
void TestBridgeController::malformedMessages()
{
    LuWebChannelBridgeController* bridge = LuWebChannelBridgeController::instance();
    // An ignored message is also an expected one: Qt Test fails the case if it does not appear.
    QTest::ignoreMessage(QtWarningMsg, "LuWebChannelBridgeController::translateMessageFromJsonStr  with json error!");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^jsonStr:")));
    QVERIFY(!bridge->translateMessageFromJsonStr(QStringLiteral("{not json")));
    QVERIFY(!bridge->translateMessageFromJsonStr(QStringLiteral("[1, 2]")));
    QVERIFY(!bridge->translateMessageFromJsonStr(QStringLiteral("{\"select\": 1}")));
    QVERIFY(bridge->translateMessageFromJsonStr(QStringLiteral("{\"msgTag\": \"unknown\"}")));
    // Members of the wrong type read as their defaults.
    QVERIFY(bridge->translateMessageFromJsonStr(QStringLiteral("{\"msgTag\": \"choice\", \"select\": \"two\"}")));
    QTRY_COMPARE(m_class.sentFrames(2008).size(), 1);
    QCOMPARE(m_class.sentFrames(2008).first().value(QStringLiteral("select")).toInt(), 0);
}

void TestBridgeController::pageMessagesLogAsOneLine()
{
    // A message of a megabyte, and one with line breaks, a token and a log entry of its own behind
    // it: each is logged on one line, masked and cut like the classroom's received texts.
    LuWebChannelBridgeController* bridge = LuWebChannelBridgeController::instance();
    const QString big
        = QStringLiteral("{\"msgTag\":\"bigOne\",\"pad\":\"%1\"}").arg(QString(1024 * 1024, QLatin1Char('p')));
    const QString forged = QStringLiteral("2030-01-01 00:00:00 Tue 8.18.pm forged entry");
    // The log already holds the output of earlier cases, so only its growth is measured.
    const qint64 before = readLogFiles("_debug.txt").size();
    QVERIFY(bridge->translateMessageFromJsonStr(big));
    QTest::ignoreMessage(QtWarningMsg, "LuWebChannelBridgeController::translateMessageFromJsonStr  with json error!");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^jsonStr:")));
    // The text behind the closing brace makes the whole invalid JSON, so the call returns false,
    // yet the text is still logged.
    QVERIFY(!bridge->translateMessageFromJsonStr(
        QStringLiteral("{\"msgTag\":\"lined\",\r\n\"accessToken\":\"tok-SECRET-7\"}\n") + forged));

    const QString log = readLogFiles("_debug.txt");
    // The limit has room for three cut texts and 1000 characters around them, far less than the
    // 1048576 characters of padding sent.
    QVERIFY(log.size() - before < 3 * LuWebChannelBridgeController::maxLoggedLength + 1000);
    QVERIFY(!log.contains(QStringLiteral("tok-SECRET-7")));
    int seen = 0;
    // Entries end with a carriage return and line feed. If a line break of the message were
    // written as it is, the forged text could stand at the start of a line and pass for an entry.
    for (const QString& line : log.split(QStringLiteral("\r\n"))) {
        QVERIFY2(!line.startsWith(forged), qPrintable(line));
        if (line.contains(QStringLiteral("{\"msgTag\":\"bigOne\""))) {
            ++seen;
            QVERIFY(line.size() < LuWebChannelBridgeController::maxLoggedLength + 200);
            QVERIFY(line.contains(QStringLiteral("...[+")));
        }
        if (line.contains(QStringLiteral("{\"msgTag\":\"lined\""))) {
            ++seen;
            // The line feed is logged as a backslash and an n, which keeps the forged text at the
            // end of the entry it came with.
            QVERIFY2(line.endsWith(QStringLiteral("\\n") + forged), qPrintable(line));
        }
    }
    QCOMPARE(seen, 2);
}

void TestBridgeController::effectsFollowAMovedWindow()
{
    LuMainWindow* window = LuMainWindow::instance();
    const QRect original = window->geometry();
    window->setGeometry(160, 90, 1600, 900);
    QTRY_COMPARE(window->geometry().topLeft(), QPoint(160, 90));
    // Until the window has really moved, window and global coordinates are the same and a mix-up
    // of the two would go unnoticed.
    QTRY_VERIFY(window->mapToGlobal(QPoint(0, 0)) != QPoint(0, 0));
    // The count-down stands in the middle of the courseware, in the window's own coordinates.
    LuWebChannelBridgeController::instance()->countDown(1, 0, QStringLiteral("请选择"));
    const QRect view = viewInWindow();
    const int height = view.height() / 3;
    // For a view of 1600 by 900 at the origin, the height is 300 and the width 300 * 149 / 192,
    // cut to 232. That puts the count-down at x = 800 - 116 = 684 and y = 300 - 40 = 260. One
    // pixel of tolerance covers rounding.
    const int width = int((view.height() / 3.0) * 149 / 192);
    const QRect rect = overlay()->countDownAnimation()->geometry();
    QVERIFY2(qAbs(rect.x() - (view.x() + view.width() / 2 - width / 2)) <= 1, qPrintable(QString::number(rect.x())));
    QVERIFY2(qAbs(rect.y() - (view.y() + height - 40)) <= 1, qPrintable(QString::number(rect.y())));
    window->setGeometry(original);
}

// The class with Q_OBJECT is declared in a source file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestBridgeController)
#include "tst_bridgecontroller.moc"
