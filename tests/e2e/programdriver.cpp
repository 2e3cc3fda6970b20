/*
 * Runs the program as a separate process and operates it from outside: xdotool finds windows and
 * sends input, import takes pictures, and the program's log files tell how far it has come. The
 * settings file and the environment are prepared before start(), and the waiting methods then poll
 * windows or logs while Qt's event loop keeps the process state current. Windows are recognised by
 * their exact size. The program's data, configuration and cache folders come from the XDG
 * variables and not from the driver's temporary folder, so they outlast a driver until
 * resetProfile() removes them.
 */
#include "programdriver.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "support/logreader.h"
#include "support/screenshot.h"

namespace {
// The path is compiled in through a macro of the build.
const QString s_program = QStringLiteral(LU_PROGRAM_PATH);
// The folders of the program are named after the program file.
const QString s_programName = QStringLiteral("Quillmate-student");
constexpr int s_pollMs = 50;

// xdotool's search by process also answers the root window, which has no owner.
QString rootWindowId()
{
    // Kept after the first success; an empty result is not, so a failed xwininfo is tried again at
    // the next call.
    static QString s_id;
    if (s_id.isEmpty()) {
        QProcess xwininfo;
        xwininfo.start(QStringLiteral("xwininfo"), { QStringLiteral("-root") });
        xwininfo.waitForFinished(5000);
        const QRegularExpression pattern(QStringLiteral("Window id: (0x[0-9a-fA-F]+)"));
        const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(xwininfo.readAllStandardOutput()));
        // xwininfo prints the id in hexadecimal and xdotool in decimal: 0x1e7 becomes "487", which
        // can be compared as text.
        if (match.hasMatch())
            s_id = QString::number(match.captured(1).toULongLong(nullptr, 16));
    }
    return s_id;
}
} // namespace

// These sizes identify the windows, so a changed layout in the program needs a change here. The
// overlay's 1060 is the screen's 1080 less the 20-pixel title bar.
const QSize ProgramDriver::s_mainWindowSize(1920, 1080);
const QSize ProgramDriver::s_updateDialogSize(550, 551);
const QSize ProgramDriver::s_messageBoxSize(584, 356);
const QSize ProgramDriver::s_waitOverlaySize(1920, 1060);

ProgramDriver::ProgramDriver(QObject* parent)
    : QObject(parent)
    , m_dir(std::make_unique<QTemporaryDir>())
{
    m_folder = m_dir->path();
    m_program.setProgram(s_program);
    m_program.setWorkingDirectory(m_folder);
    // Standard error goes into the same file as standard output, and output() can read it while
    // the program still runs.
    m_program.setProcessChannelMode(QProcess::MergedChannels);
    m_program.setStandardOutputFile(m_folder + QStringLiteral("/program-output.txt"));
    // setEnvironment() adds to this copy. Had it started out empty, the first insertion would
    // leave the program without its display and XDG variables.
    m_program.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
}

// Ends the program before the members go, while its working folder still exists.
ProgramDriver::~ProgramDriver()
{
    kill();
}

