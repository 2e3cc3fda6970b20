/*
 * Runs LuHttpFileDownloader against an HTTP service started by the test itself and compares what
 * it signals with what ends up on disk. The tests attach their signal spies before calling
 * download(), because a refused call reports its end before it returns. Service, routes and
 * temporary directory are shared by the whole run, so init() puts pace, hit counts and scripts
 * back before a test. Tests that write a time-out to the settings file take it out again before
 * their first check, since a failed check leaves the function at once.
 */
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "localservice.h"
#include "staticfiles.h"
#include "service/luhttpfiledownloader.h"

namespace {
// A file that takes three seconds at the pace of the stall tests.
constexpr int s_pacedBytes = 240 * 1000;
// Bytes per second: 240000 / 80000 gives the three seconds. The one-second time-outs and the 2500
// ms lower bound in timeOutBoundsAStall() depend on this ratio.
constexpr qint64 s_pacedRate = 80 * 1000;
} // namespace

// Qt Test runs the private slots in the order declared here, init() before each test and each data
// row. A slot ending in _data fills the table for the slot of the same name.
class TestFileDownloader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void downloadsListIntoFiles();
    void sameOriginRedirectIsFollowed();
    void failedAnswerIsNotSaved_data();
    void failedAnswerIsNotSaved();
    void refusedUrlEndsAtOnce_data();
    void refusedUrlEndsAtOnce();
    void timeoutAgainstSilentServer();
    void silentServerFailsWithoutTimeout();
    void timeOutBoundsAStall_data();
    void timeOutBoundsAStall();
    void callsWhileBusyDoNotEndTheRun();
    void unequalListsAreRefused();

private:
    // The path is appended as it is, so it has to begin with a slash.
    QString url(const QString& path) const { return m_service.baseUrl() + path; }
    QString localPath(const QString& name) const { return m_dir.filePath(name); }

    lutest::LocalService m_service;
    lutest::StaticFiles m_files;
    // Removed with its contents when the test object goes. Until then files stay, so the tests use
    // different names and do not meet each other's leftovers.
    QTemporaryDir m_dir;
};

void TestFileDownloader::initTestCase()
{
    // A failure in here makes Qt Test skip all the tests.
    QVERIFY(m_dir.isValid());
    // The spies keep signal arguments as QVariants, so the pointer type must be known before the
    // first spy on fileDownloadFinished is made.
    qRegisterMetaType<QFile*>();
    m_files.addSamples();
    m_files.addSilentRoute(QStringLiteral("/silent.bin"));
    m_files.addFile(QStringLiteral("/paced.bin"), QByteArray(s_pacedBytes, 'p'));
    m_files.registerRoutes(m_service.server());
    QVERIFY(m_service.start());
}

void TestFileDownloader::init()
{
    // Otherwise the slow or stalling pace of timeOutBoundsAStall() would carry over into the tests
    // after it.
    m_files.setPace(lutest::Pace());
    // callsWhileBusyDoNotEndTheRun() needs counts from zero: earlier tests have asked for the same
    // silent route and the same sample picture.
    m_files.clearHits();
    m_service.clearScripts();
}

void TestFileDownloader::downloadsListIntoFiles()
{
    LuHttpFileDownloader downloader;
    QSignalSpy finished(&downloader, &LuHttpFileDownloader::downloadFinished);
    QSignalSpy fileFinished(&downloader, &LuHttpFileDownloader::fileDownloadFinished);
    QFile picture(localPath(QStringLiteral("picture.png")));
    QFile work(localPath(QStringLiteral("work.xml")));
    // The file is truncated before it is written.
    QVERIFY(work.open(QIODevice::WriteOnly));
    // Old contents: whatever is left of these bytes would break the comparison with the sample XML
    // below.
    work.write(QByteArray(10000, 'x'));
    work.close();

    // The lists are matched by position: the first URL goes into the first file, the second into
    // the second.
    downloader.download(
        QList<QUrl> { QUrl(url(QStringLiteral("/samples/a.png"))), QUrl(url(QStringLiteral("/samples/work.xml"))) },
        QList<QFile*> { &picture, &work });

    // wait() runs the event loop and sees just the signals that come after it is called. That
    // suits a run that has to go over the network; a refused call has already signalled by then
    // and is checked without waiting.
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    // One signal per file, in list order, and a single one for the whole run.
    QCOMPARE(fileFinished.size(), 2);
    QCOMPARE(fileFinished.at(0).first().value<QFile*>(), &picture);
    QCOMPARE(fileFinished.at(1).first().value<QFile*>(), &work);
    // The downloader has closed the file. The open() below relies on that, as a QFile that is
    // already open cannot be opened again.
    QVERIFY(!picture.isOpen());
    QVERIFY(picture.open(QIODevice::ReadOnly));
    QCOMPARE(picture.readAll(), lutest::StaticFiles::samplePng());
    QVERIFY(work.open(QIODevice::ReadOnly));
    QCOMPARE(work.readAll(), lutest::StaticFiles::sampleWorkXml());
}

