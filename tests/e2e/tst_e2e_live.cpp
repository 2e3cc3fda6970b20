// A live class with the real program under X against the local service, the classroom socket, the
// channel hub with a teacher on video and audio, and the sample courseware: the student enters the
// class, sees and hears the teacher, the teacher turns the page, the page gives an award and puts the
// student on the stage, the teacher ends the class, and the count-down leads to the after-class area.
// The program is driven from outside only; what it did is read from the services, the page's
// reports, the screen and the speaker.
#include <QColor>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QtTest>

#include <memory>

#include "classroomroutes.h"
#include "classroomservice.h"
#include "coursewareroutes.h"
#include "localservice.h"
#include "programdriver.h"
#include "rtchub.h"
#include "rtcpeer.h"
#include "scheduleroutes.h"
#include "signinroutes.h"
#include "studentroutes.h"
#include "support/testaudio.h"
#include "updateroutes.h"

using lutest::ClassroomService;
using lutest::CoursewareRoutes;
using lutest::LocalService;
using lutest::RecordedRequest;
using lutest::ScheduleRoutes;
using lutest::SigninRoutes;

namespace {
const QString s_phone = QStringLiteral("13800138000");
const int s_teacherId = 9001;
const QColor s_teacherColour(224, 32, 32);
const double s_teacherTone = 700.0;
// The effects' sounds: good job (5) and diamonds (9).
const double s_goodJobTone = 1050.0;
const double s_diamondsTone = 1650.0;

// Points on a 1920 x 1080 screen; the page area starts below the 20-pixel title bar.
// The attend-class page: "进入教室" of the lesson about to start.
const QPoint s_enterButton(575 + 614 + 178, 20 + 530 + 355 + 58);
// The navigation bar at (320, 94), 255 wide: its buttons 147 high from y 310, one pixel apart.
const QRect s_attendButton(320, 20 + 94 + 310, 255, 147);
const QRect s_afterClassButton(320, 20 + 94 + 457 + 1, 255, 147);
// The live screen: its 1306 x 1020 column centred in the 1920 x 1060 page area at scale 1.0; the
// teacher tile at (892, 125), 408 x 507, in it.
const QRect s_teacherTile(307 + 892, 20 + 20 + 125, 408, 507);
// The title bar's back button: (8, 2, 53, 53) in the bar at (0, 27) of the live screen.
const QPoint s_liveBackButton(307 + 8 + 26, 20 + 20 + 27 + 2 + 26);

bool near(const QColor& a, const QColor& b, int tolerance = 40)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// The share of a rectangle's pixels that show the colour.
double shareOf(const QImage& screen, const QRect& rect, const QColor& colour)
{
    int hits = 0;
    int total = 0;
    for (int y = rect.top(); y <= rect.bottom(); y += 4) {
        for (int x = rect.left(); x <= rect.right(); x += 4) {
            ++total;
            if (near(screen.pixelColor(x, y), colour))
                ++hits;
        }
    }
    return total ? double(hits) / total : 0;
}

QColor meanColour(const QImage& screen, const QRect& rect)
{
    qint64 r = 0;
    qint64 g = 0;
    qint64 b = 0;
    qint64 n = 0;
    for (int y = rect.top(); y <= rect.bottom(); y += 2) {
        for (int x = rect.left(); x <= rect.right(); x += 2) {
            const QColor c = screen.pixelColor(x, y);
            r += c.red();
            g += c.green();
            b += c.blue();
            ++n;
        }
    }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

QJsonObject jsonOf(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}
} // namespace

class TestEndToEndLive : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void liveClassRoad();

private:
    void signIn();
    QStringList reports(const QString& kind) const;
    QList<RecordedRequest> requestsTo(const QString& path) const { return m_service->requestsTo(path); }

    std::unique_ptr<LocalService> m_service;
    std::unique_ptr<lutest::ScheduleRoutes> m_schedule;
    std::unique_ptr<SigninRoutes> m_signins;
    std::unique_ptr<lutest::UpdateRoutes> m_updates;
    std::unique_ptr<CoursewareRoutes> m_courseware;
    std::unique_ptr<ClassroomService> m_classroom;
    std::unique_ptr<lutest::RtcHub> m_hub;
    std::unique_ptr<lutest::RtcPeer> m_teacher;
    std::unique_ptr<ProgramDriver> m_driver;
};

