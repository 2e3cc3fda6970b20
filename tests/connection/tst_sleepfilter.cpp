// The sleep filter over the sleep source: logind's PrepareForSleep and its delay inhibitor on a
// private system bus (a dbus-daemon of the test's own, with a stand-in of logind on it), in a real
// class against the local classroom service.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include "app/lumainwindow.h"
#include "app/lustudentcentralwidget.h"
#include "live/lustudentlivecontroller.h"
#include "connection/lustudentwebsocktcontroller.h"
#include "classroomroutes.h"
#include "classroomsetup.h"
#include "classroomservice.h"
#include "core/lupathmanager.h"
#include "core/luserversettings.h"
#include "core/lustudentsettings.h"
#include "core/threadmanager.h"
#include "localservice.h"
#include "model/lumetatypes.h"
#include "model/lustudentdatamanager.h"
#include "platform/system/lusleepsource.h"
#include "platform/system/lusystemcalllog.h"
#include "studentroutes.h"
#include "support/messageboxdriver.h"
#include "support/messageboxrecorder.h"
#include "widgets/lumessagebox.h"
#include "widgets/lupagewaitwidget.h"

using lutest::ClassroomService;
using lutest::LocalService;

namespace {
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");
constexpr int kStudentId = 1234;
constexpr int kLessonId = 3001;

// A bus on which anyone may own any name and send anything.
const char* const kBusConfig = "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                               "<busconfig>\n"
                               "  <type>system</type>\n"
                               "  <listen>unix:dir=%1</listen>\n"
                               "  <auth>EXTERNAL</auth>\n"
                               "  <policy context=\"default\">\n"
                               "    <allow user=\"*\"/>\n"
                               "    <allow own=\"*\"/>\n"
                               "    <allow send_type=\"method_call\"/>\n"
                               "    <allow send_type=\"signal\"/>\n"
                               "    <allow send_type=\"method_return\"/>\n"
                               "    <allow send_type=\"error\"/>\n"
                               "    <allow receive_type=\"method_call\"/>\n"
                               "    <allow receive_type=\"signal\"/>\n"
                               "    <allow receive_type=\"method_return\"/>\n"
                               "    <allow receive_type=\"error\"/>\n"
                               "  </policy>\n"
                               "</busconfig>\n";
} // namespace

// What the program asks of logind: the delay inhibitor. Each one handed out is the write end of a
// pipe whose read end the test keeps, so it sees when the program lets it go.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    ~FakeLogind() override
    {
        // Read ends are only ever added during the run, so each one is closed exactly once, here.
        for (int fd : readEnds)
            ::close(fd);
    }

    // True while the program holds the last inhibitor handed out.
    bool held() const
    {
        if (readEnds.isEmpty())
            return false;
        // Nothing is ever written to the pipe. While a write end is open, poll() with a timeout of
        // 0 finds no event and returns 0; once the last write end is closed it reports a hang-up
        // and returns 1, which reads as "not held".
        pollfd watch { readEnds.constLast(), POLLIN, 0 };
        return ::poll(&watch, 1, 0) == 0;
    }

    // Collected over the whole run and not cleared by init(). The tests therefore depend on their
    // order: no request before the first class, exactly one during it.
    QList<QStringList> requests;
    QList<int> readEnds;

public slots:
    // Exported to the bus as a slot, so the method name and the four string parameters are the
    // D-Bus signature the caller has to match.
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode)
    {
        requests.append({ what, who, why, mode });
        int ends[2];
        // O_CLOEXEC keeps both ends out of child processes, where an inherited write end would
        // make the inhibitor look held.
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return QDBusUnixFileDescriptor();
        readEnds.append(ends[0]);
        // QDBusUnixFileDescriptor duplicates the descriptor it is given, so the original write end
        // is closed right after. If it stayed open, held() would remain true even after the
        // program had let its copy go.
        QDBusUnixFileDescriptor handed(ends[1]);
        ::close(ends[1]);
        return handed;
    }
};

class TestSleepFilter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void listensOnTheSystemBus();
    void sleepOutsideClassDoesNothing();
    void sleepInClassQuitsAndAsksOnResume();
    void resumeAnsweredYesSignsInAgain();

private:
    void prepareForSleep(bool start);
    bool enter();

    QProcess m_bus;
    // Holds the daemon's configuration and also its socket, because the path is put into the
    // listen address.
    QTemporaryDir m_busDir;
    FakeLogind m_logind;
    LocalService m_http;
    ClassroomService m_classroom;
    LuMainWindow* m_window = nullptr;
    LuStudentCentralWidget* m_central = nullptr;
};