void TestFileDownloader::sameOriginRedirectIsFollowed()
{
    lutest::Script redirect;
    redirect.location = url(QStringLiteral("/samples/c.gif"));
    // This text must not end up in the file: the comparison below allows the bytes of the
    // redirect's target and nothing else.
    redirect.fixedBody = QByteArray("this redirect page is no picture");
    m_service.script(QStringLiteral("/moved.gif"), redirect);

    LuHttpFileDownloader downloader;
    QSignalSpy finished(&downloader, &LuHttpFileDownloader::downloadFinished);
    QFile file(localPath(QStringLiteral("moved.gif")));
    downloader.download(QUrl(url(QStringLiteral("/moved.gif"))), &file, -1);

    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), lutest::StaticFiles::sampleGif());
}

void TestFileDownloader::failedAnswerIsNotSaved_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("location");

    // No script and no route exist for this path, so the service's own 404 answer is used.
    QTest::newRow("404 error page") << "/no/such/file.exe" << 404 << "";
    QTest::newRow("500 error page") << "/broken.exe" << 500 << "";
    QTest::newRow("redirect to another host") << "/elsewhere.exe" << 302 << "http://localhost:%1/samples/a.png";
    // The target is the scripted path itself, so following it would never reach a file. The run
    // has to give up within the ten seconds waited for.
    QTest::newRow("redirect loop") << "/loop.exe" << 302 << "http://127.0.0.1:%1/loop.exe";
}

void TestFileDownloader::failedAnswerIsNotSaved()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QString, location);

    lutest::Script script;
    script.httpStatus = status;
    if (!location.isEmpty())
        script.location = location.arg(m_service.port());
    if (status != 404)
        m_service.script(path, script);

    LuHttpFileDownloader downloader;
    QSignalSpy finished(&downloader, &LuHttpFileDownloader::downloadFinished);
    QSignalSpy fileFinished(&downloader, &LuHttpFileDownloader::fileDownloadFinished);
    QFile file(localPath(QStringLiteral("failed.bin")));
    downloader.download(QUrl(url(path)), &file, -1);

    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    // A failed file is reported too, so a caller counting files is not left waiting.
    QCOMPARE(fileFinished.size(), 1);
    // QFileInfo gives size 0 for a missing file as well as for an empty one, so both are accepted.
    // A saved error page would show as a larger size.
    QCOMPARE(QFileInfo(file.fileName()).size(), 0);
}

void TestFileDownloader::refusedUrlEndsAtOnce_data()
{
    QTest::addColumn<QString>("address");

    QTest::newRow("empty") << "";
    QTest::newRow("local file") << "file:///etc/hostname";
    QTest::newRow("ftp") << "ftp://127.0.0.1/a.png";
    // Scheme and path are there, but the host between the second and third slash is empty.
    QTest::newRow("no host") << "http:///samples/a.png";
}

