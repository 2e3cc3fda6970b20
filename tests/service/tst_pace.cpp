/*
 * Downloads and uploads run here against an HTTP service in the same process, while a clock
 * measures how long they take and the bytes are compared with a generated pattern. initTestCase()
 * offers one body of 300000 bytes in three ways, so a data row only names its source, and urlOf()
 * and setPace() turn that name into an address and into the object whose pace counts. A test sets
 * the pace before it sends its request. cleanup() then puts the default pace back and empties the
 * request list, so rows do not influence each other.
 */
#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <httplib.h>

#include "localservice.h"
#include "pace.h"
#include "staticfiles.h"

using lutest::LocalService;
using lutest::Pace;
using lutest::Reply;
using lutest::StaticFiles;

namespace {

// The letters step by 7 and by one more at each thousand: byte 0 is 'a', byte 1 is 'h', and byte
// 1000 is 'h' because 7001 % 26 = 7. The extra step makes the pattern come round after 26000 bytes
// instead of 26, so bytes from a wrong offset are easier to tell.
QByteArray sampleBody(int size)
{
    // The array starts with undefined contents, so the loop has to write each index.
    QByteArray body(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        body[i] = char('a' + (i * 7 + i / 1000) % 26);
    return body;
}

// Where a paced body comes from: a route of the service, a served folder, or StaticFiles.
enum class Source { Route, Folder, Static };

} // namespace
// addColumn() and QFETCH carry the value in a QVariant, which needs the type declared to Qt's
// meta-type system. The macro specialises a Qt template and therefore stands outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Source)

// The local service at a real pace: answers at a rate in pieces, after a first-byte delay, stalling
// part-way; uploads read at a rate. The client here is Qt's own, as the program's is.
class TestPace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this after each data row, also when a check in that row failed and returned
    // early.
    void cleanup();

    void parseByteSize_data();
    void parseByteSize();
    void answersAtThePace_data();
    void answersAtThePace();
    void firstByteDelay();
    void stallHoldsUntilTheClientLeaves_data();
    void stallHoldsUntilTheClientLeaves();
    void readsUploadsAtThePace_data();
    void readsUploadsAtThePace();
    void folderAnswersRanges_data();
    void folderAnswersRanges();

private:
    QUrl urlOf(Source source) const;
    void setPace(Source source, const Pace& pace);

    // The rows of folderAnswersRanges_data() spell out offsets that follow from this size (299990
    // and 300000), so a change here needs a change there.
    static constexpr int s_bodySize = 300 * 1000;
    LocalService m_service;
    StaticFiles m_files;
    QTemporaryDir m_folder;
    QNetworkAccessManager m_network;
};

// The same bytes go into a file on disk, a route and the static files, so one expected body serves
// all three sources. The service starts last, when everything it answers is registered.
void TestPace::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QFile file(m_folder.filePath(QStringLiteral("clip.webm")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(sampleBody(s_bodySize));
    // Closing writes out what QFile still buffers; otherwise the service could read a shorter
    // file.
    file.close();
    m_service.serveFolder(QStringLiteral("/media"), m_folder.path());
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/body"), [](const lutest::RecordedRequest&) {
        Reply reply;
        reply.rawBody = sampleBody(s_bodySize);
        reply.contentType = "application/octet-stream";
        return reply;
    });
    m_files.addFile(QStringLiteral("/static/clip.webm"), sampleBody(s_bodySize));
    m_files.registerRoutes(m_service.server());
    QVERIFY(m_service.start());
}

// The request list has to be emptied because readsUploadsAtThePace() expects exactly one upload in
// each of its rows.
void TestPace::cleanup()
{
    m_service.setPace(Pace());
    m_files.setPace(Pace());
    m_service.clearRequests();
}

QUrl TestPace::urlOf(Source source) const
{
    // Static leaves the switch and uses the return at the end, so the function returns a URL on
    // every path.
    switch (source) {
    case Source::Route:
        return QUrl(m_service.baseUrl() + QStringLiteral("/body"));
    case Source::Folder:
        return QUrl(m_service.baseUrl() + QStringLiteral("/media/clip.webm"));
    case Source::Static:
        break;
    }
    return QUrl(m_service.baseUrl() + QStringLiteral("/static/clip.webm"));
}