void TestSleepFilter::initTestCase()
{
    registerLuMetaTypes();
    QFile config(m_busDir.filePath(QStringLiteral("bus.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QString::fromLatin1(kBusConfig).arg(m_busDir.path()).toUtf8());
    // Closing flushes the text to disk before the daemon is started to read it.
    config.close();
    // With --print-address the daemon writes its address to standard output, where the test picks
    // it up. --nofork keeps it as the direct child of m_bus, so terminate() in cleanupTestCase()
    // reaches it.
    m_bus.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--print-address"),
            QStringLiteral("--nofork"), QStringLiteral("--nopidfile") });
    QVERIFY2(m_bus.waitForStarted(5000), "dbus-daemon is missing: run scripts/setup.sh");
    // The address is usable only once the whole line has arrived.
    QTRY_VERIFY(m_bus.canReadLine());
    const QByteArray address = m_bus.readLine().trimmed();
    QVERIFY(!address.isEmpty());
    // Read by QtDBus when the system bus is first used.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);

    QDBusConnection logind = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("fake-logind"));
    QVERIFY(logind.isConnected());
    QVERIFY(logind.registerService(kLogindService));
    QVERIFY(logind.registerObject(kLogindPath, &m_logind, QDBusConnection::ExportAllSlots));

    lutest::StudentRoutes::install(m_http);
    // Both services are started before useServices() takes their URLs.
    QVERIFY(m_http.start());
    QVERIFY(m_classroom.start());
    lutest::ClassroomRoutes::install(m_http, m_classroom);
    // The lesson lookup reports a start 60 seconds in the past, so the lesson has already begun
    // when a test enters it.
    const qint64 start = QDateTime::currentSecsSinceEpoch() - 60;
    m_classroom.setLessonLookup([start](int, qint64* startSecs) {
        *startSecs = start;
        return true;
    });
    classroomtest::useServices(m_http.baseUrl(), m_classroom.url());
    // resumeAnsweredYesSignsInAgain() expects at least this delay, 500 ms, between logout and new
    // handshake; change both together.
    classroomtest::setServerValue(QStringLiteral("Classroom/reconnectDelayMs"), 500);
    classroomtest::signIn(kStudentId, LocalService::sampleToken(), kLessonId, 1800);

    m_window = LuMainWindow::instance();
    m_central = new LuStudentCentralWidget(m_window);
    m_window->setCentralWidget(m_central);
    m_window->showOnWorkArea();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));

    // Installs the sleep filter, which starts the sleep source.
    LuStudentLiveController::instance();
}

void TestSleepFilter::init()
{
    // The tests count handshakes, closes and logout frames from zero. The cleared call log keeps
    // an entry of an earlier test from satisfying the wait in prepareForSleep().
    m_classroom.clearRecords();
    LuSystemCallLog::clear();
    m_window->setCurrentPage(1);
}

void TestSleepFilter::cleanup()
{
    // Leaves the class however the test ended, then waits for the service to see the connection
    // close, so that it cannot be counted in the next test.
    LuStudentLiveController::instance()->quit();
    QTRY_COMPARE(m_classroom.openConnections(), 0);
    QVERIFY(!LuMessageBoxDriver::openBox());
}

void TestSleepFilter::cleanupTestCase()
{
    classroomtest::tearDown();
    LuSleepSource::destroyInstance();
    m_classroom.stop();
    m_http.stop();
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
    m_bus.terminate();
    m_bus.waitForFinished(5000);
}

void TestSleepFilter::prepareForSleep(bool start)
{
    QDBusMessage signal = QDBusMessage::createSignal(kLogindPath, kLogindManager, QStringLiteral("PrepareForSleep"));
    signal << start;
    QVERIFY(QDBusConnection(QStringLiteral("fake-logind")).send(signal));
    // Handed on once the program's bus connection delivered it.
    const QString seen = QStringLiteral("sleep: PrepareForSleep(%1)").arg(start ? "true" : "false");
    QTRY_VERIFY(LuSystemCallLog::entries().contains(seen));
}

bool TestSleepFilter::enter()
{
    // The spy is in place before the login starts, so the verdict cannot be missed. A timeout
    // returns false before the empty spy is read; a refusal returns false through the signal's
    // argument.
    QSignalSpy verdict(LuStudentWebSocktController::instance(), &LuStudentWebSocktController::shouldEnterLiveRoom);
    LuStudentWebSocktController::instance()->socketLogin();
    return verdict.wait(10000) && verdict.constFirst().at(0).toBool();
}

void TestSleepFilter::listensOnTheSystemBus()
{
    QVERIFY(LuSleepSource::instance()->isListening());
    // Listening alone must not delay a suspend: outside a class there is no inhibitor.
    QVERIFY(!LuSleepSource::instance()->hasInhibitor());
}