void TestEndToEndLive::initTestCase()
{
    for (const char* tool : { "xdotool", "import" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP("xdotool and ImageMagick are needed");
    }
    if (!LuTestAudio::available())
        QSKIP("no test sound server");
    QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
}

void TestEndToEndLive::cleanup()
{
    if (QTest::currentTestFailed() && m_driver)
        m_driver->reportFailure();
    m_driver.reset();
    if (m_teacher)
        m_teacher->stop();
    m_teacher.reset();
    if (m_classroom)
        m_classroom->stop();
    if (m_hub)
        m_hub->stop();
    if (m_service)
        m_service->stop();
}

QStringList TestEndToEndLive::reports(const QString& kind) const
{
    QStringList data;
    for (const CoursewareRoutes::Report& report : m_courseware->reportsOf(kind))
        data.append(report.data);
    return data;
}

void TestEndToEndLive::signIn()
{
    QVERIFY(m_driver->start());
    QVERIFY(m_driver->waitForWindow(ProgramDriver::s_mainWindowSize, 30000));
    QVERIFY(ProgramDriver::pointAt(QPoint(200, 600)));
    QVERIFY(ProgramDriver::type(s_phone));
    QVERIFY(ProgramDriver::key(QStringLiteral("Return")));
    QVERIFY(ProgramDriver::type(QString::fromLatin1(SigninRoutes::s_sampleCode)));
    QVERIFY(ProgramDriver::key(QStringLiteral("Return")));
    QVERIFY(m_driver->waitUntil(
        [this] { return !requestsTo(QStringLiteral("/qm-client/class-sch/listByStuId")).isEmpty(); }, 20000));
}

void TestEndToEndLive::liveClassRoad()
{
    ProgramDriver::resetProfile();
    m_service = std::make_unique<LocalService>();
    lutest::StudentRoutes::install(*m_service);
    m_schedule = std::make_unique<ScheduleRoutes>(*m_service, ScheduleRoutes::defaultMediaDir());
    m_signins = std::make_unique<SigninRoutes>(*m_service);
    m_updates = std::make_unique<lutest::UpdateRoutes>(*m_service);
    m_courseware = std::make_unique<CoursewareRoutes>(*m_service);
    m_classroom = std::make_unique<ClassroomService>();
    QVERIFY(m_classroom->start());
    QVERIFY(m_service->start());
    // The companion documents are named below the service's address, known once it listens.
    ScheduleRoutes* schedule = m_schedule.get();
    lutest::ClassroomRoutes::install(
        *m_service, *m_classroom, [schedule] { return schedule->schedule(QDateTime::currentDateTime()); });
    m_hub = std::make_unique<lutest::RtcHub>();
    QVERIFY(m_hub->start());

    // The teacher waits in the channel of the lesson about to start: red pictures and a 700 Hz tone.
    lutest::RtcPeer::Options teacher;
    teacher.hub = QUrl(m_hub->url());
    teacher.channel = QStringLiteral("lu-class-%1").arg(ScheduleRoutes::s_soonLessonId);
    teacher.uid = s_teacherId;
    teacher.colour = s_teacherColour;
    teacher.toneHz = s_teacherTone;
    m_teacher = std::make_unique<lutest::RtcPeer>(teacher);
    QSignalSpy teacherJoined(m_teacher.get(), &lutest::RtcPeer::joined);
    m_teacher->start();
    QVERIFY(teacherJoined.wait(10000));

    m_driver = std::make_unique<ProgramDriver>();
    m_driver->setServerApi(m_service->baseUrl());
    {
        QSettings settings(m_driver->workingFolder() + QStringLiteral("/LuServer.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("ReleaseServerInfo/serverWebSocket"), m_classroom->url());
        settings.setValue(QStringLiteral("ReleaseServerInfo/serverRtc"), m_hub->url());
    }
    m_driver->setEnvironment(QStringLiteral("LU_RTC_TEST_CAMERA"), QStringLiteral("1"));

    signIn();
    if (QTest::currentTestFailed())
        return;
    // The navigation bar as the attend-class page shows it: its first button selected.
    const QImage frame = ProgramDriver::screenshot(QStringLiteral("live-road-frame"));
    QVERIFY(!frame.isNull());
    const QColor attendBefore = meanColour(frame, s_attendButton);
    const QColor afterClassBefore = meanColour(frame, s_afterClassButton);

    // Entry: the classroom login, the courseware page of the companion document with its bridge.
    LuMonitorRecorder speaker;
    QVERIFY(speaker.start());
    QVERIFY(ProgramDriver::click(s_enterButton));
    QVERIFY(m_driver->waitUntil([this] { return !m_classroom->framesWithTag(101).isEmpty(); }, 20000));
    QVERIFY(m_driver->waitUntil([this] { return reports(QStringLiteral("channel")).contains("ready"); }, 30000));
    QVERIFY(m_driver->waitUntil([this] { return !reports(QStringLiteral("passInformation")).isEmpty(); }, 10000));
    const QJsonObject information = jsonOf(reports(QStringLiteral("passInformation")).constFirst());
    QVERIFY2(!information.isEmpty(), qPrintable(reports(QStringLiteral("passInformation")).constFirst()));
    QVERIFY(reports(QStringLiteral("clientData")).contains(QStringLiteral("token")));

    // The teacher is seen on the teacher tile and heard on the speaker.
    QVERIFY(m_driver->waitUntil(
        [] {
            const QImage screen = ProgramDriver::screenshot(QStringLiteral("live-road-teacher"));
            return !screen.isNull() && shareOf(screen, s_teacherTile, s_teacherColour) > 0.3;
        },
        20000));
    QVERIFY(speaker.waitForTone(s_teacherTone, 10000));
    QVERIFY(m_hub->members(teacher.channel).contains(quint32(lutest::StudentRoutes::s_sampleStudentId)));

    // The teacher turns the page.
    m_classroom->push(QStringLiteral("{\"msgTag\":2007,\"pageIndex\":2,\"pageStep\":1}"));
    QVERIFY(m_driver->waitUntil([this] { return !reports(QStringLiteral("pageTo")).isEmpty(); }, 10000));
    const QJsonObject turn = jsonOf(reports(QStringLiteral("pageTo")).constFirst());
    QCOMPARE(turn.value(QStringLiteral("pageIndex")).toInt(), 2);
    QCOMPARE(turn.value(QStringLiteral("pageStep")).toInt(), 1);
    // After the page has answered, it hears the room again.
    QVERIFY(m_driver->waitUntil([this] { return reports(QStringLiteral("passInformation")).size() >= 2; }, 10000));

    // The page gives the student a diamond with "Good job": the effect heard, the award reported to
    // the service, the diamonds heard two seconds later, the award broadcast after four.
    m_courseware->queueCommand(QJsonObject { { QStringLiteral("click"), QStringLiteral("award") } });
    QVERIFY(speaker.waitForTone(s_goodJobTone, 10000));
    QVERIFY(m_driver->waitUntil(
        [this] { return !requestsTo(QStringLiteral("/qm-client/stu-lesson-detail/award")).isEmpty(); }, 10000));
    QVERIFY(speaker.waitForTone(s_diamondsTone, 10000));
    QVERIFY(m_driver->waitUntil(
        [this] {
            for (const lutest::ClassroomFrame& frame : m_classroom->framesWithTag(6001)) {
                const QJsonObject award = frame.json();
                if (award.value(QStringLiteral("dstUserId")).toInt() == lutest::StudentRoutes::s_sampleStudentId
                    && award.value(QStringLiteral("count")).toInt() == 1)
                    return true;
            }
            return false;
        },
        10000));
    ProgramDriver::screenshot(QStringLiteral("live-road-award"));

    // The page puts the student on the stage: this client, the leftmost online student, reports the
    // stage index.
    m_courseware->queueCommand(QJsonObject { { QStringLiteral("click"), QStringLiteral("stageOn") } });
    QVERIFY(m_driver->waitUntil(
        [this] {
            for (const lutest::ClassroomFrame& frame : m_classroom->framesWithTag(6001)) {
                if (frame.json().value(QStringLiteral("stageIndex")).toInt() == 1)
                    return true;
            }
            return false;
        },
        10000));
    QVERIFY(m_driver->waitUntil(
        [] { return ProgramDriver::debugLog().contains(QStringLiteral("用户上台中，允许点击")); }, 5000));
    ProgramDriver::screenshot(QStringLiteral("live-road-stage"));

    // The student asks to leave by the back button, and while the question is open the teacher ends
    // the class: the question goes, and the class is left once.
    QVERIFY(ProgramDriver::click(s_liveBackButton));
    QVERIFY(m_driver->waitForWindow(ProgramDriver::s_messageBoxSize, 10000));
    ProgramDriver::screenshot(QStringLiteral("live-road-exit-question"));

    // The teacher ends the class: the logout, the end request, the count-down question, and with no
    // answer the after-class area five seconds later.
    QElapsedTimer countdown;
    countdown.start();
    m_classroom->push(QStringLiteral("{\"msgTag\":2009}"));
    QVERIFY(m_driver->waitUntil([this] { return !m_classroom->framesWithTag(102).isEmpty(); }, 10000));
    QVERIFY(m_driver->waitUntil(
        [this] { return !requestsTo(QStringLiteral("/qm-client/stu-lesson-detail/end")).isEmpty(); }, 10000));
    QVERIFY(m_driver->waitForWindow(ProgramDriver::s_messageBoxSize, 10000));
    ProgramDriver::screenshot(QStringLiteral("live-road-countdown"));
    QVERIFY(m_driver->waitForNoWindow(ProgramDriver::s_messageBoxSize, 15000));
    // The question confirms itself five seconds after it opened, which was after the end message.
    QVERIFY2(countdown.elapsed() >= 5000, qPrintable(QString::number(countdown.elapsed())));
    QVERIFY(m_driver->waitUntil(
        [&] {
            const QImage screen = ProgramDriver::screenshot(QStringLiteral("live-road-after-class"));
            // The selection moved from the first button to the second.
            return !screen.isNull() && !near(meanColour(screen, s_afterClassButton), afterClassBefore, 4)
                && !near(meanColour(screen, s_attendButton), attendBefore, 4);
        },
        10000));
    // The channel and the courseware are left: the page is gone, the student is out of the channel.
    QVERIFY(m_driver->waitUntil(
        [&] { return !m_hub->members(teacher.channel).contains(quint32(lutest::StudentRoutes::s_sampleStudentId)); },
        10000));
    QCOMPARE(requestsTo(QStringLiteral("/qm-client/stu-lesson-detail/end")).size(), 1);
    // One logout and one report of the exit, for both the question and the end.
    const auto exitReports = [this] {
        int count = 0;
        for (const RecordedRequest& request : requestsTo(QStringLiteral("/qm-client/opt-detail"))) {
            if (QJsonDocument::fromJson(request.body).object().value(QStringLiteral("optType")).toInt() == 4)
                ++count;
        }
        return count;
    };
    QVERIFY(m_driver->waitUntil([&] { return exitReports() >= 1; }, 10000));
    QVERIFY(m_driver->waitForNoWindow(ProgramDriver::s_messageBoxSize, 2000));
    QCOMPARE(m_classroom->framesWithTag(102).size(), 1);
    QCOMPARE(exitReports(), 1);
    m_driver->kill();

    // The courseware was handed the token: nothing the program wrote holds it, or the number, in the
    // clear, and all of it is the user's alone.
    QCOMPARE(ProgramDriver::filesHolding(LocalService::sampleToken().toUtf8()), QStringList());
    QCOMPARE(ProgramDriver::filesHolding(s_phone.toUtf8()), QStringList());
    QCOMPARE(ProgramDriver::openToOthers(), QStringList());
}

QTEST_MAIN(TestEndToEndLive)
#include "tst_e2e_live.moc"