// The route and the folder share the pace of the service, while StaticFiles keeps one of its own.
// Setting the wrong one would leave the download unpaced and fail the lower time limit.
void TestPace::setPace(Source source, const Pace& pace)
{
    if (source == Source::Static)
        m_files.setPace(pace);
    else
        m_service.setPace(pace);
}

// The suffixes are decimal: 64k is 64000, not 65536, and a fraction is allowed before the suffix.
void TestPace::parseByteSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("bytes");
    QTest::newRow("plain") << QStringLiteral("500000") << qint64(500000);
    QTest::newRow("k") << QStringLiteral("64k") << qint64(64000);
    QTest::newRow("M") << QStringLiteral("2M") << qint64(2000000);
    QTest::newRow("fraction") << QStringLiteral("0.2M") << qint64(200000);
    QTest::newRow("negative") << QStringLiteral("-1") << qint64(-1);
    QTest::newRow("word") << QStringLiteral("fast") << qint64(-1);
    QTest::newRow("empty") << QString() << qint64(-1);
}

void TestPace::parseByteSize()
{
    QFETCH(QString, text);
    QFETCH(qint64, bytes);
    // An empty result becomes -1, so a row can expect a refusal in the same column as a size.
    QCOMPARE(lutest::parseByteSize(text).value_or(-1), bytes);
}

void TestPace::answersAtThePace_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<int>("piece");
    // 300 kB: the first piece goes at once, the rest at the rate.
    QTest::newRow("route, memory speed") << Source::Route << qint64(0) << 64000;
    // After the first piece 236000 bytes remain, which take 236 ms at this rate. The folder row
    // below leaves 268000 bytes for 2 MB/s, or 134 ms.
    QTest::newRow("route, 1 MB/s in 64 kB pieces") << Source::Route << qint64(1000000) << 64000;
    QTest::newRow("folder, 2 MB/s in 32 kB pieces") << Source::Folder << qint64(2000000) << 32000;
    QTest::newRow("static files, 1 MB/s in 64 kB pieces") << Source::Static << qint64(1000000) << 64000;
}

void TestPace::answersAtThePace()
{
    QFETCH(Source, source);
    QFETCH(qint64, rate);
    QFETCH(int, piece);
    Pace pace;
    pace.bytesPerSecond = rate;
    pace.pieceBytes = piece;
    setPace(source, pace);

    QElapsedTimer clock;
    clock.start();
    QNetworkReply* reply = m_network.get(QNetworkRequest(urlOf(source)));
    // Bytes as they become readable (the progress signal is throttled; readyRead is not).
    QList<qint64> arrivals;
    // Both lists grow in the lambda, and each entry of arrivals is the total so far, so their
    // count tells in how many steps the body came.
    QByteArray received;
    connect(reply, &QNetworkReply::readyRead, this, [&] {
        received += reply->readAll();
        arrivals.append(received.size());
    });
    // The spy exists before the event loop runs again, so the end of the reply cannot slip past
    // it.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    // Picks up what became readable without a readyRead of its own being handled.
    received += reply->readAll();
    QCOMPARE(received, sampleBody(s_bodySize));
    reply->deleteLater();
    // Memory speed has only an upper limit. Returning here also keeps the zero rate out of the
    // division below.
    if (rate == 0) {
        QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
        return;
    }
    // Timers may fire a little early; the bytes after the first piece take their time at the rate.
    const qint64 least = (s_bodySize - piece) * 1000 / rate;
    QVERIFY2(elapsed >= least * 95 / 100, qPrintable(QStringLiteral("%1 ms, at least %2").arg(elapsed).arg(least)));
    // The upper limit is wide because a loaded machine may be slow. The step count checked next is
    // halved for the same reason: 300000 / 64000 gives 4, so 2 steps are enough, and 32 kB pieces
    // need 4.
    QVERIFY2(elapsed < least + 3000, qPrintable(QString::number(elapsed)));
    // The body arrives in several steps, as pieces do (a busy client may read two pieces at once).
    QVERIFY2(arrivals.size() >= s_bodySize / piece / 2, qPrintable(QString::number(arrivals.size())));
}