void TestSleepFilter::sleepOutsideClassDoesNothing()
{
    LuMessageBoxRecorder boxes(LuMessageBoxRecorder::Reject);
    prepareForSleep(true);
    prepareForSleep(false);
    QCOMPARE(boxes.texts, QStringList());
    // Holds only because no earlier test has entered a class, as the requests are kept for the
    // whole run.
    QVERIFY(m_logind.requests.isEmpty());
    QCOMPARE(m_central->currentPage(), 1);
    QVERIFY(m_classroom.handshakes().isEmpty());
}

void TestSleepFilter::sleepInClassQuitsAndAsksOnResume()
{
    QVERIFY(enter());
    // In class, the program holds a delay inhibitor.
    QTRY_COMPARE(m_logind.requests.size(), 1);
    QCOMPARE(m_logind.requests.constLast(),
        (QStringList { "sleep", "Quillmate-student", "Leaving the live class before the system sleeps", "delay" }));
    QTRY_VERIFY(m_logind.held());

    // The suspend quits the class: the logout goes out and the inhibitor is let go.
    prepareForSleep(true);
    // Checked without waiting: once the signal shows up in the call log, the class must already
    // have been left.
    QVERIFY(!LuStudentDataManager::instance()->isInLiveRoom());
    // 102 is the logout message's tag.
    QTRY_COMPARE(m_classroom.framesWithTag(102).size(), 1);
    QTRY_VERIFY(!m_logind.held());
    QTRY_COMPARE(m_classroom.closes().size(), 1);
    // 1000 is the WebSocket code for a normal closure, so the client closed the connection in an
    // orderly way and did not just drop it.
    QCOMPARE(m_classroom.closes().constFirst().closeCode, 1000);

    // The resume asks once; "否" leaves the student in the frame.
    QStringList asked;
    // Set up before the resume, because the box has to be answered when it appears. Each box
    // answered adds its text, so comparing the whole list also proves that only one question was
    // asked.
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("cancelButton"),
        [&asked](LuMessageBox* box) { asked.append(LuMessageBoxDriver::read(box).text); });
    prepareForSleep(false);
    QTRY_COMPARE(asked, QStringList { QStringLiteral("网络开小差了,是否重连?") });
    QTRY_COMPARE(m_central->currentPage(), 1);

    // A second resume without a suspend asks nothing.
    LuMessageBoxRecorder boxes(LuMessageBoxRecorder::Reject);
    prepareForSleep(false);
    QCOMPARE(boxes.texts, QStringList());
    // The one handshake is that of enter(): answering no opens no new connection.
    QCOMPARE(m_classroom.handshakes().size(), 1);
}

void TestSleepFilter::resumeAnsweredYesSignsInAgain()
{
    QVERIFY(enter());
    prepareForSleep(true);
    QTRY_COMPARE(m_classroom.framesWithTag(102).size(), 1);

    // Created after enter() has received its verdict, so it counts only the login that follows the
    // resume.
    QSignalSpy verdict(LuStudentWebSocktController::instance(), &LuStudentWebSocktController::shouldEnterLiveRoom);
    bool waitShownAfterYes = false;
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("confirmButton"));
    // The overlay is visible only for a while, so it is looked for every 20 ms while the event
    // loop runs. The timer is declared after the flag it writes to and is destroyed before it.
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&] {
        if (auto* wait = m_window->findChild<LuPageWaitWidget*>(); wait && wait->isVisible())
            waitShownAfterYes = true;
    });
    watcher.start(20);
    prepareForSleep(false);
    // The wait overlay, then the classroom login again after the delay, and the class.
    QTRY_COMPARE_WITH_TIMEOUT(verdict.size(), 1, 10000);
    QVERIFY(verdict.constFirst().at(0).toBool());
    QVERIFY(waitShownAfterYes);
    QCOMPARE(m_classroom.handshakes().size(), 2);
    const qint64 logout = m_classroom.framesWithTag(102).constFirst().atMs;
    // The first handshake belongs to enter(), the second to the new login. With a logout at 1000
    // ms, for example, the second may come at 1500 ms at the earliest.
    QVERIFY(m_classroom.handshakes().at(1).atMs - logout >= 500);
    QVERIFY(LuStudentDataManager::instance()->isInLiveRoom());
    QCOMPARE(m_central->currentPage(), 2);
    // held() looks at the newest inhibitor. The one from before the suspend has been let go, so
    // this waits for a fresh one taken for the new class.
    QTRY_VERIFY(m_logind.held());
}

QTEST_MAIN(TestSleepFilter)
#include "tst_sleepfilter.moc"
