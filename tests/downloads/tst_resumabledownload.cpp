/*
 * Runs downloads through HttpDownloadMgr against a local HTTP service, then compares the files on
 * disk, the signals received and the requests that the service recorded. An unfinished download is
 * a ".tmp" file beside a ".cfg" holding the size and stamp of the remote file; several tests forge
 * that pair, or produce it by breaking a transfer, and then check where the next request starts.
 * Results arrive through TaskListener's queued signals, so a test has to wait on a signal spy
 * before it looks at files. The service and its files are shared by the tests, while init()
 * supplies a new save folder and puts pacing, cutting and Range handling back to normal.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "localservice.h"
#include "staticfiles.h"
#include "core/threadmanager.h"
#include "service/httpdownload.h"
#include "service/httpdownloadinterface.h"
#include "service/httpdownloadmgr.h"

namespace {

// The size also seeds the generator, so a given size yields the same bytes in each run and a
// failed comparison can be repeated.
QByteArray randomBytes(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(size);
    for (char& c : data)
        c = char(generator.bounded(256));
    return data;
}

// A file that cannot be opened reads as "<missing>", so a comparison with the expected bytes fails
// and shows why, where an empty array could pass for an empty file.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The check macros return from this helper alone: after a failure the calling test is marked as
// failed but still runs on.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(data), qint64(data.size()));
}

// Zero or less removes the key instead of storing it, so that no override stays behind in the
// settings file, which is found relative to the working directory.
void setRequestTimeout(int ms)
{
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    if (ms > 0)
        settings.setValue(QStringLiteral("Classroom/requestTimeoutMs"), ms);
    else
        settings.remove(QStringLiteral("Classroom/requestTimeoutMs"));
    settings.sync();
}

// Forges the record that an earlier download would have left, under the same keys that
// interruptedDownloadResumes() reads back. The destructor of QSettings writes the file, so it is
// on disk when this returns.
void writeCfg(const QString& path, qint64 size, qint64 stamp)
{
    QSettings cfg(path, QSettings::IniFormat);
    cfg.beginGroup(QStringLiteral("cfg"));
    cfg.setValue(QStringLiteral("size"), size);
    cfg.setValue(QStringLiteral("stamp"), stamp);
}

} // namespace

// Brings the signals of a task's interface, emitted on the network thread, to the test's thread.
class TaskListener : public QObject {
    Q_OBJECT

public:
    // The task id is set before the interface reaches the manager and comes back as the last
    // argument of both signals. The queued connections need a running event loop in the test's
    // thread, such as the one inside QSignalSpy::wait().
    explicit TaskListener(int taskId)
        : downloadInterface(new HttpDownloadInterface)
    {
        downloadInterface->setTaskId(taskId);
        connect(downloadInterface, &HttpDownloadInterface::sigDownloadProgress, this, &TaskListener::progress,
            Qt::QueuedConnection);
        connect(downloadInterface, &HttpDownloadInterface::sigDownFinished, this, &TaskListener::finished,
            Qt::QueuedConnection);
    }
    // deleteLater() leaves the deletion to the thread the interface lives in, where events for it
    // may still be pending. The pointer is null after the shut-down test has deleted the interface
    // itself.
    ~TaskListener() override
    {
        if (downloadInterface)
            downloadInterface->deleteLater();
    }

    // Owned by the listener. Code that deletes it earlier must set it to null, or the destructor
    // would use a dead object.
    HttpDownloadInterface* downloadInterface;

signals:
    void progress(int percent, int taskId);
    void finished(bool ok, QString text, int taskId);
};

// Qt Test runs the private slots in the order of their declaration, with init() and cleanup()
// around each test function and each data row. The shut-down test stands last because it destroys
// the manager and the threads that the other tests use.
class TestResumableDownload : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void targetFileName_data();
    void targetFileName();
    void arithmetic();
    void downloadsWholeFile();
    void resumesFromPartialFiles_data();
    void resumesFromPartialFiles();
    void interruptedDownloadResumes();
    void cancelledTaskLeavesFilesAndSameTargetIsNotShared();
    void failsWithoutTouchingFiles_data();
    void failsWithoutTouchingFiles();
    void existingTargetIsNotDownloaded();
    void resumesBeyondTwoGiB();
    void shutDownWithTasksRunning();

private:
    QString url(const QString& path) const { return m_service.baseUrl() + path; }
    QString target(const QString& name) const { return QDir(m_saveDir->path()).filePath(name); }
    // Whole seconds since the epoch, the form in which the ".cfg" keeps the stamp; one second of
    // difference already makes another version.
    qint64 stamp() const { return m_files.lastModified().toSecsSinceEpoch(); }
    QList<lutest::StaticFiles::Hit> gets(const QString& path) const;

    lutest::LocalService m_service;
    lutest::StaticFiles m_files;
    // Held by pointer so that init() can put a new folder in place; resetting it deletes the
    // folder with whatever ".tmp" and ".cfg" files a test left.
    std::unique_ptr<QTemporaryDir> m_saveDir;
    const QByteArray m_payload = randomBytes(256 * 1024);
};

// Filters the recorded hits and keeps their order, leaving out the HEAD probes, so first() and
// last() on the result mean the first and last transfer of that path.
QList<lutest::StaticFiles::Hit> TestResumableDownload::gets(const QString& path) const
{
    QList<lutest::StaticFiles::Hit> out;
    for (const auto& hit : m_files.hits()) {
        if (hit.path == path && hit.method == QLatin1String("GET"))
            out << hit;
    }
    return out;
}

void TestResumableDownload::initTestCase()
{
    m_files.addFile(QStringLiteral("/files/data.bin"), m_payload);
    // The service knows this path, so the probe succeeds and the download has to fail for want of
    // a file name, not for a missing page.
    m_files.addFile(QStringLiteral("/files/"), m_payload);
    // This route accepts a request and holds back the answer, which the time-out row and the
    // shut-down test both need.
    m_files.addSilentRoute(QStringLiteral("/files/silent.bin"));
    m_files.registerRoutes(m_service.server());
    QVERIFY(m_service.start());
    HttpDownloadMgr::instance();
}

void TestResumableDownload::cleanupTestCase()
{
    // The shut-down test starts one more download after releasing the threads itself, so they have
    // to be released again here.
    ThreadManager::releaseThreads();
}

void TestResumableDownload::init()
{
    m_saveDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_saveDir->isValid());
    m_files.clearHits();
    m_files.setIgnoreRange(false);
    // Zero switches pacing off, and likewise the cut below.
    m_files.setPacing(0, 0);
    m_files.setCutAfter(0);
    // Takes away the short time-out that the row with the silent route sets, which would otherwise
    // apply to the tests that follow.
    setRequestTimeout(0);
}

void TestResumableDownload::cleanup()
{
    m_saveDir.reset();
}

// The expected name is what remains of the last path segment after decoding.
// "a%2F..%2F..%2Fevil.bin" decodes to "a/../../evil.bin", of which the part after the last slash
// is kept. The name is joined to the save folder, so a surviving separator or ".." would place the
// file elsewhere.
void TestResumableDownload::targetFileName_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");

    QTest::newRow("plain") << "http://h/files/report.pdf?x=1"
                           << "report.pdf";
    QTest::newRow("no file name") << "http://h/files/"
                                  << "";
    QTest::newRow("encoded separators") << "http://h/a%2F..%2F..%2Fevil.bin"
                                        << "evil.bin";
    QTest::newRow("encoded dot dot") << "http://h/x/%2E%2E"
                                     << "";
    QTest::newRow("single dot") << "http://h/x/."
                                << "";
    // "%5C" decodes to a backslash, which is dropped and not taken as a separator: "a\..\b.exe"
    // becomes the single name "a..b.exe".
    QTest::newRow("backslashes") << "http://h/a%5C..%5Cb.exe"
                                 << "a..b.exe";
    // "%0A" and "%09" decode to a line feed and a tab, and both vanish from the name.
    QTest::newRow("control characters") << "http://h/bad%0Aname%09.txt"
                                        << "badname.txt";
}

void TestResumableDownload::targetFileName()
{
    QFETCH(QString, address);
    QFETCH(QString, name);
    QCOMPARE(HttpDownLoad::targetFileName(QUrl(address)), name);
}

void TestResumableDownload::arithmetic()
{
    // The third argument counts bytes already on disk and is added to both sides: (1000 + 500) /
    // (1000 + 1000) gives 75.
    QCOMPARE(HttpDownLoad::progressPercent(500, 1000, 1000), 75);
    // Without a usable total, zero here and -1 in the next line, the answer is -1, so there is no
    // division by zero.
    QCOMPARE(HttpDownLoad::progressPercent(0, 0, 0), -1);
    QCOMPARE(HttpDownLoad::progressPercent(10, -1, 0), -1);
    const qint64 threeGiB = 3LL << 30;
    // 3221225972 of 3221226472 bytes is 99.99 percent, cut down to 99 and not rounded up. The sums
    // also exceed 32 bits.
    QCOMPARE(HttpDownLoad::progressPercent(500, 1000, threeGiB), 99);
    QCOMPARE(HttpDownLoad::progressPercent(threeGiB, threeGiB, threeGiB), 100);
    // A value without a date gives 4294967295, the largest unsigned 32-bit number, which stays
    // positive in 64 bits.
    QCOMPARE(HttpDownLoad::stampFromDateTime(QVariant()), 4294967295LL);
    QCOMPARE(HttpDownLoad::stampFromDateTime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC)), 1577934245LL);
}

void TestResumableDownload::downloadsWholeFile()
{
    TaskListener listener(7);
    // The spies are attached before the task is added, so that no early signal is missed.
    QSignalSpy progress(&listener, &TaskListener::progress);
    QSignalSpy finished(&listener, &TaskListener::finished);

    HttpDownloadMgr::instance()->addHttpDownTask(
        url(QStringLiteral("/files/data.bin")), m_saveDir->path(), listener.downloadInterface);

    QVERIFY(finished.wait(10000));
    // On success the text is the full path of the target; the first and last values are the
    // outcome and the listener's id.
    QCOMPARE(finished.first(), (QVariantList { true, target(QStringLiteral("data.bin")), 7 }));
    QCOMPARE(readFile(target(QStringLiteral("data.bin"))), m_payload);
    // The finished download exists under its final name alone: a leftover ".tmp" or ".cfg" would
    // be taken for a partial download.
    QVERIFY(!QFile::exists(target(QStringLiteral("data.bin.tmp"))));
    QVERIFY(!QFile::exists(target(QStringLiteral("data.bin.cfg"))));
    QVERIFY(!progress.isEmpty());
    // Both signals take the same queued way from one sender to one receiver and keep their order,
    // so the last progress is already here once finished has arrived.
    QCOMPARE(progress.last(), (QVariantList { 100, 7 }));
    // A new download costs one HEAD probe and one GET, and the GET has no Range because nothing is
    // on disk yet.
    QCOMPARE(m_files.hitCount(QStringLiteral("/files/data.bin"), QStringLiteral("HEAD")), 1);
    QCOMPARE(gets(QStringLiteral("/files/data.bin")).size(), 1);
    QCOMPARE(gets(QStringLiteral("/files/data.bin")).first().range, QString());
}

void TestResumableDownload::resumesFromPartialFiles_data()
{
    QTest::addColumn<QByteArray>("present");
    QTest::addColumn<bool>("cfgMatches");
    QTest::addColumn<bool>("ignoreRange");
    QTest::addColumn<QString>("firstRange");
    QTest::addColumn<int>("gets");

    const QByteArray head = m_payload.left(100000);
    QTest::newRow("matching cfg resumes") << head << true << false << "bytes=100000-" << 1;
    // The 100000 bytes on disk are wrong on purpose. The server sends the whole file despite the
    // Range, so the result is right only if the task drops them and takes the same answer from
    // byte 0, without a second GET.
    QTest::newRow("server ignores Range") << QByteArray(100000, 'x') << true << true << "bytes=100000-" << 1;
    // The record's stamp is one second off, so the bytes on disk belong to another version: they
    // are dropped and the request goes out without a Range.
    QTest::newRow("cfg of another version starts over") << QByteArray(1000, 'x') << false << false << "" << 1;
    // With 262154 bytes on disk for a file of 262144, the range starts past the end and cannot be
    // served. A second GET without Range then fetches the whole file.
    QTest::newRow("tmp longer than the file starts over")
        << m_payload + QByteArray(10, 'x') << true << false << QString("bytes=%1-").arg(m_payload.size() + 10) << 2;
}

void TestResumableDownload::resumesFromPartialFiles()
{
    QFETCH(QByteArray, present);
    QFETCH(bool, cfgMatches);
    QFETCH(bool, ignoreRange);
    QFETCH(QString, firstRange);
    QFETCH(int, gets);

    m_files.setIgnoreRange(ignoreRange);
    writeFile(target(QStringLiteral("data.bin.tmp")), present);
    writeCfg(target(QStringLiteral("data.bin.cfg")), m_payload.size(), cfgMatches ? stamp() : stamp() - 1);

    TaskListener listener(1);
    QSignalSpy progress(&listener, &TaskListener::progress);
    QSignalSpy finished(&listener, &TaskListener::finished);
    HttpDownloadMgr::instance()->addHttpDownTask(
        url(QStringLiteral("/files/data.bin")), m_saveDir->path(), listener.downloadInterface);

    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(readFile(target(QStringLiteral("data.bin"))), m_payload);
    // The fetched column "gets" hides the method of that name, hence the explicit this.
    const auto requests = this->gets(QStringLiteral("/files/data.bin"));
    QCOMPARE(requests.size(), gets);
    QCOMPARE(requests.first().range, firstRange);
    if (gets > 1)
        QCOMPARE(requests.last().range, QString());
    // Starting over must not push the percentage out of range, for instance by still counting
    // bytes that were dropped.
    for (const QVariantList& step : qAsConst(progress))
        QVERIFY(step.first().toInt() >= 0 && step.first().toInt() <= 100);
    if (cfgMatches && !ignoreRange && gets == 1) {
        // Progress counts the bytes already present.
        QVERIFY(progress.first().first().toInt() >= 100000 * 100 / m_payload.size());
    }
}

void TestResumableDownload::interruptedDownloadResumes()
{
    // The service breaks the connection after 100000 bytes of the 262144.
    m_files.setCutAfter(100000);
    TaskListener first(1);
    QSignalSpy firstFinished(&first, &TaskListener::finished);
    HttpDownloadMgr::instance()->addHttpDownTask(
        url(QStringLiteral("/files/data.bin")), m_saveDir->path(), first.downloadInterface);
    QVERIFY(firstFinished.wait(10000));
    // A broken transfer reports the target path along with false, unlike a failed probe, which
    // reports a message.
    QCOMPARE(firstFinished.first(), (QVariantList { false, target(QStringLiteral("data.bin")), 1 }));

    // The partial data and the version record stay for the next task.
    QCOMPARE(readFile(target(QStringLiteral("data.bin.tmp"))), m_payload.left(100000));
    // This object only reads, so its destructor has nothing to write and does not bring the file
    // back after the second task has removed it.
    QSettings cfg(target(QStringLiteral("data.bin.cfg")), QSettings::IniFormat);
    QCOMPARE(cfg.value(QStringLiteral("cfg/size")).toLongLong(), qint64(m_payload.size()));
    QCOMPARE(cfg.value(QStringLiteral("cfg/stamp")).toLongLong(), stamp());

    // Has to come before the second task, whose remaining 162144 bytes are more than the cut lets
    // through.
    m_files.setCutAfter(0);
    TaskListener second(2);
    QSignalSpy secondFinished(&second, &TaskListener::finished);
    HttpDownloadMgr::instance()->addHttpDownTask(
        url(QStringLiteral("/files/data.bin")), m_saveDir->path(), second.downloadInterface);
    QVERIFY(secondFinished.wait(10000));
    QCOMPARE(secondFinished.first().first().toBool(), true);
    QCOMPARE(gets(QStringLiteral("/files/data.bin")).last().range, QStringLiteral("bytes=100000-"));
    QCOMPARE(readFile(target(QStringLiteral("data.bin"))), m_payload);
}

void TestResumableDownload::cancelledTaskLeavesFilesAndSameTargetIsNotShared()
{
    // At 4096 bytes every 20 ms the 64 chunks take about 1.3 seconds, enough time for the rival
    // task and the cancel to meet a running transfer.
    m_files.setPacing(4096, 20);
    TaskListener first(1);
    QSignalSpy firstProgress(&first, &TaskListener::progress);
    QSignalSpy firstFinished(&first, &TaskListener::finished);
    HttpDownloadMgr::instance()->addHttpDownTask(
        url(QStringLiteral("/files/data.bin")), m_saveDir->path(), first.downloadInterface);
    // The first progress proves that the transfer is under way, so the rival really meets a target
    // in use.
    QVERIFY(firstProgress.wait(10000));

    // A second task for the same target while the first one writes its ".tmp" is refused.
    TaskListener rival(2);
    QSignalSpy rivalFinished(&rival, &TaskListener::finished);
    HttpDownloadMgr::instance()->addHttpDownTask(
        url(QStringLiteral("/files/data.bin")), m_saveDir->path(), rival.downloadInterface);
    QVERIFY(rivalFinished.wait(10000));
    QCOMPARE(rivalFinished.first(), (QVariantList { false, target(QStringLiteral("data.bin")), 2 }));

    first.downloadInterface->cancel();
    // Cancelling sends no finished signal, so the service's record of the aborted request is what
    // tells that the transfer has ended.
    QTRY_VERIFY_WITH_TIMEOUT(
        !gets(QStringLiteral("/files/data.bin")).isEmpty() && gets(QStringLiteral("/files/data.bin")).first().aborted,
        10000);
    QVERIFY(QFile::exists(target(QStringLiteral("data.bin.cfg"))));
    // Measured after the abort, because the third task must ask for the rest from exactly this
    // byte.
    const qint64 present = QFileInfo(target(QStringLiteral("data.bin.tmp"))).size();
    QVERIFY(present > 0 && present < m_payload.size());

    m_files.setPacing(0, 0);
    TaskListener third(3);
    QSignalSpy thirdFinished(&third, &TaskListener::finished);
    HttpDownloadMgr::instance()->addHttpDownTask(
        url(QStringLiteral("/files/data.bin")), m_saveDir->path(), third.downloadInterface);
    QVERIFY(thirdFinished.wait(10000));
    QCOMPARE(thirdFinished.first().first().toBool(), true);
    QCOMPARE(gets(QStringLiteral("/files/data.bin")).last().range, QStringLiteral("bytes=%1-").arg(present));
    QCOMPARE(readFile(target(QStringLiteral("data.bin"))), m_payload);
    // Checked last, since the event loop has run for the third task by then and would have
    // delivered a late signal of the first.
    QCOMPARE(firstFinished.size(), 0);
}

// "%1" stands for the service's base address and "%2" for the save folder. The heads column counts
// HEAD requests for "/files/" alone, so it is 1 just in the row that uses this address.
void TestResumableDownload::failsWithoutTouchingFiles_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("heads");

    QTest::newRow("local file") << "file:///etc/hostname"
                                << "访问网址错误: 301，访问路径：/etc/hostname" << 0;
    QTest::newRow("probe answers 404") << "%1/nothing.bin"
                                       << "访问网址错误: 203，访问路径：/nothing.bin" << 0;
    QTest::newRow("no file name") << "%1/files/"
                                  << "%2" << 1;
    QTest::newRow("probe never answered") << "%1/files/silent.bin"
                                          << "访问网址错误: 5，访问路径：/files/silent.bin" << 0;
}

void TestResumableDownload::failsWithoutTouchingFiles()
{
    QFETCH(QString, address);
    QFETCH(QString, message);
    QFETCH(int, heads);

    if (address.endsWith(QLatin1String("silent.bin")))
        setRequestTimeout(500);
    TaskListener listener(4);
    QSignalSpy finished(&listener, &TaskListener::finished);
    HttpDownloadMgr::instance()->addHttpDownTask(
        address.contains(QLatin1Char('%')) ? address.arg(m_service.baseUrl()) : address, m_saveDir->path(),
        listener.downloadInterface);
    QVERIFY(finished.wait(10000));

    const QString saveDirText = QDir::toNativeSeparators(m_saveDir->path()) + QDir::separator();
    // arg() fills the lowest numbered placeholder present, which is "%2" here. The message is then
    // the bare folder with its closing separator, as there is no name to append.
    const QString expected = message.contains(QLatin1Char('%')) ? message.arg(saveDirText) : message;
    QCOMPARE(finished.first(), (QVariantList { false, expected, 4 }));
    // The folder must be entirely empty: a failed start leaves no ".tmp" and no ".cfg" either.
    QCOMPARE(QDir(m_saveDir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(m_files.hitCount(QStringLiteral("/files/"), QStringLiteral("HEAD")), heads);
    QCOMPARE(gets(QStringLiteral("/files/")).size(), 0);
}

// A file already under the target name counts as success by its name alone. Its content differs
// from the served file and stays as it is, and no GET is sent.
void TestResumableDownload::existingTargetIsNotDownloaded()
{
    writeFile(target(QStringLiteral("data.bin")), "already here");
    TaskListener listener(5);
    QSignalSpy finished(&listener, &TaskListener::finished);
    HttpDownloadMgr::instance()->addHttpDownTask(
        url(QStringLiteral("/files/data.bin")), m_saveDir->path(), listener.downloadInterface);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first(), (QVariantList { true, target(QStringLiteral("data.bin")), 5 }));
    QCOMPARE(readFile(target(QStringLiteral("data.bin"))), QByteArray("already here"));
    QCOMPARE(gets(QStringLiteral("/files/data.bin")).size(), 0);
}

void TestResumableDownload::resumesBeyondTwoGiB()
{
    // A sparse ".tmp" of 3 GiB: only the last 1000 bytes travel.
    const qint64 present = 3LL << 30;
    // 3221226472 bytes is beyond the 2147483647 of a signed 32-bit number, so an int anywhere on
    // the way would spoil the range, the size or the percentage.
    const qint64 size = present + 1000;
    m_files.addZeroFile(QStringLiteral("/files/huge.bin"), size);
    {
        // The inner block closes the file before the task opens it.
        QFile tmp(target(QStringLiteral("huge.bin.tmp")));
        QVERIFY(tmp.open(QIODevice::WriteOnly));
        QVERIFY(tmp.resize(present));
    }
    writeCfg(target(QStringLiteral("huge.bin.cfg")), size, stamp());

    TaskListener listener(6);
    QSignalSpy progress(&listener, &TaskListener::progress);
    QSignalSpy finished(&listener, &TaskListener::finished);
    HttpDownloadMgr::instance()->addHttpDownTask(
        url(QStringLiteral("/files/huge.bin")), m_saveDir->path(), listener.downloadInterface);
    QVERIFY(finished.wait(20000));
    // Removed before the checks, because a failing check leaves the function at once and the file
    // would stay registered.
    m_files.removeFile(QStringLiteral("/files/huge.bin"));

    QCOMPARE(finished.first(), (QVariantList { true, target(QStringLiteral("huge.bin")), 6 }));
    QCOMPARE(gets(QStringLiteral("/files/huge.bin")).first().range, QStringLiteral("bytes=%1-").arg(present));
    QCOMPARE(QFileInfo(target(QStringLiteral("huge.bin"))).size(), size);
    QVERIFY(!progress.isEmpty());
    // Almost everything is on disk from the start, so the first step is already 99.
    for (const QVariantList& step : qAsConst(progress))
        QVERIFY2(step.first().toInt() >= 99 && step.first().toInt() <= 100, qPrintable(step.first().toString()));
}

// The program's shut-down order (the manager, then the worker threads) while one task waits for its
// probe and another is half-way through its transfer: nothing crashes or hangs, nothing more is
// reported, and the half-done file resumes with the next manager.
void TestResumableDownload::shutDownWithTasksRunning()
{
    // 64 chunks with 50 ms between them take about 3.2 seconds, so the transfer is still running
    // when the shut-down begins.
    m_files.setPacing(4096, 50);
    TaskListener probing(7);
    TaskListener transferring(8);
    QSignalSpy probingFinished(&probing, &TaskListener::finished);
    QSignalSpy transferringProgress(&transferring, &TaskListener::progress);
    QSignalSpy transferringFinished(&transferring, &TaskListener::finished);
    HttpDownloadMgr::instance()->addHttpDownTask(
        url(QStringLiteral("/files/silent.bin")), m_saveDir->path(), probing.downloadInterface);
    // Once the service has seen the HEAD, the first task is surely waiting for its answer.
    QTRY_COMPARE_WITH_TIMEOUT(m_files.hitCount(QStringLiteral("/files/silent.bin"), QStringLiteral("HEAD")), 1, 10000);
    HttpDownloadMgr::instance()->addHttpDownTask(
        url(QStringLiteral("/files/data.bin")), m_saveDir->path(), transferring.downloadInterface);
    QVERIFY(transferringProgress.wait(10000));

    QElapsedTimer clock;
    clock.start();
    HttpDownloadMgr::destroyInstance();
    ThreadManager::releaseThreads();
    // The silent route is released further down, so a shut-down that waited for its answer would
    // exceed this limit or hang.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    // Delivers signals still queued from before the threads ended, so that the empty spies prove
    // that nothing was reported.
    QCoreApplication::processEvents();
    QCOMPARE(probingFinished.size(), 0);
    QCOMPARE(transferringFinished.size(), 0);
    // Their thread has ended: nothing would deliver a later deletion.
    delete probing.downloadInterface;
    // Keeps the listener's destructor from calling deleteLater() on the deleted object.
    probing.downloadInterface = nullptr;
    delete transferring.downloadInterface;
    transferring.downloadInterface = nullptr;
    QVERIFY(QFile::exists(target(QStringLiteral("data.bin.cfg"))));
    const qint64 present = QFileInfo(target(QStringLiteral("data.bin.tmp"))).size();
    QVERIFY2(present > 0 && present < m_payload.size(), qPrintable(QString::number(present)));
    m_files.releaseSilent();

    m_files.setPacing(0, 0);
    TaskListener next(9);
    QSignalSpy nextFinished(&next, &TaskListener::finished);
    // Asking for the instance after destroyInstance() has to yield a working new manager, which
    // knows the partial file from the disk alone.
    HttpDownloadMgr::instance()->addHttpDownTask(
        url(QStringLiteral("/files/data.bin")), m_saveDir->path(), next.downloadInterface);
    QVERIFY(nextFinished.wait(10000));
    QCOMPARE(nextFinished.first(), (QVariantList { true, target(QStringLiteral("data.bin")), 9 }));
    QCOMPARE(gets(QStringLiteral("/files/data.bin")).last().range, QStringLiteral("bytes=%1-").arg(present));
    QCOMPARE(readFile(target(QStringLiteral("data.bin"))), m_payload);
}

// Runs without a display, yet with the event loop that the queued signals need.
QTEST_GUILESS_MAIN(TestResumableDownload)
#include "tst_resumabledownload.moc"