void TestPace::firstByteDelay()
{
    Pace pace;
    pace.firstByteDelayMs = 400;
    m_service.setPace(pace);
    QElapsedTimer clock;
    clock.start();
    QNetworkReply* reply = m_network.get(QNetworkRequest(urlOf(Source::Route)));
    // metaDataChanged tells that the headers have arrived, so the clock is read before the body
    // has to be complete. The limit of 380 ms leaves 5 % of the 400 ms for early timers.
    QSignalSpy headers(reply, &QNetworkReply::metaDataChanged);
    QVERIFY(headers.wait(5000));
    QVERIFY2(clock.elapsed() >= 380, qPrintable(QString::number(clock.elapsed())));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // A short answer may have finished while the headers were awaited. A spy made only now would
    // miss that signal, hence the look at isFinished() first.
    QVERIFY(reply->isFinished() || finished.wait(5000));
    QCOMPARE(reply->readAll().size(), s_bodySize);
    reply->deleteLater();
}

void TestPace::stallHoldsUntilTheClientLeaves_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<qint64>("rate");
    QTest::newRow("route, memory speed") << Source::Route << qint64(0);
    QTest::newRow("folder, 1 MB/s") << Source::Folder << qint64(1000000);
    QTest::newRow("static files, memory speed") << Source::Static << qint64(0);
}

// The stall is shown in two halves: exactly 100000 bytes arrive, and then neither a further byte
// nor an end follows. A second request shows that the source still answers after the first client
// has gone.
void TestPace::stallHoldsUntilTheClientLeaves()
{
    QFETCH(Source, source);
    QFETCH(qint64, rate);
    constexpr qint64 stallAt = 100 * 1000;
    Pace pace;
    pace.bytesPerSecond = rate;
    pace.stallAfterBytes = stallAt;
    setPace(source, pace);

    QNetworkReply* reply = m_network.get(QNetworkRequest(urlOf(source)));
    QByteArray received;
    connect(reply, &QNetworkReply::readyRead, this, [&] { received += reply->readAll(); });
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), int(stallAt), 10000);
    QCOMPARE(received, sampleBody(s_bodySize).left(int(stallAt)));
    // Nothing more comes, and the answer does not end either.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // wait() runs the event loop for 600 ms, so late bytes would still reach received and spoil
    // the size check that follows.
    QVERIFY(!finished.wait(600));
    QCOMPARE(received.size(), int(stallAt));

    // The client leaves; the service lets the connection go, so a request after it is answered at
    // once on a new one.
    reply->abort();
    reply->deleteLater();
    // The pace goes back to the default before the next request, which would otherwise stall at
    // 100000 bytes as well.
    setPace(source, Pace());
    QNetworkReply* next = m_network.get(QNetworkRequest(urlOf(source)));
    QSignalSpy nextFinished(next, &QNetworkReply::finished);
    QVERIFY(nextFinished.wait(5000));
    QCOMPARE(next->readAll().size(), s_bodySize);
    next->deleteLater();
}

void TestPace::readsUploadsAtThePace_data()
{
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<bool>("multipart");
    QTest::newRow("memory speed, multipart") << qint64(0) << true;
    QTest::newRow("400 kB/s, multipart") << qint64(400000) << true;
    QTest::newRow("400 kB/s, plain body") << qint64(400000) << false;
}

