/*
 * Tests the picture cache from the request to the file on disk. netWorkPicturePath() gives an
 * empty string for a picture it does not have and hands the address to LuNetWorkImageDownloader,
 * which lives in a thread of its own; the manager later announces address and path, and from then
 * on returns the path directly. Both objects are singletons and the cache folder is kept between
 * tests, so file numbers and file counts build on what earlier tests fetched. The tests therefore
 * depend on their order and on a cache folder that starts empty.
 */
#include <algorithm>

#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include "localservice.h"
#include "staticfiles.h"
#include "core/lupathmanager.h"
#include "core/threadmanager.h"
#include "service/lunetworkimagedownloader.h"
#include "service/lunetworkpicturemanager.h"

namespace {
// The headers of a 24-bit BMP picture of the given size, without its pixels: enough for a reader to
// tell the size, far too little to decode.
QByteArray bmpHeader(int width, int height)
{
    // The fields are written in file order: 14 bytes of file header, 40 bytes of picture header,
    // then four bytes where the pixels would begin, 58 bytes in all.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // BMP fields are little-endian, while QDataStream writes big-endian unless told otherwise.
    out.setByteOrder(QDataStream::LittleEndian);
    // BMP rows are padded to a multiple of four bytes. A width of 10001 needs 30003 bytes, and
    // (30003 + 3) / 4 * 4 in whole numbers gives 30004.
    const quint32 pixelBytes = quint32((width * 3 + 3) / 4 * 4) * quint32(height);
    // Raw, because the stream operator for strings would put a length in front of the two letters.
    out.writeRawData("BM", 2);
    // The file size announced here includes the pixels that are not written. The last field is the
    // offset of the pixels, 14 + 40 = 54.
    out << quint32(54 + pixelBytes) << quint16(0) << quint16(0) << quint32(54);
    // The header's own size, width and height, one plane, 24 bits per pixel, no compression. Width
    // and height are what the size limits are tested with.
    out << quint32(40) << qint32(width) << qint32(height) << quint16(1) << quint16(24) << quint32(0)
        << quint32(pixelBytes) << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    out.writeRawData("\0\0\0\0", 4);
    return bytes;
}
} // namespace

// The order of the slots matters: threePicturesTwiceEachAreFetchedOnce() expects file numbers 0 to
// 2, the test after it 3 and 4 and five files in the folder. Run alone, that second test fails.
class TestPictureCache : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void suffixComesFromThePath_data();
    void suffixComesFromThePath();
    void threePicturesTwiceEachAreFetchedOnce();
    void refusedAndFailedPicturesAreSilent();
    void oversizedPicturesAreRefused();
    void failedPictureHoldsNothingUp_data();
    void failedPictureHoldsNothingUp();
    void picturesArePrivate();

private:
    QString url(const QString& path) const { return m_service.baseUrl() + path; }

    lutest::LocalService m_service;
    lutest::StaticFiles m_files;
};

void TestPictureCache::initTestCase()
{
    m_files.addSamples();
    // A picture whose name has no suffix: it has to be saved without one, whatever its contents
    // are.
    m_files.addFile(QStringLiteral("/pictures/avatar"), lutest::StaticFiles::sampleBmp());
    m_files.addFile(QStringLiteral("/pictures/run.sh"), QByteArray("#!/bin/sh\n"));
    // The padding alone is as long as the limit, so the sample in front of it takes the reply
    // over.
    m_files.addFile(QStringLiteral("/pictures/heavy.png"),
        lutest::StaticFiles::samplePng() + QByteArray(LuNetWorkImageDownloader::s_maxPictureBytes, '\0'));
    // One pixel over the limit for a side, with just 10001 pixels in total, so the pixel count
    // cannot be what refuses it.
    m_files.addFile(QStringLiteral("/pictures/wide.bmp"), bmpHeader(10001, 1));
    // Both sides are under 10000, but 9000 * 9000 makes 81 million pixels.
    m_files.addFile(QStringLiteral("/pictures/vast.bmp"), bmpHeader(9000, 9000));
    // Exactly on both limits: a side of 10000 and 10000 * 4000 = 40 million pixels. It has to
    // pass, so the limits themselves are allowed values.
    m_files.addFile(QStringLiteral("/pictures/fits.bmp"), bmpHeader(10000, 4000));
    m_files.addSilentRoute(QStringLiteral("/pictures/stalled.png"), 60000);
    m_files.registerRoutes(m_service.server());
    QVERIFY(m_service.start());

    // What the start-up does before any picture is asked for.
    QThread* thread = ThreadManager::imageDownloadThread();
    // An object can be moved only from the thread it lives in, here the test's. This has to come
    // before the first request, so that downloads run in the other thread from the start.
    LuNetWorkImageDownloader::instance()->moveToThread(thread);
    ThreadManager::ensureStarted(thread);
}

