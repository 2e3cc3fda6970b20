/*
 * Checks the logger's daily files: names and entry format, the user an entry belongs to, the copy
 * for upload, access rights, the size cap and the clean-up of the folder. The logger is one
 * instance per process, so the tests share it, its files and the current user ID, and those that
 * change the ID or the cap set it back. The clean-up happens only when the logger is created, so
 * its tests start this same program again as a child, and main tells the two modes apart by the
 * first argument. The clean-up tests empty the log folder and therefore come last.
 */
#include "core/lulogger.h"
#include "core/lupathmanager.h"
#include "core/lustudentsettings.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

namespace {
// Child mode: create the logger (which cleans the log folder up) and write the given entries to
// the debug log.
const char* const s_startLoggerArgument = "--start-logger";

QString logDir()
{
    return QDir(LuPathManager::instance()->logDir()).absolutePath();
}

// A file that can't be opened gives a text naming its path instead of an error, so a failed match
// prints which file was missing.
QString readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing %1>").arg(path);
    return QString::fromUtf8(file.readAll());
}

// The log name for today's date of the given user and kind; the logger keeps the date of its
// creation, so yesterday's name is accepted when the test runs across midnight.
QString logPath(int userId, const QString& kind)
{
    // For user -1 and kind "debug" the name is the date, then "_-1_debug.txt".
    const QString today = QDir(logDir()).filePath(QStringLiteral("%1_%2_%3.txt")
                                                      .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))
                                                      .arg(userId)
                                                      .arg(kind));
    if (QFile::exists(today))
        return today;
    const QString yesterday
        = QDir(logDir()).filePath(QStringLiteral("%1_%2_%3.txt")
                                      .arg(QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd")))
                                      .arg(userId)
                                      .arg(kind));
    // When neither file exists, today's name is returned, so callers can also use it for a file
    // that is yet to be written.
    return QFile::exists(yesterday) ? yesterday : today;
}