void TestFileDownloader::refusedUrlEndsAtOnce()
{
    QFETCH(QString, address);

    LuHttpFileDownloader downloader;
    QSignalSpy finished(&downloader, &LuHttpFileDownloader::downloadFinished);
    QFile file(localPath(QStringLiteral("refused.bin")));
    // The second download below leaves this file behind, so without the removal the exists() check
    // would fail from the second row on.
    file.remove();
    downloader.download(QUrl(address), &file, -1);

    // Checked without running the event loop: the refusal has to be signalled inside download().
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(!file.exists());

    // The downloader is idle again.
    downloader.download(QUrl(url(QStringLiteral("/samples/b.jpg"))), &file, -1);
    // The spy now holds two runs, the refused one first, which is why last() is read.
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.last().first().toBool(), true);
}

void TestFileDownloader::timeoutAgainstSilentServer()
{
    LuHttpFileDownloader downloader;
    QSignalSpy finished(&downloader, &LuHttpFileDownloader::downloadFinished);
    QSignalSpy fileFinished(&downloader, &LuHttpFileDownloader::fileDownloadFinished);
    QFile file(localPath(QStringLiteral("silent.bin")));

    QElapsedTimer clock;
    clock.start();
    downloader.download(QUrl(url(QStringLiteral("/silent.bin"))), &file, 5);
    QVERIFY(finished.wait(15000));
    // Read before the silent route is released, so that the clean-up does not count as waiting
    // time.
    const qint64 elapsed = clock.elapsed();
    m_files.releaseSilent();

    // Five seconds were asked for: 100 ms of slack below, three seconds above for a busy machine.
    QVERIFY2(elapsed >= 4900 && elapsed < 8000, qPrintable(QString::number(elapsed)));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(fileFinished.size(), 1);
    // The request was not sent a second time after the time-out.
    QCOMPARE(m_files.hitCount(QStringLiteral("/silent.bin")), 1);
}

// The installer is fetched without a time-out of its own: a server that takes the request and never
// sends a byte still ends the run, after the request time-out.
void TestFileDownloader::silentServerFailsWithoutTimeout()
{
    // A relative name, so the file lies in the current working directory. sync() writes the value
    // out before the downloader is made.
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Classroom/requestTimeoutMs"), 1000);
    settings.sync();
    LuHttpFileDownloader downloader;
    QSignalSpy finished(&downloader, &LuHttpFileDownloader::downloadFinished);
    QFile file(localPath(QStringLiteral("stalled.bin")));

    downloader.download(QUrl(url(QStringLiteral("/silent.bin"))), &file, -1);
    // Kept in a variable instead of being checked here: a failed check would return and leave the
    // one-second setting to the tests that follow.
    const bool ended = finished.wait(15000);
    m_files.releaseSilent();
    settings.remove(QStringLiteral("Classroom/requestTimeoutMs"));
    settings.sync();

    QVERIFY(ended);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    // Tells a silent server apart from a file that could not be written.
    QVERIFY(!downloader.writeFailed());
}

void TestFileDownloader::timeOutBoundsAStall_data()
{
    QTest::addColumn<int>("timeoutSeconds");
    // Bytes sent before the server goes quiet; -1 means it never does.
    QTest::addColumn<qint64>("stallAfter");
    QTest::addColumn<bool>("ok");
    // Time-outs of one second (the file's own, or the request time-out for none) against a file
    // that takes three.
    QTest::newRow("own time-out, bytes keep coming") << 1 << qint64(-1) << true;
    QTest::newRow("no time-out of its own, bytes keep coming") << -1 << qint64(-1) << true;
    QTest::newRow("own time-out, stalls after a third") << 1 << qint64(s_pacedBytes / 3) << false;
    QTest::newRow("no time-out of its own, stalls after a third") << -1 << qint64(s_pacedBytes / 3) << false;
}

