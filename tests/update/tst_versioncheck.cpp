// The version check at start-up against the local service. Each case is one start of the program: the
// controller is a process-wide singleton that lives for one start, so every case runs it in a child process
// of this test program (UpdateScenario), which plays the student's part and reports what it saw.

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "localservice.h"
#include "updateroutes.h"
#include "updatescenario.h"

using lutest::LocalService;
using lutest::UpdateRoutes;

namespace {

// What one run of the child left behind. exitCode stays -1 when startProgram() gives up early or
// the child crashes; lines holds the non-empty lines of standard output, log the whole of standard
// error.
struct StartResult {
    int exitCode = -1;
    QStringList lines;
    QString log;
};

// Serves as a regular expression in the expected lists and as plain text in filter(). Both work
// because its question mark is the full-width one, which has no meaning in a pattern.
const QString s_retryQuestion = QStringLiteral("box 下载失败,是否重试？");
// An installer whose digest matches but which cannot be started: not a program of any kind.
const char* const s_notAProgramRoute = "/download/NotAProgram.exe";
// The route sends these bytes and update_data() hashes them, so the digest stays right when the
// text changes.
const QByteArray s_notAProgram = QByteArrayLiteral("this file is not a program\n");

} // namespace

// The service and its routes live in this process and are shared by all cases. A case sets up the
// answers, startProgram() runs one child against them, and the case then compares the child's
// output, its exit code and the requests that arrived.
class TestVersionCheck : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void noUpdate_data();
    void noUpdate();
    void checkFails_data();
    void checkFails();
    void update_data();
    void update();
    void failureWhileAbandonPageShownIsAskedOnReturn();

private:
    // Starts the child with the script and waits until the student has seen the given lines (in order),
    // then calls during() and waits for the child to end.
    void startProgram(const QString& serverApi, const QStringList& steps, StartResult& result,
        const QStringList& waitFor = {}, const std::function<void()>& during = {});
    // Each expected entry is a regular expression that must match a whole line, in this order.
    static bool containsInOrder(const QStringList& lines, const QStringList& expected, QString* missing = nullptr);
    static void verifyInOrder(const QStringList& lines, const QStringList& expected);

    // The routes are built on *m_service, so they are declared after it and destroyed before it.
    std::unique_ptr<LocalService> m_service;
    std::unique_ptr<UpdateRoutes> m_routes;
    // Holds the working folder of each start and the marker file; removed with the test object.
    QTemporaryDir m_root;
    QString m_marker;
    // Written into the next program's LuServer.ini besides the server address.
    QVariantMap m_extraSettings;
};

// QTest calls this before the data functions, and update_data() already needs m_routes and the
// service's baseUrl().
void TestVersionCheck::initTestCase()
{
    QVERIFY(m_root.isValid());
    // QSignalSpy stores signal arguments as QVariant, so the type in QProcess::finished must be
    // registered before startProgram() spies on it.
    qRegisterMetaType<QProcess::ExitStatus>();
    m_service = std::make_unique<LocalService>();
    m_routes = std::make_unique<UpdateRoutes>(*m_service);
    m_service->addRoute(
        QStringLiteral("GET"), QString::fromLatin1(s_notAProgramRoute), [](const lutest::RecordedRequest&) {
            lutest::Reply reply;
            reply.rawBody = s_notAProgram;
            reply.contentType = "application/octet-stream";
            return reply;
        });
    QVERIFY(m_service->start());
    m_marker = m_root.filePath(QStringLiteral("installer-ran"));
}

// Runs before each data row. Answers, recorded requests, extra settings and the marker outlive a
// row, so without this reset one row could decide the result of the next.
void TestVersionCheck::init()
{
    m_routes->setVersionInfo(m_routes->sampleVersion());
    m_routes->setInstallerChunked(false);
    m_service->clearScripts();
    m_service->clearRequests();
    m_extraSettings.clear();
    QFile::remove(m_marker);
}

void TestVersionCheck::cleanupTestCase()
{
    m_routes.reset();
    m_service->stop();
}