void ProgramDriver::setServerApi(const QString& api)
{
    QSettings settings(m_folder + QStringLiteral("/LuServer.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("App/ServerModel"), 1);
    settings.setValue(QStringLiteral("ReleaseServerInfo/serverApi"), api);
    settings.setValue(QStringLiteral("ReleaseServerInfo/serverPurchase"), api);
    settings.setValue(QStringLiteral("ReleaseServerInfo/serverSchedule"), api);
    // replace() changes its string in place, hence the copy of api. An address with another scheme
    // passes unchanged.
    settings.setValue(QStringLiteral("ReleaseServerInfo/serverWebSocket"),
        QString(api).replace(QStringLiteral("http://"), QStringLiteral("ws://")));
    settings.sync();
}

// processEnvironment() returns a copy, so the changed one has to be set again. It applies from the
// next start on.
void ProgramDriver::setEnvironment(const QString& name, const QString& value)
{
    QProcessEnvironment environment = m_program.processEnvironment();
    environment.insert(name, value);
    m_program.setProcessEnvironment(environment);
}

// True means that the process is running, not that it shows a window. The flag is reset so that it
// speaks of this run alone.
bool ProgramDriver::start()
{
    m_sawMainWindow = false;
    m_program.start();
    return m_program.waitForStarted(10000);
}

// Waits for the end after killing, so that a new start or the removal of folders does not meet a
// dying process.
void ProgramDriver::kill()
{
    if (m_program.state() == QProcess::NotRunning)
        return;
    m_program.kill();
    m_program.waitForFinished(10000);
}

bool ProgramDriver::waitForExit(int timeoutMs)
{
    return waitUntil([this] { return m_program.state() == QProcess::NotRunning; }, timeoutMs);
}

QString ProgramDriver::output() const
{
    QFile file(m_folder + QStringLiteral("/program-output.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Blocks until the tool ends or the time is up. A time-out, a crash or a non-zero exit code each
// set ok to false, and whatever the tool printed is returned all the same.
QString ProgramDriver::runTool(const QString& tool, const QStringList& arguments, bool* ok, int timeoutMs)
{
    QProcess process;
    process.start(tool, arguments);
    const bool finished = process.waitForFinished(timeoutMs);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Also notes in m_sawMainWindow that the main window was seen, and the waiting methods rely on
// this side effect.
QList<MappedWindow> ProgramDriver::mappedWindows()
{
    QList<MappedWindow> windows;
    // Without a running process there is no process id to search for.
    if (m_program.state() != QProcess::Running)
        return windows;
    // The program sets _NET_WM_PID on its windows; "--onlyvisible" keeps the viewable ones.
    const QStringList ids = runTool(QStringLiteral("xdotool"),
        { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
            QString::number(m_program.processId()), QStringLiteral("") })
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& id : ids) {
        if (id == rootWindowId())
            continue;
        bool ok = false;
        const QString shell = runTool(
            QStringLiteral("xdotool"), { QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id }, &ok);
        // A window may close between the search and this query; it is then left out.
        if (!ok)
            continue;
        // The tool prints lines such as "WIDTH=1920"; a value that is not a number becomes 0.
        QMap<QString, int> values;
        for (const QString& line : shell.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
        MappedWindow window { id,
            QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT"))) };
        if (window.geometry.size() == s_mainWindowSize)
            m_sawMainWindow = true;
        windows.append(window);
    }
    return windows;
}

bool ProgramDriver::waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // The result is not used: the call records the main window even if it appears and goes
        // while the condition looks at something else.
        mappedWindows();
        // Tested before the clock, so the condition gets one try even with a time-out of 0. The
        // tools called on the way can stretch the wait beyond timeoutMs.
        if (condition())
            return true;
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(s_pollMs);
    }
}

std::optional<MappedWindow> ProgramDriver::waitForWindow(const QSize& size, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        for (const MappedWindow& window : mappedWindows()) {
            if (window.geometry.size() == size)
                return window;
        }
        // Gives up at once when the program has ended, since no window can come any more.
        if (timer.elapsed() > timeoutMs || m_program.state() != QProcess::Running)
            return std::nullopt;
        QTest::qWait(s_pollMs);
    }
}

// An ended program has no windows, so this is also true after an exit or a crash.
bool ProgramDriver::waitForNoWindow(const QSize& size, int timeoutMs)
{
    return waitUntil(
        [this, size] {
            for (const MappedWindow& window : mappedWindows()) {
                if (window.geometry.size() == size)
                    return false;
            }
            return true;
        },
        timeoutMs);
}

// The number of answers counts all matching lines in the logs, including those of earlier runs
// with the same profile, and not just those since the call.
bool ProgramDriver::waitForSchedule(int answers, int timeoutMs)
{
    // The schedule request's log line, written once its answer is in (read or not); the overlay
    // goes right after it, on the program's GUI thread.
    const QString answered = QStringLiteral("LuStudentHttpGetCourseBriefDataList课次列表 ");
    QElapsedTimer timer;
    timer.start();
    if (!waitUntil([&] { return debugLog().count(answered) >= answers; }, timeoutMs))
        return false;
    // The overlay gets the time left, but at least a second: after 9700 of 10000 ms it is 1000 and
    // not 300.
    return waitForNoWindow(s_waitOverlaySize, int(qMax<qint64>(1000, timeoutMs - timer.elapsed())));
}

bool ProgramDriver::pointAt(const QPoint& screenPosition)
{
    bool ok = false;
    runTool(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QString::number(screenPosition.x()), QString::number(screenPosition.y()) }, &ok);
    return ok;
}

// Moving and clicking go into one xdotool call, so the click follows at the place just reached.
bool ProgramDriver::click(const QPoint& screenPosition)
{
    bool ok = false;
    runTool(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QString::number(screenPosition.x()), QString::number(screenPosition.y()),
            QStringLiteral("click"), QStringLiteral("1") },
        &ok);
    return ok;
}

bool ProgramDriver::type(const QString& text)
{
    bool ok = false;
    runTool(QStringLiteral("xdotool"),
        { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text }, &ok);
    return ok;
}

bool ProgramDriver::key(const QString& keyName)
{
    bool ok = false;
    runTool(QStringLiteral("xdotool"), { QStringLiteral("key"), keyName }, &ok);
    return ok;
}

QImage ProgramDriver::screenshot(const QString& name)
{
    const QString directory = LuScreenshot::directory();
    QDir().mkpath(directory);
    const QString path = QDir(directory).filePath(name + QStringLiteral(".png"));
    bool ok = false;
    // A picture of the whole screen takes a while on a busy machine.
    runTool(QStringLiteral("import"), { QStringLiteral("-window"), QStringLiteral("root"), path }, &ok, 30000);
    // A null image stands for a failed picture.
    return ok ? QImage(path) : QImage();
}

QString ProgramDriver::programDataFolder()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QLatin1Char('/') + s_programName;
}

QString ProgramDriver::programConfigFolder()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QLatin1Char('/') + s_programName;
}