// Empties the log folder and fills it with exactly the given numbers of files. A QVERIFY that
// fails in here records the failure but returns only from this helper, not from the test that
// called it.
void fillLogDir(int txtFiles, int otherFiles)
{
    const QString dir = logDir();
    QDir(dir).removeRecursively();
    QVERIFY(QDir().mkpath(dir));
    for (int i = 0; i < txtFiles; ++i) {
        // The running number at the end keeps the names apart, since the day digit repeats every
        // ten files: 3 and 13 share a day but end in debug3 and debug13.
        QFile file(QDir(dir).filePath(QStringLiteral("2019030%1_-1_debug%2.txt").arg(i % 10).arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old entry\r\n\r\n");
    }
    for (int i = 0; i < otherFiles; ++i) {
        QFile file(QDir(dir).filePath(QStringLiteral("AgoraSDK%1.log").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("engine log");
    }
}

// Starts this program again in child mode. The child inherits the environment and so works on the
// same log folder. True only if it ends within 30 seconds, without a crash and with exit code 0.
bool runLoggerChild(const QStringList& entries)
{
    QProcess child;
    child.start(
        QCoreApplication::applicationFilePath(), QStringList { QString::fromLatin1(s_startLoggerArgument) } + entries);
    return child.waitForFinished(30000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

// The start of an entry: time stamp, one word without spaces, then the version. The leading "^"
// ties it to the start of the text, so a pattern for a later entry has to drop it with mid(1).
const QString s_entry = QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} \\S+ 8\\.18\\.pm ");
} // namespace

class TstLuLogger : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void entriesAndFileNames();
    void prefixesOnlyInMessageOutput();
    void userIdChosenPerEntry();
    void uploadCopyRefusesOverwrite();
    void uploadCopyWithoutSource();
    void concurrentEntriesDoNotInterleave();
    void filesArePrivate();
    void fileStopsAtItsCap();
    void cleanupAtTwentyTextFiles();
    void keptAtNineteenTextFiles();

private:
    // Qt's message output since the last clear(), gathered by collectMessages.
    QStringList m_messages;
};

namespace {
// A message handler is a plain function with no object to refer to, so it finds the test's list
// through this pointer. Null until initTestCase sets it, and nothing is gathered until then.
QStringList* s_messages = nullptr;
QtMessageHandler s_previous = nullptr;

void collectMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (s_messages)
        s_messages->append(text);
    // Passing the message on keeps the output of the handler that was installed before.
    if (s_previous)
        s_previous(type, context, text);
}
} // namespace

void TstLuLogger::initTestCase()
{
    // The tests look for files of user -1, so a user ID stored by an earlier run would make them
    // look in the wrong place.
    QCOMPARE(LuStudentSettings::userId(), -1);
    s_messages = &m_messages;
    // Installed before a test first asks for the logger, so its messages are gathered from the
    // start.
    s_previous = qInstallMessageHandler(collectMessages);
}

void TstLuLogger::entriesAndFileNames()
{
    LuLogger::instance()->debugLog(QStringLiteral("debug entry one"));
    LuLogger::instance()->debugLog(QStringLiteral("调试 entry two"));
    LuLogger::instance()->errorLog(QStringLiteral("LuVersionManageController 版本控制接口请求失败"));
    LuLogger::instance()->testLog(QStringLiteral("test entry"));

    const QString debug = readAll(logPath(-1, QStringLiteral("debug")));
    // Anchored at both ends, the pattern allows these two entries and nothing else. So the test
    // needs a debug file that didn't exist before, and has to run ahead of the other tests that
    // log. An entry ends with an empty line, "\r\n\r\n".
    const QRegularExpression twoEntries(s_entry + QStringLiteral("debug entry one\\r\\n\\r\\n") + s_entry.mid(1)
        + QStringLiteral("调试 entry two\\r\\n\\r\\n$"));
    QVERIFY2(twoEntries.match(debug).hasMatch(), qPrintable(debug));

    const QString error = readAll(logPath(-1, QStringLiteral("error")));
    QVERIFY2(QRegularExpression(s_entry + QStringLiteral("LuVersionManageController 版本控制接口请求失败\\r\\n\\r\\n$"))
                 .match(error)
                 .hasMatch(),
        qPrintable(error));
    const QString test = readAll(logPath(-1, QStringLiteral("test")));
    QVERIFY2(QRegularExpression(s_entry + QStringLiteral("test entry\\r\\n\\r\\n$")).match(test).hasMatch(),
        qPrintable(test));

    // The time stamp is the local time of the entry.
    const QDateTime stamp = QDateTime::fromString(error.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY(stamp.isValid());
    QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTime())) < 120);

    // The files live in the log folder of the per-user application data.
    QVERIFY(logDir().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    QVERIFY(logDir().endsWith(QStringLiteral("/log")));
}

void TstLuLogger::prefixesOnlyInMessageOutput()
{
    m_messages.clear();
    LuLogger::instance()->errorLog(QStringLiteral("second error"));
    LuLogger::instance()->testLog(QStringLiteral("second test"));
    LuLogger::instance()->debugLog(QStringLiteral("second debug"));
    // contains() on a list compares whole messages, so the prefix must stand right before the text
    // with nothing around it. Debug entries have no prefix at all.
    QVERIFY2(
        m_messages.contains(QStringLiteral("error###second error")), qPrintable(m_messages.join(QLatin1Char('|'))));
    QVERIFY(m_messages.contains(QStringLiteral("test###second test")));
    QVERIFY(m_messages.contains(QStringLiteral("second debug")));

    // Searches the files of all kinds, so a prefix that landed in the wrong file is found too.
    const QStringList files = QDir(logDir()).entryList({ QStringLiteral("*.txt") }, QDir::Files);
    QVERIFY(!files.isEmpty());
    for (const QString& name : files) {
        const QString content = readAll(QDir(logDir()).filePath(name));
        QVERIFY2(!content.contains(QStringLiteral("error###")), qPrintable(name));
        QVERIFY2(!content.contains(QStringLiteral("test###")), qPrintable(name));
    }
    QVERIFY(readAll(logPath(-1, QStringLiteral("error"))).contains(QStringLiteral(" 8.18.pm second error\r\n\r\n")));
}

void TstLuLogger::userIdChosenPerEntry()
{
    LuStudentSettings::setUserId(1234);
    LuLogger::instance()->debugLog(QStringLiteral("after sign-in"));
    LuStudentSettings::setUserId(-1);
    // The file is read right after the call, so an entry must have reached it by the time
    // debugLog() returns.
    QVERIFY(readAll(logPath(1234, QStringLiteral("debug"))).contains(QStringLiteral("after sign-in")));
    QVERIFY(!readAll(logPath(-1, QStringLiteral("debug"))).contains(QStringLiteral("after sign-in")));

    // Back and forth: each entry goes to the file of the user of its moment, never to the file that
    // the previous entry went to.
    LuLogger::instance()->debugLog(QStringLiteral("after sign-out"));
    LuStudentSettings::setUserId(1234);
    LuLogger::instance()->debugLog(QStringLiteral("signed in again"));
    LuStudentSettings::setUserId(-1);
    const QString signedIn = readAll(logPath(1234, QStringLiteral("debug")));
    const QString signedOut = readAll(logPath(-1, QStringLiteral("debug")));
    QVERIFY(
        signedIn.contains(QStringLiteral("signed in again")) && !signedIn.contains(QStringLiteral("after sign-out")));
    QVERIFY(
        signedOut.contains(QStringLiteral("after sign-out")) && !signedOut.contains(QStringLiteral("signed in again")));
}

void TstLuLogger::uploadCopyRefusesOverwrite()
{
    LuLogger::instance()->errorLog(QStringLiteral("to upload"));
    const QString source = logPath(-1, QStringLiteral("error"));
    // Cuts the 10 characters of "_error.txt" off the name and puts "_WinUpload_error.txt" in their
    // place, so the date and user stay in front.
    const QString expected
        = source.left(source.size() - QStringLiteral("_error.txt").size()) + QStringLiteral("_WinUpload_error.txt");
    // A copy left by an earlier run would make the first call refuse as well.
    QFile::remove(expected);

    const QString copy = LuLogger::instance()->copyErrorLogForUpload();
    QCOMPARE(QDir(copy).absolutePath(), expected);
    QCOMPARE(readAll(copy), readAll(source));

    // The copy exists: a second copy is refused and the first stays as it was.
    LuLogger::instance()->errorLog(QStringLiteral("later entry"));
    // A refusal shows only as an empty path; callers have to check for it.
    QCOMPARE(LuLogger::instance()->copyErrorLogForUpload(), QString());
    QVERIFY(!readAll(expected).contains(QStringLiteral("later entry")));
    QVERIFY(QFile::remove(expected));
}

void TstLuLogger::uploadCopyWithoutSource()
{
    // No test logs an error as user 777, so there is no file to copy, and the result is the same
    // empty path as for a refusal.
    LuStudentSettings::setUserId(777);
    QCOMPARE(LuLogger::instance()->copyErrorLogForUpload(), QString());
    LuStudentSettings::setUserId(-1);
}

void TstLuLogger::concurrentEntriesDoNotInterleave()
{
    const QString path = logPath(-1, QStringLiteral("test"));
    // Starting without the file makes the count below exact: 4 threads with 25 entries each give
    // 100. It also requires the logger to cope with a file that vanished between two entries.
    QFile::remove(path);
    constexpr int kThreads = 4;
    constexpr int kEntries = 25;
    QList<QThread*> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.append(QThread::create([t] {
            for (int i = 0; i < kEntries; ++i)
                LuLogger::instance()->testLog(
                    QStringLiteral("thread %1 entry %2 ").arg(t).arg(i) + QString(200, QLatin1Char('x')));
        }));
        threads.last()->start();
    }
    for (QThread* thread : threads) {
        // A QThread must have finished before it is deleted; Qt aborts the program otherwise.
        QVERIFY(thread->wait(60000));
        delete thread;
    }
    const QStringList entries
        = readAll(logPath(-1, QStringLiteral("test"))).split(QStringLiteral("\r\n\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(entries.size(), kThreads * kEntries);
    // A piece of another thread's entry inside this one would break the run of exactly 200 "x" or
    // the end of the pattern. One digit is enough for the threads, numbered 0 to 3.
    const QRegularExpression whole(s_entry + QStringLiteral("thread \\d entry \\d+ x{200}$"));
    for (const QString& entry : entries)
        QVERIFY2(whole.match(entry).hasMatch(), qPrintable(entry));
}

void TstLuLogger::filesArePrivate()
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // A folder that went meanwhile is made again, the user's alone. (The paths are taken first: asking
    // the path provider for the folder makes it.)
    const QString folder = logDir();
    const QString debug = logPath(-1, QStringLiteral("debug"));
    // The logger already exists at this point, so it must make the folder again when it writes an
    // entry, not just when it is created.
    QVERIFY(QDir(folder).removeRecursively());
    LuLogger::instance()->debugLog(QStringLiteral("into a new folder"));
    QVERIFY(QFileInfo(debug).isFile());
    // Only the bits for group and others are compared; what the owner may do is left open.
    QCOMPARE(QFileInfo(folder).permissions() & others, QFileDevice::Permissions());
    QCOMPARE(QFileInfo(debug).permissions() & others, QFileDevice::Permissions());

    // A file of an earlier run that others could read is closed to them at its next entry.
    QVERIFY(QFile::setPermissions(debug, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    LuLogger::instance()->debugLog(QStringLiteral("next entry"));
    QCOMPARE(QFileInfo(debug).permissions() & others, QFileDevice::Permissions());
}

void TstLuLogger::fileStopsAtItsCap()
{
    LuLogger* logger = LuLogger::instance();
    const QString path = logPath(-1, QStringLiteral("test"));
    QFile::remove(path);
    constexpr qint64 cap = 4096;
    logger->setMaxFileBytes(cap);
    m_messages.clear();
    // An entry takes at least 142 bytes: 30 for stamp, word and version, 8 for its number, 100 "x"
    // and 4 for the line ends. Sixty of them need 8520 bytes or more, well over the cap of 4096.
    for (int i = 0; i < 60; ++i)
        logger->testLog(QStringLiteral("entry %1 ").arg(i) + QString(100, QLatin1Char('x')));
    const qint64 full = QFileInfo(path).size();
    // The closing line counts towards the cap too, so the file never exceeds it. The lower bound
    // shows that entries were written until the file was nearly full, not refused early.
    QVERIFY2(full <= cap && full > cap / 2, qPrintable(QString::number(full)));
    const QStringList entries = readAll(path).split(QStringLiteral("\r\n\r\n"), Qt::SkipEmptyParts);
    // Whole entries up to the cap, then one line that says so.
    QVERIFY2(
        QRegularExpression(s_entry + QStringLiteral("日志文件已达 4096 字节上限")).match(entries.last()).hasMatch(),
        qPrintable(entries.last()));
    // Leaves out the last entry, the notice. The others must be whole and in order with none
    // skipped, so the index is also the entry's number.
    for (int i = 0; i < entries.size() - 1; ++i)
        QVERIFY(entries.at(i).endsWith(QStringLiteral("entry %1 ").arg(i) + QString(100, QLatin1Char('x'))));

    // Later entries leave the file as it is; Qt's message output still has them.
    logger->testLog(QStringLiteral("after the cap"));
    QCOMPARE(QFileInfo(path).size(), full);
    QVERIFY(m_messages.contains(QStringLiteral("test###after the cap")));
    // The other files of the day go on.
    logger->debugLog(QStringLiteral("debug goes on"));
    // The cap applies to each file by itself. The debug file is still far below it, since
    // filesArePrivate removed the folder and only a few entries have followed.
    QVERIFY(readAll(logPath(-1, QStringLiteral("debug"))).contains(QStringLiteral("debug goes on")));
    // The logger is shared, so the small cap would otherwise stay in force for later entries.
    logger->setMaxFileBytes(LuLogger::s_defaultMaxFileBytes);
}

void TstLuLogger::cleanupAtTwentyTextFiles()
{
    fillLogDir(20, 2);
    // The child cleans up first, as it creates the logger, and then writes; in the other order its
    // entry would be gone as well.
    QVERIFY(runLoggerChild({ QStringLiteral("first entry after the clean-up") }));
    // The folder went with every file, the ".log" files too; the child's entry made it again.
    const QStringList left = QDir(logDir()).entryList(QDir::Files);
    QCOMPARE(left.size(), 1);
    // The old files end in "_debug" and a number, so this ending can belong only to the child's
    // new file.
    QVERIFY2(left.first().endsWith(QStringLiteral("_-1_debug.txt")), qPrintable(left.first()));
    QVERIFY(readAll(QDir(logDir()).filePath(left.first())).contains(QStringLiteral("first entry after the clean-up")));
    // Only the log folder went: its parent is still there.
    QVERIFY(QFileInfo(QFileInfo(logDir()).absolutePath()).isDir());
}

void TstLuLogger::keptAtNineteenTextFiles()
{
    // 24 files in all, yet only 19 of them are text files: the ".log" files don't count towards
    // the limit of twenty.
    fillLogDir(19, 5);
    // Without entries the child creates the logger and writes nothing, so no new file disturbs the
    // count of 19.
    QVERIFY(runLoggerChild({}));
    QCOMPARE(QDir(logDir()).entryList({ QStringLiteral("*.txt") }, QDir::Files).size(), 19);
    QCOMPARE(QDir(logDir()).entryList({ QStringLiteral("*.log") }, QDir::Files).size(), 5);
}

int main(int argc, char** argv)
{
    // Checked before Qt Test sees the arguments, as it would take the child's argument and entries
    // for options and test names.
    if (argc >= 2 && qstrcmp(argv[1], s_startLoggerArgument) == 0) {
        QCoreApplication app(argc, argv);
        // Asking for the instance is what runs the clean-up, even when no entries follow.
        LuLogger* logger = LuLogger::instance();
        for (int i = 2; i < argc; ++i)
            logger->debugLog(QString::fromLocal8Bit(argv[i]));
        return 0;
    }
    QCoreApplication app(argc, argv);
    TstLuLogger test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lulogger.moc"