// Starts this same executable again, with a fresh working folder holding its LuServer.ini and with
// the steps in an environment variable that makes main() play the scenario. A failing QVERIFY in
// here returns from this function only, so callers must look at QTest::currentTestFailed() before
// they use the result.
void TestVersionCheck::startProgram(const QString& serverApi, const QStringList& steps, StartResult& result,
    const QStringList& waitFor, const std::function<void()>& during)
{
    static int s_runs = 0;
    // A new folder for each call (start1, start2 and so on), so no child finds the settings or
    // files of an earlier one.
    const QString work = m_root.filePath(QStringLiteral("start%1").arg(++s_runs));
    QVERIFY(QDir().mkpath(work));
    {
        // The inner block destroys the QSettings object, which writes the file to disk before the
        // child starts.
        QSettings ini(work + QStringLiteral("/LuServer.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("App/ServerModel"), 1);
        ini.setValue(QStringLiteral("ReleaseServerInfo/serverApi"), serverApi);
        for (auto it = m_extraSettings.cbegin(); it != m_extraSettings.cend(); ++it)
            ini.setValue(it.key(), it.value());
    }

    QByteArray out;
    QByteArray err;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The steps travel as one string joined with semicolons, so a step must not contain one
    // itself.
    env.insert(QString::fromLatin1(UpdateScenario::s_scriptVariable), steps.join(QLatin1Char(';')));
    env.insert(QString::fromLatin1(UpdateRoutes::s_markerVariable), m_marker);
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(work);
    // Created before start(), so the end of a very quick child is not missed. From here on an
    // empty spy means the child is still running.
    QSignalSpy finished(&child, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    // Output is collected as it arrives so that seenAll() can search it during the run. out and
    // err are declared before child and thus outlive the lambdas connected to it.
    connect(&child, &QProcess::readyReadStandardOutput, this, [&] { out += child.readAllStandardOutput(); });
    connect(&child, &QProcess::readyReadStandardError, this, [&] { err += child.readAllStandardError(); });
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForStarted());

    if (!waitFor.isEmpty()) {
        auto seenAll = [&]() -> bool {
            // A child that has already ended also stops the wait, which saves the 30 seconds when
            // a line can no longer come. Lines that are missing then show up in the caller's
            // comparison.
            return !finished.isEmpty() || containsInOrder(QString::fromUtf8(out).split(QLatin1Char('\n')), waitFor);
        };
        // The macro keeps the event loop running while it waits; without that the output would not
        // be collected.
        QTRY_VERIFY_WITH_TIMEOUT(seenAll(), 30000);
        if (during)
            during();
    }

    // wait() needs a new signal, so calling it after the child has ended would run into the 60
    // second limit and fail.
    if (finished.isEmpty())
        QVERIFY(finished.wait(60000));
    // Picks up what is still buffered after the last readyRead signal.
    out += child.readAllStandardOutput();
    err += child.readAllStandardError();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    result.exitCode = child.exitCode();
    result.lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    result.log = QString::fromUtf8(err);
}

// Walks the lines once and moves to the next expected entry at each match. With expected a, c the
// lines a, b, c take next from 0 to 1 to 2 and give true, while c, a stops at 1. Other lines in
// between are allowed, and a line satisfies one entry at most, so an entry listed twice needs two
// lines.
bool TestVersionCheck::containsInOrder(const QStringList& lines, const QStringList& expected, QString* missing)
{
    int next = 0;
    for (const QString& line : lines) {
        // Anchoring makes the pattern cover the whole line: "exit 4" does not match "exit 42". The
        // bounds check comes first because lines may follow the last match.
        if (next < expected.size()
            && QRegularExpression(QRegularExpression::anchoredPattern(expected.at(next))).match(line).hasMatch())
            ++next;
    }
    // This entry may well occur in the output, but not after the entries before it.
    if (missing && next < expected.size())
        *missing = expected.at(next);
    return next == expected.size();
}

void TestVersionCheck::verifyInOrder(const QStringList& lines, const QStringList& expected)
{
    QString missing;
    // QFAIL leaves this helper only; the calling test goes on with its own comparisons.
    if (!containsInOrder(lines, expected, &missing))
        QFAIL(qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(missing, lines.join(QLatin1Char('\n')))));
}

void TestVersionCheck::noUpdate_data()
{
    QTest::addColumn<int>("buildId");
    QTest::newRow("same build") << 4;
    QTest::newRow("older build") << 3;
    // The -1 is never sent: noUpdate() takes it as the sign to remove versionInfo from the answer.
    QTest::newRow("no versionInfo") << -1;
}

void TestVersionCheck::noUpdate()
{
    QFETCH(int, buildId);
    if (buildId < 0) {
        m_routes->removeVersionInfo();
    } else {
        QJsonObject info = m_routes->sampleVersion();
        info.insert(QStringLiteral("buildId"), buildId);
        m_routes->setVersionInfo(info);
    }

    StartResult result;
    startProgram(m_service->baseUrl(), {}, result);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(result.exitCode, UpdateScenario::s_startedExitCode);
    // Compares the complete output, so a dialog or message box that appeared on the way would fail
    // the test too.
    QCOMPARE(result.lines, QStringList({ "checkVersionFinished", "exit 42" }));
    QVERIFY(result.log.contains(QStringLiteral("LuVersionManageController 无需更新，正常启动")));
    QCOMPARE(m_service->requestsTo(QString::fromLatin1(UpdateRoutes::s_versionPath)).size(), 1);
    QCOMPARE(m_service->requestsTo(QString::fromLatin1(UpdateRoutes::s_installerRoute)).size(), 0);
}

// The names select a branch in checkFails(); "error" is the one that falls through to the last
// else. All four must end in the same notice and exit code.
void TestVersionCheck::checkFails_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("connection refused") << "refused";
    QTest::newRow("HTTP 500") << "http500";
    QTest::newRow("success false") << "error";
    QTest::newRow("never answered") << "silent";
}