QString ProgramDriver::programCacheFolder()
{
    return qEnvironmentVariable("XDG_CACHE_HOME") + QLatin1Char('/') + s_programName;
}

QStringList ProgramDriver::filesHolding(const QByteArray& text)
{
    // The leading "::" picks the free function; without it the method would call itself.
    return ::filesHolding(text);
}

// Lists the folders and entries that grant the group or others any right, with Qt's permission
// flags in hexadecimal. A file of the current user with mode 644 shows as 6644, where the last two
// digits are the group's and the others' rights.
QStringList ProgramDriver::openToOthers()
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QStringList open;
    for (const QString& root : { programDataFolder(), programConfigFolder(), programCacheFolder() }) {
        // A folder the program has not created is no finding.
        if (!QFileInfo(root).isDir())
            continue;
        // The iterator does not return its own starting folder, so that is put in by hand.
        QFileInfoList entries { QFileInfo(root) };
        // Hidden and system entries have to be asked for. Links are left out, as the permissions
        // read through them are those of their targets.
        QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            entries.append(it.fileInfo());
        }
        for (const QFileInfo& entry : entries) {
            if (entry.permissions() & others)
                open.append(entry.filePath() + QStringLiteral(" (%1)").arg(int(entry.permissions()), 0, 16));
        }
    }
    return open;
}

// Opens the file anew at each call, and a missing file or key gives an empty string.
QString ProgramDriver::studentSetting(const QString& key)
{
    const QSettings settings(programConfigFolder() + QStringLiteral("/LuStudent.ini"), QSettings::IniFormat);
    return settings.value(key).toString();
}

bool ProgramDriver::typeSignIn(const QString& phone, const QString& code)
{
    // The sign-in card at (595, 363) in the page area below the 20-pixel title bar, its telephone
    // field at (82, 112), 563 x 67. Without a window manager the keyboard goes to the window under
    // the pointer, and within it to the field clicked.
    const QPoint phoneField(595 + 82 + 281, 20 + 363 + 112 + 33);
    // The point clicked is the middle of the field: 595 + 82 + 281 = 958 and 20 + 363 + 112 + 33 =
    // 528. Ctrl+A makes the typed number replace an old one, and Return leads on to the code. The
    // chain stops at the first tool that fails.
    return click(phoneField) && key(QStringLiteral("ctrl+a")) && type(phone) && key(QStringLiteral("Return"))
        && type(code) && key(QStringLiteral("Return"));
}

// Joins the files whose names end in "_" and the suffix, in the order of their names. No log
// folder gives an empty text.
QString ProgramDriver::readLogs(const QString& suffix)
{
    const QDir logs(programDataFolder() + QStringLiteral("/log"));
    QString text;
    for (const QString& name : logs.entryList({ QStringLiteral("*_") + suffix }, QDir::Files, QDir::Name)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

QString ProgramDriver::debugLog()
{
    return readLogs(QStringLiteral("debug.txt"));
}

QString ProgramDriver::errorLog()
{
    return readLogs(QStringLiteral("error.txt"));
}

// The logs go too, so the line count in waitForSchedule() starts again from zero.
void ProgramDriver::resetProfile()
{
    QDir(programDataFolder()).removeRecursively();
    QDir(programConfigFolder()).removeRecursively();
    QDir(programCacheFolder()).removeRecursively();
}

void ProgramDriver::reportFailure() const
{
    // The name comes from the test function, so a second failure in the same function replaces the
    // picture.
    screenshot(QStringLiteral("failed-") + QString::fromLatin1(QTest::currentTestFunction()));
    // The last 4000 characters are enough to show how the run ended without flooding the test's
    // report.
    qInfo().noquote() << "program output:\n" << output().right(4000);
}