void TestPictureCache::cleanupTestCase()
{
    // Done here because the application object still exists at this point.
    ThreadManager::releaseThreads();
}

void TestPictureCache::suffixComesFromThePath_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("png with query") << "http://h/a.png?v=1"
                                    << "png";
    // The suffix is turned to lower case, so the file name does not depend on how the server
    // spells it.
    QTest::newRow("upper case") << "https://h/p/B.JPG"
                                << "jpg";
    // Kept as written, not shortened to jpg.
    QTest::newRow("jpeg") << "http://h/c.jpeg"
                          << "jpeg";
    // What follows the # is not part of the path, so the .exe in it has no say.
    QTest::newRow("webp with fragment") << "http://h/c.webp#x.exe"
                                        << "webp";
    // The path ends in .php, which is no picture suffix, and the query is not searched for a
    // better one.
    QTest::newRow("picture name only in the query") << "http://h/get.php?file=a.png"
                                                    << "";
    QTest::newRow("not a picture") << "http://h/run.exe"
                                   << "";
    QTest::newRow("no suffix") << "http://h/avatar"
                               << "";
    // %2F is an encoded slash. Decoded into a file name, the rest would lead out of the cache
    // folder, so no suffix at all is taken from such an address.
    QTest::newRow("separator in suffix") << "http://h/a.png%2F..%2F..%2Fx"
                                         << "";
}

void TestPictureCache::suffixComesFromThePath()
{
    QFETCH(QString, address);
    QFETCH(QString, suffix);
    // Works on the text alone; the host h is never contacted.
    QCOMPARE(LuNetWorkImageDownloader::pictureSuffix(address), suffix);
}

void TestPictureCache::threePicturesTwiceEachAreFetchedOnce()
{
    LuNetWorkPictureManager* cache = LuNetWorkPictureManager::instance();
    QSignalSpy announced(cache, &LuNetWorkPictureManager::netWorkPictureDownLoadFinishedSignal);
    QList<QThread*> announcingThreads;
    // Ends the connection when the test returns. The cache outlives the test, and the lambda must
    // not run once the list it refers to is gone. Declared after that list, so it is destroyed
    // first.
    QObject context;
    connect(cache, &LuNetWorkPictureManager::netWorkPictureDownLoadFinishedSignal, &context,
        [&] { announcingThreads << QThread::currentThread(); });

    // The query of the second address belongs to the cache's key but not to the path under which
    // the service counts hits.
    const QStringList urls { url(QStringLiteral("/samples/a.png")), url(QStringLiteral("/samples/b.jpg?v=1")),
        url(QStringLiteral("/samples/c.gif")) };
    for (const QString& address : urls) {
        // The first call starts the download, the second finds it still under way. Both return an
        // empty string, and the second must not send another request.
        QCOMPARE(cache->netWorkPicturePath(address), QString());
        QCOMPARE(cache->netWorkPicturePath(address), QString());
    }
    QTRY_COMPARE_WITH_TIMEOUT(announced.size(), 3, 10000);

    // Fetched side by side: numbered in the order they arrived, each with its own suffix.
    const QString folder = LuPathManager::instance()->webCacheDir();
    // Same order as urls, so that one index fits all three lists.
    const QStringList suffixes { QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".gif") };
    const QList<QByteArray> contents { lutest::StaticFiles::samplePng(), lutest::StaticFiles::sampleJpg(),
        lutest::StaticFiles::sampleGif() };
    QStringList arrived;
    for (int n = 0; n < 3; ++n) {
        const QString address = announced.at(n).at(0).toString();
        // n is the order of arrival, i the order of asking. If b.jpg comes in first, n is 0 and i
        // is 1, and the expected name is LuNetWorkImage0.jpg.
        const int i = urls.indexOf(address);
        // Guards the at(i) calls below against an unknown address, and catches one picture
        // announced twice.
        QVERIFY2(i >= 0 && !arrived.contains(address), qPrintable(address));
        arrived.append(address);
        const QString path = announced.at(n).at(1).toString();
        QCOMPARE(path, folder + QStringLiteral("LuNetWorkImage") + QString::number(n) + suffixes.at(i));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), contents.at(i));
        QCOMPARE(announcingThreads.at(n), QThread::currentThread());
        // Arrived pictures come from the cache without a new download.
        QCOMPARE(cache->netWorkPicturePath(address), path);
    }
    // Three calls per picture, two before it arrived and one after, and a single request.
    QCOMPARE(m_files.hitCount(QStringLiteral("/samples/a.png")), 1);
    QCOMPARE(m_files.hitCount(QStringLiteral("/samples/b.jpg")), 1);
    QCOMPARE(m_files.hitCount(QStringLiteral("/samples/c.gif")), 1);
}