void TestVersionCheck::checkFails()
{
    QFETCH(QString, failure);
    QString api = m_service->baseUrl();
    if (failure == QLatin1String("refused")) {
        // Listening without a port number gets a free one from the system. Once the probe is
        // closed nobody listens there, so the child's connection is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        api = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
    } else {
        lutest::Script script;
        if (failure == QLatin1String("http500")) {
            script.httpStatus = 500;
        } else if (failure == QLatin1String("silent")) {
            // The program would otherwise stay hidden for ever, and its lock refuse every later start.
            script.delayMs = 60000;
            // The child gives up after 1 second, long before the answer due after 60 seconds and
            // before startProgram() itself stops waiting.
            m_extraSettings.insert(QStringLiteral("Classroom/requestTimeoutMs"), 1000);
        } else {
            script.success = false;
            script.errorCode = 1001;
            script.errorMessage = QStringLiteral("服务维护中");
        }
        m_service->script(QString::fromLatin1(UpdateRoutes::s_versionPath), script);
    }

    StartResult result;
    startProgram(api, { "box:wideButton" }, result);
    if (QTest::currentTestFailed())
        return;
    // The notice, then the program quits; it never starts.
    QCOMPARE(result.exitCode, 0);
    // The complete output again: there is no checkVersionFinished line, so the check did not let
    // the program start.
    QCOMPARE(result.lines, QStringList({ "box 网络不稳定，请检查您的网络设置！", "exit 0" }));
    QVERIFY(result.log.contains(QStringLiteral("LuVersionManageController 版本控制接口请求失败")));
}