void TestPace::readsUploadsAtThePace()
{
    QFETCH(qint64, rate);
    QFETCH(bool, multipart);
    // The answer comes once the whole body was read.
    const QByteArray content = sampleBody(400 * 1000);
    Pace pace;
    pace.readBytesPerSecond = rate;
    m_service.setPace(pace);

    QElapsedTimer clock;
    clock.start();
    QNetworkReply* reply = nullptr;
    QNetworkRequest request(QUrl(m_service.baseUrl() + QStringLiteral("/file/upload")));
    if (multipart) {
        auto* parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
            QStringLiteral("form-data; name=\"file\"; filename=\"work.mp3\""));
        file.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("audio/mpeg"));
        file.setBody(content);
        parts->append(file);
        reply = m_network.post(request, parts);
        // The multipart object has to live as long as the upload reads from it. As a child of the
        // reply it is deleted together with it.
        parts->setParent(reply);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
        reply = m_network.post(request, content);
    }
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(60000));
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    reply->deleteLater();

    const QList<lutest::RecordedRequest> uploads = m_service.requestsTo(QStringLiteral("/file/upload"));
    // One entry also means that the client did not send the body a second time.
    QCOMPARE(uploads.size(), 1);
    if (multipart) {
        QCOMPARE(uploads.first().parts.size(), 1);
        QCOMPARE(uploads.first().parts.first().fileName, QStringLiteral("work.mp3"));
        QCOMPARE(uploads.first().parts.first().content, content);
    } else {
        QCOMPARE(uploads.first().body, content);
    }
    if (rate == 0) {
        QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
        return;
    }
    // Here the whole content counts, with no piece free of charge: 400000 bytes at 400000 per
    // second take 1000 ms, and 950 ms are accepted. The multipart framing only adds bytes, so the
    // limit holds for both kinds of body.
    const qint64 least = qint64(content.size()) * 1000 / rate;
    QVERIFY2(elapsed >= least * 95 / 100, qPrintable(QStringLiteral("%1 ms, at least %2").arg(elapsed).arg(least)));
}

// An empty range means that no Range header is sent. Both ends of a range are inclusive, so 10-19
// is ten bytes, and 300000 is one past the last offset, 299999.
void TestPace::folderAnswersRanges_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    const QByteArray file = sampleBody(s_bodySize);
    QTest::newRow("whole") << QStringLiteral("/media/clip.webm") << QByteArray() << 200 << file;
    QTest::newRow("a-b") << QStringLiteral("/media/clip.webm") << QByteArray("bytes=10-19") << 206 << file.mid(10, 10);
    QTest::newRow("a-") << QStringLiteral("/media/clip.webm") << QByteArray("bytes=299990-") << 206 << file.mid(299990);
    QTest::newRow("past the end") << QStringLiteral("/media/clip.webm") << QByteArray("bytes=300000-") << 416
                                  << QByteArray();
    QTest::newRow("missing") << QStringLiteral("/media/none.webm") << QByteArray() << 404 << QByteArray("not found");
    QTest::newRow("outside") << QStringLiteral("/media/../clip.webm") << QByteArray() << 404 << QByteArray("not found");
}

void TestPace::folderAnswersRanges()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    // A client that sends the path as it stands.
    httplib::Client client("127.0.0.1", m_service.port());
    httplib::Headers headers;
    if (!range.isEmpty())
        headers.emplace("Range", range.toStdString());
    const httplib::Result result = client.Get(path.toStdString(), headers);
    // The result is false when no response came at all, and reading its status would then be
    // invalid.
    QVERIFY(result);
    QCOMPARE(result->status, status);
    QCOMPARE(QByteArray::fromStdString(result->body), body);
    // The expected header is built from the request: for "bytes=10-19" the text between position 6
    // and the dash is 10, and with ten bytes of body the end is 10 + 10 - 1 = 19. An open range
    // gets its end the same way, 299990 + 10 - 1 = 299999.
    if (status == 206) {
        QCOMPARE(QString::fromStdString(result->get_header_value("Content-Range")),
            QStringLiteral("bytes %1-%2/%3")
                .arg(range.mid(6, range.indexOf('-') - 6).toInt())
                .arg(range.mid(6, range.indexOf('-') - 6).toInt() + body.size() - 1)
                .arg(s_bodySize));
    }
    if (status == 200)
        QCOMPARE(QString::fromStdString(result->get_header_value("Content-Type")), QStringLiteral("video/webm"));
}

QTEST_MAIN(TestPace)
#include "tst_pace.moc"
