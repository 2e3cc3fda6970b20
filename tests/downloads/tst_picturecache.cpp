#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include "localservice.h"
#include "staticfiles.h"
#include "core/lupathmanager.h"
#include "core/threadmanager.h"
#include "service/lunetworkimagedownloader.h"
#include "service/lunetworkpicturemanager.h"

class TestPictureCache : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void suffixComesFromThePath_data();
    void suffixComesFromThePath();
    void threePicturesTwiceEachAreFetchedOnce();
    void refusedAndFailedPicturesAreSilent();

private:
    QString url(const QString& path) const { return service.baseUrl() + path; }

    lutest::LocalService service;
    lutest::StaticFiles files;
};

void TestPictureCache::initTestCase()
{
    files.addSamples();
    files.addFile(QStringLiteral("/pictures/avatar"), lutest::StaticFiles::sampleBmp());
    files.addFile(QStringLiteral("/pictures/run.sh"), QByteArray("#!/bin/sh\n"));
    files.registerRoutes(service.server());
    QVERIFY(service.start());

    // What the start-up does before any picture is asked for.
    QThread* thread = ThreadManager::imageDownloadThread();
    LuNetWorkImageDownloader::instance()->moveToThread(thread);
    ThreadManager::ensureStarted(thread);
}

void TestPictureCache::cleanupTestCase()
{
    ThreadManager::releaseThreads();
}

void TestPictureCache::suffixComesFromThePath_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("png with query") << "http://h/a.png?v=1"
                                    << "png";
    QTest::newRow("upper case") << "https://h/p/B.JPG"
                                << "jpg";
    QTest::newRow("jpeg") << "http://h/c.jpeg"
                          << "jpeg";
    QTest::newRow("webp with fragment") << "http://h/c.webp#x.exe"
                                        << "webp";
    QTest::newRow("picture name only in the query") << "http://h/get.php?file=a.png"
                                                    << "";
    QTest::newRow("not a picture") << "http://h/run.exe"
                                   << "";
    QTest::newRow("no suffix") << "http://h/avatar"
                               << "";
    QTest::newRow("separator in suffix") << "http://h/a.png%2F..%2F..%2Fx"
                                         << "";
}

void TestPictureCache::suffixComesFromThePath()
{
    QFETCH(QString, address);
    QFETCH(QString, suffix);
    QCOMPARE(LuNetWorkImageDownloader::pictureSuffix(address), suffix);
}

void TestPictureCache::threePicturesTwiceEachAreFetchedOnce()
{
    LuNetWorkPictureManager* cache = LuNetWorkPictureManager::instance();
    QSignalSpy announced(cache, &LuNetWorkPictureManager::netWorkPictureDownLoadFinishedSignal);
    QList<QThread*> announcingThreads;
    QObject context;
    connect(cache, &LuNetWorkPictureManager::netWorkPictureDownLoadFinishedSignal, &context,
        [&] { announcingThreads << QThread::currentThread(); });

    const QStringList urls { url(QStringLiteral("/samples/a.png")), url(QStringLiteral("/samples/b.jpg?v=1")),
        url(QStringLiteral("/samples/c.gif")) };
    for (const QString& address : urls) {
        QCOMPARE(cache->netWorkPicturePath(address), QString());
        QCOMPARE(cache->netWorkPicturePath(address), QString());
    }
    QTRY_COMPARE_WITH_TIMEOUT(announced.size(), 3, 10000);

    const QString folder = LuPathManager::instance()->webCacheDir();
    const QStringList names { QStringLiteral("LuNetWorkImage0.png"), QStringLiteral("LuNetWorkImage1.jpg"),
        QStringLiteral("LuNetWorkImage2.gif") };
    const QList<QByteArray> contents { lutest::StaticFiles::samplePng(), lutest::StaticFiles::sampleJpg(),
        lutest::StaticFiles::sampleGif() };
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(announced.at(i).at(0).toString(), urls.at(i));
        const QString path = announced.at(i).at(1).toString();
        QCOMPARE(path, folder + names.at(i));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), contents.at(i));
        QCOMPARE(announcingThreads.at(i), QThread::currentThread());
        // Arrived pictures come from the cache without a new download.
        QCOMPARE(cache->netWorkPicturePath(urls.at(i)), path);
    }
    QCOMPARE(files.hitCount(QStringLiteral("/samples/a.png")), 1);
    QCOMPARE(files.hitCount(QStringLiteral("/samples/b.jpg")), 1);
    QCOMPARE(files.hitCount(QStringLiteral("/samples/c.gif")), 1);
}

void TestPictureCache::refusedAndFailedPicturesAreSilent()
{
    LuNetWorkPictureManager* cache = LuNetWorkPictureManager::instance();
    QSignalSpy announced(cache, &LuNetWorkPictureManager::netWorkPictureDownLoadFinishedSignal);
    files.clearHits();

    QCOMPARE(cache->netWorkPicturePath(QStringLiteral("file:///etc/hostname")), QString());
    QCOMPARE(cache->netWorkPicturePath(QStringLiteral("ftp://127.0.0.1/samples/a.png")), QString());
    QCOMPARE(cache->netWorkPicturePath(url(QStringLiteral("/missing.png"))), QString());
    QCOMPARE(cache->netWorkPicturePath(url(QStringLiteral("/pictures/run.sh"))), QString());
    QCOMPARE(cache->netWorkPicturePath(url(QStringLiteral("/pictures/avatar"))), QString());
    QTRY_COMPARE_WITH_TIMEOUT(announced.size(), 2, 10000);

    // The error page counted no number; a name without a picture suffix gets no suffix.
    const QString folder = LuPathManager::instance()->webCacheDir();
    QCOMPARE(announced.at(0).at(1).toString(), folder + QStringLiteral("LuNetWorkImage3"));
    QCOMPARE(announced.at(1).at(1).toString(), folder + QStringLiteral("LuNetWorkImage4"));
    QCOMPARE(announced.at(1).at(0).toString(), url(QStringLiteral("/pictures/avatar")));
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 5);
    QCOMPARE(files.hits().size(), 2);
    QCOMPARE(cache->netWorkPicturePath(url(QStringLiteral("/missing.png"))), QString());
}

QTEST_GUILESS_MAIN(TestPictureCache)
#include "tst_picturecache.moc"