// The steps are what the child's student does; expected holds patterns for containsInOrder(), not
// the complete output. Exit code 42 means that the program went on to start, 0 that it quit.
// downloads counts requests for the regular installer, and logLine must occur in standard error.
void TestVersionCheck::update_data()
{
    QTest::addColumn<QJsonObject>("version");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("downloads");
    QTest::addColumn<bool>("installerRuns");
    QTest::addColumn<QString>("logLine");

    const QString size = QString::number(UpdateRoutes::installerBody().size());
    // Has the form of an MD5 digest, 32 hex digits, but differs from that of the installer body,
    // so the download succeeds and the comparison fails.
    const QString wrongMd5 = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    QJsonObject insecure = m_routes->newerVersion(false);
    insecure.insert(QStringLiteral("url"), QStringLiteral("http://example.com/download/Update.exe"));
    const QByteArray notAProgram = s_notAProgram;
    // The digest is taken from the very bytes the route sends, so the file passes the check and
    // the failure comes only when it is started.
    QJsonObject doesNotRun = m_routes->newerVersion(
        true, QString::fromLatin1(QCryptographicHash::hash(notAProgram, QCryptographicHash::Md5).toHex().toUpper()));
    doesNotRun.insert(QStringLiteral("url"), QString(m_service->baseUrl() + QLatin1String(s_notAProgramRoute)));

    QTest::newRow("forced, digest matches: installer started")
        << m_routes->newerVersion(true) << false << QStringList { "dialog:立即更新" }
        << QStringList { "dialog page=0 later=0", "progress " + size + " " + size + " 正在下载100%", "exit 0" } << 0
        << 1 << true << "LuVersionManageController 下载完成，启动安装包";
    // A chunked reply announces no length, so the total is reported as -1 and the page text shows
    // no percentage.
    QTest::newRow("lower-case digest, size unknown")
        << m_routes->newerVersion(false, UpdateRoutes::installerMd5().toLower()) << true
        << QStringList { "dialog:立即更新" }
        << QStringList { "dialog page=0 later=1", "progress \\d+ -1 正在下载", "exit 0" } << 0 << 1 << true
        << "LuVersionManageController 下载完成，启动安装包";
    // The first download fails the check and confirmButton asks for another, which fails as well;
    // hence two questions and two downloads. cancelButton leads back to page 0, where closing a
    // forced update ends the program.
    QTest::newRow("digest differs: retry, then no, then give up")
        << m_routes->newerVersion(true, wrongMd5) << false
        << QStringList { "dialog:立即更新", "box:confirmButton", "box:cancelButton", "dialog:closeButton@0" }
        << QStringList { "dialog page=0 later=0", s_retryQuestion, s_retryQuestion, "dialog page=0 later=0", "exit 0" }
        << 0 << 2 << false << "LuVersionManageController 需要强制更新，用户取消，关闭程序";
    QTest::newRow("optional update declined: program starts")
        << m_routes->newerVersion(false) << false << QStringList { "dialog:稍后再试" }
        << QStringList { "dialog page=0 later=1", "checkVersionFinished", "exit 42" } << 42 << 0 << false
        << "LuVersionManageController 不需强制更新，用户取消，正常启动";
    QTest::newRow("forced update declined: program quits")
        << m_routes->newerVersion(true) << false << QStringList { "dialog:closeButton" }
        << QStringList { "dialog page=0 later=0", "exit 0" } << 0 << 0 << false
        << "LuVersionManageController 需要强制更新，用户取消，关闭程序";
    QTest::newRow("installer over plain http to another host: never fetched")
        << insecure << false << QStringList { "dialog:立即更新", "box:cancelButton", "dialog:稍后再试@0" }
        << QStringList { "dialog page=0 later=1", s_retryQuestion, "dialog page=0 later=1", "checkVersionFinished" }
        << 42 << 0 << false << "LuVersionManageController 安装包地址不安全";
    // downloads is 0 although a file is fetched: it comes from s_notAProgramRoute, which
    // installerRequests() does not count.
    QTest::newRow("installer does not start: retry question, then no, then give up")
        << doesNotRun << false << QStringList { "dialog:立即更新", "box:cancelButton", "dialog:closeButton@0" }
        << QStringList { "dialog page=0 later=0", s_retryQuestion, "dialog page=0 later=0", "exit 0" } << 0 << 0
        << false << "LuVersionManageController 安装包启动失败";
}