void TestPictureCache::refusedAndFailedPicturesAreSilent()
{
    LuNetWorkPictureManager* cache = LuNetWorkPictureManager::instance();
    QSignalSpy announced(cache, &LuNetWorkPictureManager::netWorkPictureDownLoadFinishedSignal);
    // The manager announces successes alone; failures have to be watched at the downloader.
    QSignalSpy failed(LuNetWorkImageDownloader::instance(), &LuNetWorkImageDownloader::downLoadFailedSignal);
    // The total of hits() below is meant to cover this test's requests and no earlier ones.
    m_files.clearHits();

    // Five addresses: the two with other schemes and the missing picture fail, the last two
    // arrive.
    QCOMPARE(cache->netWorkPicturePath(QStringLiteral("file:///etc/hostname")), QString());
    QCOMPARE(cache->netWorkPicturePath(QStringLiteral("ftp://127.0.0.1/samples/a.png")), QString());
    QCOMPARE(cache->netWorkPicturePath(url(QStringLiteral("/missing.png"))), QString());
    QCOMPARE(cache->netWorkPicturePath(url(QStringLiteral("/pictures/run.sh"))), QString());
    QCOMPARE(cache->netWorkPicturePath(url(QStringLiteral("/pictures/avatar"))), QString());
    QTRY_COMPARE_WITH_TIMEOUT(announced.size(), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 3, 10000);

    // The error page counted no number; a name without a picture suffix gets no suffix.
    const QString folder = LuPathManager::instance()->webCacheDir();
    // The previous test used numbers 0 to 2. Had a failure taken a number, there would be a gap
    // here.
    QCOMPARE(announced.at(0).at(1).toString(), folder + QStringLiteral("LuNetWorkImage3"));
    QCOMPARE(announced.at(1).at(1).toString(), folder + QStringLiteral("LuNetWorkImage4"));
    // Either of the two may come first, so the addresses are looked up without regard to order.
    const QStringList arrived { announced.at(0).at(0).toString(), announced.at(1).at(0).toString() };
    QVERIFY(arrived.contains(url(QStringLiteral("/pictures/avatar"))));
    QVERIFY(arrived.contains(url(QStringLiteral("/pictures/run.sh"))));
    // Three files from the previous test and two from this one; the failures left nothing behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 5);
    // Requests for the script and the avatar. The local file and the ftp address never reach the
    // service, and the missing picture is not among its files.
    QCOMPARE(m_files.hits().size(), 2);
    // A failure is not remembered as a path: the answer stays empty.
    QCOMPARE(cache->netWorkPicturePath(url(QStringLiteral("/missing.png"))), QString());
}

