// The lesson-notice area of the real program under X against a slow local service, driven from
// outside (clicks through xdotool): while its answers are on the way the program takes the student's
// clicks and its GUI thread rests; once they are in, the wait overlay goes.
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QtTest>

#include <memory>
#include <optional>

#include <unistd.h>

#include "localservice.h"
#include "pace.h"
#include "programdriver.h"
#include "scheduleroutes.h"
#include "signinroutes.h"
#include "studentroutes.h"
#include "updateroutes.h"

using lutest::LocalService;
using lutest::Pace;
using lutest::Script;
using lutest::SigninRoutes;

namespace {

const QString s_phone = QStringLiteral("13800138000");
const QString s_coursesPath = QStringLiteral("/qm-client/course-info");
const QString s_lessonsPath = QStringLiteral("/qm-client/course-detail/%1").arg(lutest::ScheduleRoutes::s_courseId);

// Points on a 1920 x 1080 screen at scale 1.0; the page area starts below the 20-pixel title bar.
// The navigation bar stands at (320, 94); its third button "预 告" at y 606, 255 x 147.
const QPoint s_noticeButton(320 + 127, 20 + 94 + 606 + 73);
// The title bar's quit button: its last 20 x 20 pixels, from the main window's top left.
const QPoint s_quitButton(1920 - 10, 10);
// Message box: "否" (47, 240), 244 x 99, of a question.
const QPoint s_questionNo(47 + 122, 240 + 49);

// CPU time of the program's GUI thread (the thread whose id is the process id) in clock ticks; -1 when
// unreadable.
qint64 guiThreadTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command's closing parenthesis: state is field 3, utime 14 and stime 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return fields.at(11).toLongLong() + fields.at(12).toLongLong();
}

} // namespace

class TestEndToEndNotice : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void slowAnswersLeaveTheProgramResponsive_data();
    void slowAnswersLeaveTheProgramResponsive();

private:
    std::unique_ptr<LocalService> m_service;
    std::unique_ptr<lutest::ScheduleRoutes> m_schedule;
    std::unique_ptr<SigninRoutes> m_signins;
    std::unique_ptr<lutest::UpdateRoutes> m_updates;
    std::unique_ptr<ProgramDriver> m_driver;
};

void TestEndToEndNotice::initTestCase()
{
    for (const char* tool : { "xdotool", "import" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP("xdotool and ImageMagick are needed");
    }
    QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
}

void TestEndToEndNotice::init()
{
    ProgramDriver::resetProfile();
    m_service = std::make_unique<LocalService>();
    lutest::StudentRoutes::install(*m_service);
    // No preview is played here: no media folder.
    m_schedule = std::make_unique<lutest::ScheduleRoutes>(*m_service, QString());
    m_signins = std::make_unique<SigninRoutes>(*m_service);
    m_updates = std::make_unique<lutest::UpdateRoutes>(*m_service);
    QVERIFY(m_service->start());
    m_driver = std::make_unique<ProgramDriver>();
    m_driver->setServerApi(m_service->baseUrl());
}

void TestEndToEndNotice::cleanup()
{
    if (QTest::currentTestFailed() && m_driver)
        m_driver->reportFailure();
    m_driver.reset();
    if (m_service)
        m_service->stop();
    m_updates.reset();
    m_signins.reset();
    m_schedule.reset();
    m_service.reset();
}

void TestEndToEndNotice::slowAnswersLeaveTheProgramResponsive_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("firstByteDelayMs");
    // The answer's headers come, then nothing: the program waits within its time-out.
    QTest::addColumn<bool>("stalls");
    QTest::newRow("course list after 1 s") << s_coursesPath << 1000 << false;
    QTest::newRow("course list after 3 s") << s_coursesPath << 3000 << false;
    QTest::newRow("course list never whole") << s_coursesPath << 0 << true;
    QTest::newRow("lessons after 1.5 s") << s_lessonsPath << 1500 << false;
}

void TestEndToEndNotice::slowAnswersLeaveTheProgramResponsive()
{
    QFETCH(QString, path);
    QFETCH(int, firstByteDelayMs);
    QFETCH(bool, stalls);

    QVERIFY(m_driver->start());
    const std::optional<MappedWindow> window = m_driver->waitForWindow(ProgramDriver::s_mainWindowSize, 30000);
    QVERIFY(window);
    QVERIFY(ProgramDriver::typeSignIn(s_phone, QString::fromLatin1(SigninRoutes::s_sampleCode)));
    // The sign-in loads the schedule under the wait overlay; the frame takes clicks once it is in.
    QVERIFY(m_driver->waitForSchedule(1));

    Script slow;
    Pace pace;
    pace.firstByteDelayMs = firstByteDelayMs;
    pace.stallAfterBytes = stalls ? 0 : -1;
    slow.pace = pace;
    m_service->script(path, slow);
    m_service->clearRequests();
    QVERIFY(ProgramDriver::click(s_noticeButton));
    // The slow answer is under way once its request is in.
    QVERIFY(m_driver->waitUntil([&] { return !m_service->requestsTo(path).isEmpty(); }, 10000));
    QElapsedTimer waiting;
    waiting.start();

    // Waiting for the answer costs the GUI thread next to nothing: the overlay's spinner, no layout
    // going round in circles.
    const qint64 pid = m_driver->process().processId();
    const qint64 ticksBefore = guiThreadTicks(pid);
    QVERIFY(ticksBefore >= 0);
    QTest::qWait(700);
    const qint64 ticks = guiThreadTicks(pid) - ticksBefore;
    const double busy = double(ticks) / double(sysconf(_SC_CLK_TCK)) / (double(waiting.elapsed()) / 1000.0);
    ProgramDriver::screenshot(QStringLiteral("notice-waiting"));
    QVERIFY2(busy < 0.3, qPrintable(QStringLiteral("GUI thread busy %1 % while waiting").arg(busy * 100, 0, 'f', 0)));

    // A click on the title bar's quit button is taken at once: the program asks, "否" stays.
    QElapsedTimer asked;
    asked.start();
    QVERIFY(ProgramDriver::click(window->geometry.topLeft() + s_quitButton));
    const std::optional<MappedWindow> question = m_driver->waitForWindow(ProgramDriver::s_messageBoxSize, 3000);
    QVERIFY2(question, qPrintable(QStringLiteral("no question %1 ms after the click").arg(asked.elapsed())));
    const qint64 answeredIn = asked.elapsed();
    QVERIFY(ProgramDriver::click(question->geometry.topLeft() + s_questionNo));
    QVERIFY(m_driver->waitForNoWindow(ProgramDriver::s_messageBoxSize, 3000));
    qInfo().noquote() << QStringLiteral(
        "GUI thread %1 % busy while waiting; the quit question came %2 ms after the click")
                             .arg(busy * 100, 0, 'f', 0)
                             .arg(answeredIn);

    if (stalls)
        return;
    // The answer in, the overlay goes and the list is there.
    QVERIFY(m_driver->waitForNoWindow(ProgramDriver::s_waitOverlaySize, firstByteDelayMs + 5000));
    QCOMPARE(m_service->requestsTo(s_lessonsPath).size(), 1);
    ProgramDriver::screenshot(QStringLiteral("notice-answered"));
}

QTEST_GUILESS_MAIN(TestEndToEndNotice)
#include "tst_e2e_notice.moc"