void TestVersionCheck::update()
{
    QFETCH(QJsonObject, version);
    QFETCH(bool, chunked);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    QFETCH(int, exitCode);
    QFETCH(int, downloads);
    QFETCH(bool, installerRuns);
    QFETCH(QString, logLine);

    m_routes->setVersionInfo(version);
    m_routes->setInstallerChunked(chunked);
    // The counter is not reset between rows, so only the difference belongs to this start.
    const int requestsBefore = m_routes->installerRequests();
    StartResult result;
    startProgram(m_service->baseUrl(), steps, result);
    if (QTest::currentTestFailed())
        return;

    verifyInOrder(result.lines, expected);
    QCOMPARE(result.exitCode, exitCode);
    // The signal must appear exactly once when the program starts and not at all when it quits.
    // The expected list alone could not show this, since it ignores extra lines.
    QCOMPARE(result.lines.filter(QStringLiteral("checkVersionFinished")).size(), exitCode == 42 ? 1 : 0);
    QCOMPARE(m_routes->installerRequests() - requestsBefore, downloads);
    QVERIFY2(result.log.contains(logLine), qPrintable(result.log));
    // A negative percentage never reaches the page.
    QVERIFY(result.lines.filter(QStringLiteral("%")).filter(QStringLiteral("-")).isEmpty());

    if (!installerRuns) {
        // Only an installer that passed its check is ever started (and that start may fail).
        const bool startFailed = logLine.endsWith(QStringLiteral("安装包启动失败"));
        // The attempt logs 启动安装包, a text that 安装包启动失败 does not contain. So the row with the failed
        // start must show the attempt, and the other rows without a running installer must not.
        QCOMPARE(result.log.contains(QStringLiteral("启动安装包")), startFailed);
        QVERIFY(!QFile::exists(m_marker));
        return;
    }
    // The installer runs detached and writes its own path into the marker file.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(m_marker).size() > 0, 10000);
    QFile file(m_marker);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString installer = QString::fromLocal8Bit(file.readAll()).trimmed();
    const QFileInfo info(installer);
    QVERIFY2(info.exists(), qPrintable(installer));
    // A unique file in the user's private folder, never the shared temporary folder; runnable by its owner
    // only.
    QVERIFY(!info.absoluteFilePath().startsWith(QDir::tempPath() + QLatin1Char('/')));
    QVERIFY(info.fileName().startsWith(QStringLiteral("Update-")));
    QVERIFY(info.fileName() != QStringLiteral("Update.exe"));
    // Of the folder only the read bits for group and others are checked: nobody else may list it.
    QCOMPARE(
        QFileInfo(info.absolutePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // The mask covers all nine permission bits, so the file must be exactly rwx------. It also
    // drops the ReadUser, WriteUser and ExeUser flags, which Qt reports in addition.
    QCOMPARE(info.permissions()
            & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
                | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestVersionCheck::failureWhileAbandonPageShownIsAskedOnReturn()
{
    m_routes->setVersionInfo(m_routes->newerVersion(true));
    m_routes->holdInstaller();

    // The student leaves the download page for the abandon page while the installer is on its way; the
    // download then fails. Nothing is asked on the abandon page; going back to the download page asks.
    StartResult result;
    // The two lines waited for prove that the download page is up before the callback runs.
    // "await:downloadFinished" then holds the script on the abandon page until the failure has
    // arrived; without it the student could be back on page 2 too early, and the ordinary failure
    // would be tested instead.
    startProgram(m_service->baseUrl(),
        { "dialog:立即更新", "dialog:closeButton@2", "await:downloadFinished", "dialog:取消@1", "box:cancelButton",
            "dialog:closeButton@0" },
        result, { "dialog page=0 later=0", "dialog page=2 later=0" }, [this] {
            // The page can be shown before the request reaches the service, so wait for it to be
            // held; releasing it with status 500 makes the download fail.
            QTRY_COMPARE(m_routes->heldRequests(), 1);
            m_routes->releaseInstaller(500);
        });

    if (QTest::currentTestFailed())
        return;
    verifyInOrder(result.lines,
        { "dialog page=0 later=0", "dialog page=2 later=0", "downloadFinished 0", "dialog page=1 later=0",
            s_retryQuestion, "dialog page=0 later=0", "exit 0" });
    // verifyInOrder() would accept a second question, for example one asked on the abandon page,
    // so the count is checked separately.
    QCOMPARE(result.lines.filter(s_retryQuestion).size(), 1);
    QCOMPARE(result.exitCode, 0);
    QVERIFY(!QFile::exists(m_marker));
}

// Written out instead of QTEST_MAIN because the executable has two roles, the test and the program
// under test. Both need the QApplication.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Asks whether the variable is set, not what it holds: noUpdate() passes no steps, and its
    // child must still play the scenario instead of running the tests again.
    if (qEnvironmentVariableIsSet(UpdateScenario::s_scriptVariable))
        return UpdateScenario::run();
    TestVersionCheck test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_versioncheck.moc"