void TestPictureCache::oversizedPicturesAreRefused()
{
    LuNetWorkPictureManager* cache = LuNetWorkPictureManager::instance();
    QSignalSpy announced(cache, &LuNetWorkPictureManager::netWorkPictureDownLoadFinishedSignal);
    QStringList failed;
    QObject context;
    connect(LuNetWorkImageDownloader::instance(), &LuNetWorkImageDownloader::downLoadFailedSignal, &context,
        [&](const QString& address) {
            // The previous test ended by asking for /missing.png again, and a late failure of that
            // one must not be counted here.
            if (address.contains(QLatin1String("/pictures/")))
                failed << address;
        });
    const QString folder = LuPathManager::instance()->webCacheDir();
    const int filesBefore = QDir(folder).entryList(QDir::Files).size();

    // Over 20 MiB; one side over 10000 pixels; over 40 million pixels: refused. The last one fits:
    // only its header is read here, and it is saved as any other picture.
    for (const QString& path : { QStringLiteral("/pictures/heavy.png"), QStringLiteral("/pictures/wide.bmp"),
             QStringLiteral("/pictures/vast.bmp"), QStringLiteral("/pictures/fits.bmp") })
        QCOMPARE(cache->netWorkPicturePath(url(path)), QString());
    // Fetched side by side: the small ones may be in before the heavy one is refused.
    QTRY_COMPARE_WITH_TIMEOUT(announced.size(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 3, 10000);
    QCOMPARE(announced.at(0).at(0).toString(), url(QStringLiteral("/pictures/fits.bmp")));
    // The refused pictures leave no file, not even a partial one.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), filesBefore + 1);

    QString errors;
    // Every error log in the folder is read into one text, so the search does not depend on the
    // first part of the file names.
    QDirIterator it(LuPathManager::instance()->logDir(), { QStringLiteral("*_error.txt") }, QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            errors += QString::fromLocal8Bit(file.readAll());
    }
    // 20 * 1024 * 1024 = 20971520. This picture is refused for its length in bytes, the next two
    // for the size given in their headers, hence the different messages.
    QVERIFY2(errors.contains(url(QStringLiteral("/pictures/heavy.png"))
                 + QStringLiteral(" reply larger than 20971520 bytes refused")),
        qPrintable(errors));
    QVERIFY(errors.contains(
        url(QStringLiteral("/pictures/wide.bmp")) + QStringLiteral(" picture too large to decode, refused")));
    QVERIFY(errors.contains(
        url(QStringLiteral("/pictures/vast.bmp")) + QStringLiteral(" picture too large to decode, refused")));
    // Its pixels are missing, but that is no error at this stage: nothing has tried to decode it.
    QVERIFY(!errors.contains(QStringLiteral("fits.bmp")));
}

void TestPictureCache::failedPictureHoldsNothingUp_data()
{
    // Stalled head pictures asked for first, then the class-record covers and homework pictures.
    // Up to one fewer than the pictures fetched at once, the others arrive within the request time-out;
    // more stalled pictures than that hold the others up for one time-out, never one per stalled
    // picture.
    QTest::addColumn<int>("stalled");
    QTest::addColumn<int>("missing");
    // How many whole time-outs the last good picture may have to sit through.
    QTest::addColumn<int>("timeOutsBefore");
    const int most = LuNetWorkImageDownloader::s_maxAtOnce;
    QTest::newRow("none stalled") << 0 << 0 << 0;
    QTest::newRow("one stalled") << 1 << 0 << 0;
    QTest::newRow("one missing") << 0 << 1 << 0;
    // One place stays free, and the six good pictures have to go through it one after the other.
    QTest::newRow("all but one place stalled") << most - 1 << 0 << 0;
    // The stalled pictures take all places at first, so nothing arrives until the first time-out
    // frees them. The two left over then stall in turn while the good pictures use the other
    // places.
    QTest::newRow("more stalled than places") << most + 2 << 0 << 1;
}

void TestPictureCache::failedPictureHoldsNothingUp()
{
    QFETCH(int, stalled);
    QFETCH(int, missing);
    QFETCH(int, timeOutsBefore);
    const int timeoutMs = 1500;
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Classroom/requestTimeoutMs"), timeoutMs);
    settings.sync();
    LuNetWorkImageDownloader* downloader = LuNetWorkImageDownloader::instance();
    LuNetWorkPictureManager* cache = LuNetWorkPictureManager::instance();
    QElapsedTimer clock;
    QStringList failed;
    QStringList announced;
    // -1 stands for "nothing yet", as 0 ms would be a valid reading.
    qint64 lastArrival = -1;
    qint64 firstFailure = -1;
    QObject context;
    // Addresses of their own in each row: the cache keeps what earlier rows fetched.
    static int s_row = 0;
    // Gives addresses such as ...?row=2&n=0. The path stays the same, so the service answers as
    // before, while the cache sees a new picture.
    const QString row = QStringLiteral("?row=") + QString::number(++s_row);
    connect(downloader, &LuNetWorkImageDownloader::downLoadFailedSignal, &context, [&](const QString& address) {
        // Leaves out failures from other rows. The & after the number keeps row=1 from also
        // matching row=10.
        if (!address.contains(row + QLatin1Char('&')))
            return;
        failed << address;
        if (firstFailure < 0)
            firstFailure = clock.elapsed();
    });
    connect(cache, &LuNetWorkPictureManager::netWorkPictureDownLoadFinishedSignal, &context,
        [&](const QString& address, const QString&) {
            announced << address;
            lastArrival = clock.elapsed();
        });

    // The number n makes these different pictures to the cache; with equal addresses they would be
    // merged into one download and take one place.
    QStringList heads;
    for (int i = 0; i < stalled; ++i)
        heads << url(QStringLiteral("/pictures/stalled.png")) + row + QStringLiteral("&n=%1").arg(i);
    for (int i = 0; i < missing; ++i)
        heads << url(QStringLiteral("/pictures/gone.png")) + row + QStringLiteral("&n=%1").arg(i);
    // Six pictures from four samples. The repeated ones differ in k and are downloaded separately.
    QStringList behind;
    const QStringList samples { QStringLiteral("a.png"), QStringLiteral("b.jpg"), QStringLiteral("c.gif"),
        QStringLiteral("d.bmp"), QStringLiteral("a.png"), QStringLiteral("b.jpg") };
    for (int i = 0; i < samples.size(); ++i)
        behind << url(QStringLiteral("/samples/") + samples.at(i)) + row + QStringLiteral("&k=%1").arg(i);
    clock.start();
    // The order is the point of the test: the failing pictures are asked for first and get the
    // places first.
    for (const QString& address : heads + behind)
        QCOMPARE(cache->netWorkPicturePath(address), QString());

    QTRY_COMPARE_WITH_TIMEOUT(announced.size(), behind.size(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), heads.size(), 20000);
    // Not before both waits are over: an earlier release would end the stalled requests itself,
    // and the time-out would go untested.
    m_files.releaseSilent();
    settings.remove(QStringLiteral("Classroom/requestTimeoutMs"));
    settings.sync();

    // Downloads run side by side, so the order of arrival is not fixed; sorting leaves the
    // comparison to tell whether something is missing, extra or doubled.
    std::sort(announced.begin(), announced.end());
    std::sort(behind.begin(), behind.end());
    QCOMPARE(announced, behind);
    std::sort(failed.begin(), failed.end());
    std::sort(heads.begin(), heads.end());
    QCOMPARE(failed, heads);
    // With no time-out to sit through the last picture has to be in before 1500 ms, with one
    // before 3000 ms. If stalled pictures were waited for one by one, the limit would be passed.
    QVERIFY2(lastArrival < (timeOutsBefore + 1) * timeoutMs,
        qPrintable(QStringLiteral("last picture after %1 ms").arg(lastArrival)));
    // Shows that the stalled pictures really did fill all places in this row; otherwise a good
    // picture could have slipped through and the upper limit would prove little.
    if (timeOutsBefore > 0)
        QVERIFY2(lastArrival >= timeoutMs, qPrintable(QString::number(lastArrival)));
    // A stalled picture fails once it got nothing for the time-out, not before.
    if (stalled > 0)
        QVERIFY2(firstFailure >= timeoutMs, qPrintable(QString::number(firstFailure)));
}

void TestPictureCache::picturesArePrivate()
{
    // All rights of group and others. The owner's rights are left out of the mask and are not
    // checked.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QString folder = LuPathManager::instance()->webCacheDir();
    QCOMPARE(QFileInfo(folder).permissions() & others, QFileDevice::Permissions());
    // Hidden files are included, so one whose name starts with a dot is checked as well.
    const QFileInfoList pictures = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    // With an empty folder the loop below would pass without having looked at anything. The files
    // come from the tests before this one.
    QVERIFY(!pictures.isEmpty());
    for (const QFileInfo& picture : pictures)
        QVERIFY2((picture.permissions() & others) == QFileDevice::Permissions(), qPrintable(picture.fileName()));
}

QTEST_GUILESS_MAIN(TestPictureCache)
#include "tst_picturecache.moc"
