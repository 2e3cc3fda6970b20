// Starts the real program: single running copy, style sheet fallback, web cache and old recordings
// clean-up.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString s_program = QStringLiteral(LU_PROGRAM_PATH);

// The per-user folders of the program are named after the program file, not after this test.
QString programFolder(QStandardPaths::StandardLocation type)
{
    // The variables are read directly because QStandardPaths would answer for this test's own
    // name. Every type other than GenericCacheLocation gets the data folder. Both variables must
    // be set, or the result would start at the file system root.
    const QString base = type == QStandardPaths::GenericCacheLocation
        ? QString::fromLocal8Bit(qgetenv("XDG_CACHE_HOME"))
        : QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    return base + QStringLiteral("/Quillmate-student");
}

// Collects the error output until the text turns up, the program ends or time runs out. All bytes
// so far are kept and decoded together, so a message or a multi-byte character split between two
// reads is still found. What it reads is consumed and can't be read from the process again.
bool waitForOutput(QProcess& process, const QString& text, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray seen;
    while (timer.elapsed() < timeoutMs) {
        // Waiting in slices of 100 ms lets the loop notice the deadline and a program that has
        // ended.
        process.waitForReadyRead(100);
        seen += process.readAllStandardError();
        if (QString::fromUtf8(seen).contains(text))
            return true;
        // Checked after the output, so a program that prints the text and ends at once still
        // counts as a match.
        if (process.state() == QProcess::NotRunning)
            break;
    }
    return false;
}
} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void secondCopyLeavesFirstRunning();
    void twoCopiesStartedTogether();
    void missingStyleSheetIsReported();
    void leftoverWebCacheIsRemoved();
    void oldRecordingsAreRemoved();

private:
    QList<QProcess*> m_running;
    QProcess* start(const QString& program, const QString& workDir = QString());
};

QProcess* TestStartup::start(const QString& program, const QString& workDir)
{
    auto* process = new QProcess(this);
    process->setProgram(program);
    if (!workDir.isEmpty())
        process->setWorkingDirectory(workDir);
    process->start();
    // Listed right after starting, so cleanup() finds the process even when a failed check leaves
    // the test early.
    m_running << process;
    return process;
}

void TestStartup::cleanup()
{
    for (QProcess* process : qAsConst(m_running)) {
        if (process->state() != QProcess::NotRunning) {
            // The process must really be gone before the next test, since a copy still running
            // would hold the single-copy lock and make the next one give way.
            process->kill();
            process->waitForFinished(5000);
        }
        delete process;
    }
    m_running.clear();
}

void TestStartup::secondCopyLeavesFirstRunning()
{
    QProcess* first = start(s_program);
    QVERIFY(first->waitForStarted());
    // The first copy holds the lock once its application object exists.
    const QString lock = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")) + QStringLiteral("/Quillmate-student.lock");
    // Waiting for the lock file settles the order; without it the second copy could take the lock
    // and the first would be the one to leave.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lock), 15000);

    QProcess* second = start(s_program);
    QVERIFY(second->waitForFinished(15000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    // A refused copy also exits with code 0, so the message is what tells a refusal from an
    // ordinary exit.
    QVERIFY(QString::fromUtf8(second->readAllStandardError()).contains(QStringLiteral("只能启动一个进程！")));

    QVERIFY(!first->waitForFinished(500));
    // Needed beside the wait above, because waitForFinished() also returns false for a process
    // that has already ended.
    QCOMPARE(first->state(), QProcess::Running);
}

void TestStartup::twoCopiesStartedTogether()
{
    // Neither start waits for the other, so either copy may win and the test has to find out which
    // one did.
    QProcess* one = start(s_program);
    QProcess* other = start(s_program);
    QVERIFY(one->waitForStarted());
    QVERIFY(other->waitForStarted());

    // Exactly one of them gives way, with the warning and exit code 0.
    QTRY_VERIFY_WITH_TIMEOUT(one->state() == QProcess::NotRunning || other->state() == QProcess::NotRunning, 15000);
    QProcess* refused = one->state() == QProcess::NotRunning ? one : other;
    QProcess* kept = refused == one ? other : one;
    QCOMPARE(refused->exitStatus(), QProcess::NormalExit);
    QCOMPARE(refused->exitCode(), 0);
    QVERIFY(QString::fromUtf8(refused->readAllStandardError()).contains(QStringLiteral("只能启动一个进程！")));
    QVERIFY(!kept->waitForFinished(1000));
    // Had both given way, the wait above would still return false; this state check is what
    // catches it.
    QCOMPARE(kept->state(), QProcess::Running);
}

void TestStartup::missingStyleSheetIsReported()
{
    // A copy of the program in a folder without qss/ beside it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("Quillmate-student"));
    // QFile::copy() carries the permissions over, so the copy can be run.
    QVERIFY(QFile::copy(s_program, copy));
    QProcess* process = start(copy);
    QVERIFY(process->waitForStarted());
    QVERIFY(waitForOutput(*process, QStringLiteral("加载样式表失败！"), 15000));
    // A missing style sheet is only reported; the program has to keep running without it.
    QCOMPARE(process->state(), QProcess::Running);
}

void TestStartup::leftoverWebCacheIsRemoved()
{
    const QString cache = programFolder(QStandardPaths::GenericCacheLocation) + QStringLiteral("/webCache");
    // The file lies one folder down, so clearing only the top level of the cache would not remove
    // it.
    QVERIFY(QDir().mkpath(cache + QStringLiteral("/old")));
    QFile leftover(cache + QStringLiteral("/old/picture.png"));
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.write("x");
    leftover.close();

    QProcess* process = start(s_program);
    QVERIFY(process->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(leftover.fileName()), 15000);
    QCOMPARE(process->state(), QProcess::Running);
}

void TestStartup::oldRecordingsAreRemoved()
{
    const QString privateDir = programFolder(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/tmp/");
    QVERIFY(QDir().mkpath(privateDir + QStringLiteral("recordings")));
    const QDateTime twoDaysAgo = QDateTime::currentDateTime().addDays(-2);
    // Writes a small file and, when given a valid time, sets its modification time. An invalid
    // QDateTime leaves the file dated now. Returns false if opening, flushing or dating fails.
    const auto write = [](const QString& path, const QDateTime& modified) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("ID3");
        // Written out first, or closing the file would stamp it anew.
        return file.flush() && (!modified.isValid() || file.setFileTime(modified, QFileDevice::FileModificationTime));
    };
    // A homework's recordings from two days ago and from now, and an old file of another kind beside
    // the recordings' folder.
    const QString old = privateDir + QStringLiteral("recordings/subject1-aBcDeF.mp3");
    const QString fresh = privateDir + QStringLiteral("recordings/subject2-aBcDeF.mp3");
    const QString other = privateDir + QStringLiteral("Companion-aBcDeF.xml");
    QVERIFY(write(old, twoDaysAgo));
    QVERIFY(write(fresh, QDateTime()));
    QVERIFY(write(other, twoDaysAgo));

    QProcess* process = start(s_program);
    QVERIFY(process->waitForStarted());
    // Waiting for the old recording to go shows that the clean-up has run; checked any earlier,
    // the two files below would exist whatever it does.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(old), 15000);
    QVERIFY(QFileInfo::exists(fresh));
    // This file is as old as the removed recording, so age alone must not be enough for removal.
    QVERIFY(QFileInfo::exists(other));
    QCOMPARE(process->state(), QProcess::Running);
}

// The test shows no windows itself, so a core application is enough to run the processes and
// timers.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