void TestFileDownloader::timeOutBoundsAStall()
{
    // A file on a slow line takes as long as its bytes take; only a stall as long as the time-out
    // ends it.
    QFETCH(int, timeoutSeconds);
    QFETCH(qint64, stallAfter);
    QFETCH(bool, ok);
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Classroom/requestTimeoutMs"), 1000);
    settings.sync();
    lutest::Pace pace;
    pace.bytesPerSecond = s_pacedRate;
    // 8000 bytes at 80000 per second make one piece every 100 ms, 30 pieces in all. The gaps are
    // far below the one-second time-out, so a healthy transfer does not trip it.
    pace.pieceBytes = 8000;
    pace.stallAfterBytes = stallAfter;
    m_files.setPace(pace);

    LuHttpFileDownloader downloader;
    QSignalSpy finished(&downloader, &LuHttpFileDownloader::downloadFinished);
    QFile file(localPath(QStringLiteral("paced.bin")));
    QElapsedTimer clock;
    clock.start();
    downloader.download(QUrl(url(QStringLiteral("/paced.bin"))), &file, timeoutSeconds);
    const bool ended = finished.wait(20000);
    const qint64 elapsed = clock.elapsed();
    m_files.releaseSilent();
    settings.remove(QStringLiteral("Classroom/requestTimeoutMs"));
    settings.sync();

    QVERIFY(ended);
    QCOMPARE(finished.first().first().toBool(), ok);
    if (ok) {
        // Well beyond one second: the time-out cannot have been applied to the transfer as a
        // whole.
        QVERIFY2(elapsed >= 2500, qPrintable(QString::number(elapsed)));
        QCOMPARE(file.size(), qint64(s_pacedBytes));
    } else {
        // The last piece of the third goes out after 0.9 s; nothing more for the one-second bound.
        const qint64 stalledAt = (stallAfter - 8000) * 1000 / s_pacedRate;
        // With a stall after 80000 bytes stalledAt is 72000 * 1000 / 80000 = 900, so the run has
        // to end between 1850 and 4900 ms. An earlier end would mean the time-out was not started
        // afresh by arriving bytes.
        QVERIFY2(elapsed >= stalledAt + 950 && elapsed < stalledAt + 4000, qPrintable(QString::number(elapsed)));
    }
}

void TestFileDownloader::callsWhileBusyDoNotEndTheRun()
{
    LuHttpFileDownloader downloader;
    QSignalSpy finished(&downloader, &LuHttpFileDownloader::downloadFinished);
    QFile file(localPath(QStringLiteral("busy.bin")));
    QFile other(localPath(QStringLiteral("other.bin")));

    downloader.download(QUrl(url(QStringLiteral("/silent.bin"))), &file, -1);
    // The request has reached the server, so the run is truly under way when the next calls come.
    QTRY_COMPARE(m_files.hitCount(QStringLiteral("/silent.bin")), 1);

    // On an idle downloader an empty URL ends in a failed downloadFinished. During a run it must
    // stay quiet, or the owner of the running download would take that signal for its own.
    downloader.download(QUrl(), &other, -1);
    downloader.download(QUrl(url(QStringLiteral("/samples/a.png"))), &other, -1);
    downloader.download(QList<QUrl> { QUrl(url(QStringLiteral("/samples/a.png"))) }, QList<QFile*> { &other });
    QCOMPARE(finished.size(), 0);

    // Abort fails the running file and ends the run, once.
    downloader.abort();
    // Works whether abort() signals at once or later; wait() would miss a signal sent inside the
    // call.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    m_files.releaseSilent();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    // The calls made during the run were dropped, not queued for afterwards.
    QCOMPARE(m_files.hitCount(QStringLiteral("/samples/a.png")), 0);
    QVERIFY(!other.exists());
}

void TestFileDownloader::unequalListsAreRefused()
{
    LuHttpFileDownloader downloader;
    QSignalSpy finished(&downloader, &LuHttpFileDownloader::downloadFinished);
    QFile file(localPath(QStringLiteral("unequal.bin")));

    // Two URLs for one file: the list is refused as a whole, within the call, instead of fetching
    // the pair that matches.
    downloader.download(
        QList<QUrl> { QUrl(url(QStringLiteral("/samples/a.png"))), QUrl(url(QStringLiteral("/samples/b.jpg"))) },
        QList<QFile*> { &file });
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), false);

    // Not left busy: the next run goes through.
    downloader.download(QUrl(url(QStringLiteral("/samples/b.jpg"))), &file, -1);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.last().first().toBool(), true);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), lutest::StaticFiles::sampleJpg());
}

QTEST_GUILESS_MAIN(TestFileDownloader)
#include "tst_filedownloader.moc"
