// The video player stand-in against the local service (real WebM files, errors), the control bar,
// and the preview page driven as a student would: keys, the end panel, the retry question.
#include <array>
#include <cstring>

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QLabel>
#include <QNetworkReply>
#include <QProcess>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include "app/lumainwindow.h"
#include "homework/luplayercontrollerwidget.h"
#include "homework/luprepareplayerwidget.h"
#include "platform/player/luplayer.h"
#include "platform/player/luplayerhttpstream.h"
#include "platform/player/luplayervideooutput.h"
#include "pace.h"
#include "scheduleroutes.h"
#include "schedulefixture.h"
#include "staticfiles.h"
#include "support/messageboxdriver.h"
#include "support/testaudio.h"

namespace {
// Collects the player's notices the way the page receives them.
class NoticeSink : public QAbstractNativeEventFilter {
public:
    QList<quintptr> codes;

    bool nativeEventFilter(const QByteArray& type, void* message, long*) override
    {
        if (type == LuPlayerNativeEventType)
            codes.append(static_cast<LuPlayerMessage*>(message)->wParam);
        return false;
    }
    bool waitFor(quintptr code, int timeoutMs = 15000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!codes.contains(code) && !deadline.hasExpired())
            QTest::qWait(20);
        return codes.contains(code);
    }
};

int refusedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const int port = server.serverPort();
    server.close();
    return port;
}

qint64 param(LuPlayerHandle player, int id)
{
    qint64 value = -1;
    player_getparam(player, id, &value);
    return value;
}

// The last seek the player received, in milliseconds; -1 when none.
qint64 lastSeek()
{
    const QStringList calls = luPlayerCalls();
    for (int i = calls.size() - 1; i >= 0; --i) {
        if (calls.at(i).startsWith(QLatin1String("player_seek(")))
            return calls.at(i).mid(12).section(QLatin1Char(','), 0, 0).toLongLong();
    }
    return -1;
}

// Reads count bytes from the stream's position, waiting for each part as the player does: a read
// that gives nothing is followed by readyRead once bytes are there.
QByteArray readSpan(LuPlayerHttpStream& stream, qint64 count)
{
    QByteArray out;
    while (out.size() < count) {
        QSignalSpy arrived(&stream, &QIODevice::readyRead);
        const QByteArray part = stream.read(count - out.size());
        out += part;
        if (part.isEmpty() && (stream.isBroken() || !arrived.wait(10000)))
            break;
    }
    return out;
}

// Real pointer input through the X server.
bool pointer(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(5000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool moveTo(const QPoint& global)
{
    return pointer({ QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()) });
}

lutest::Pace paceOf(qint64 bytesPerSecond)
{
    lutest::Pace pace;
    pace.bytesPerSecond = bytesPerSecond;
    return pace;
}
} // namespace

class TestPreviewPlayer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void openRefusesAddresses_data();
    void openRefusesAddresses();
    void noticesOfMedia_data();
    void noticesOfMedia();
    void openGivesUpOnSilentServer();
    void playsFramesToTheEnd();
    void seeksWithByteRanges();
    void streamAnnouncesOnlyBytes_data();
    void streamAnnouncesOnlyBytes();
    void streamKeepsBytesAndSeeks_data();
    void streamKeepsBytesAndSeeks();
    void playsAtAPace_data();
    void playsAtAPace();

    void timeText_data();
    void timeText();
    void jumpButtonsStayInRange_data();
    void jumpButtonsStayInRange();
    void sliderClickSeeks();
    void finishedBarIsEmpty();

    void previewPlaysToEndPanel();
    void keysPauseAndSeek();
    void openFailureAsksRetry_data();
    void openFailureAsksRetry();
    void failedMediaRetriesThenLeaves();
    void backButtonAsksBeforeLeaving();
    void barsHideAfterTheOpenWithoutAMove();
    void barsStayUnderThePointer();
    void pressHoldsSlidingBars();
    void networkLossLeaves();
    void finishWithoutCallbackStays();

private:
    // Opens the URL on the preview page and waits until it plays.
    bool startPreview(const QString& file);

    ScheduleFixture fixture;
    QWidget* window = nullptr;
};

void TestPreviewPlayer::initTestCase()
{
    QVERIFY(QFile::exists(lutest::ScheduleRoutes::defaultMediaDir() + QStringLiteral("/short-red.webm")));
    QVERIFY(fixture.start());
    window = new QWidget;
    window->resize(480, 270);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void TestPreviewPlayer::cleanupTestCase()
{
    delete window;
}

void TestPreviewPlayer::openRefusesAddresses_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("local file") << QByteArray("file:///etc/passwd");
    QTest::newRow("ftp") << QByteArray("ftp://127.0.0.1/a.webm");
    QTest::newRow("no host") << QByteArray("http:///a.webm");
    QTest::newRow("not encoded") << QByteArray("http://127.0.0.1/a b.webm");
}

void TestPreviewPlayer::openRefusesAddresses()
{
    QFETCH(QByteArray, url);
    QCOMPARE(player_open(url.constData(), window->winId(), nullptr), nullptr);
    QCOMPARE(luPlayerOpenCount(), 0);
}

void TestPreviewPlayer::noticesOfMedia_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<quintptr>("notice");
    const QString base = fixture.mediaUrl(QString());
    QTest::newRow("video") << base + QStringLiteral("short-red.webm") << quintptr(LU_PLAYER_OPEN);
    QTest::newRow("missing (404)") << base + QStringLiteral("missing.webm") << quintptr(LU_PLAYER_FAIL);
    QTest::newRow("not a video") << base + QStringLiteral("notes.txt") << quintptr(LU_PLAYER_FAIL);
    QTest::newRow("refused port") << QStringLiteral("http://127.0.0.1:%1/a.webm").arg(refusedPort())
                                  << quintptr(LU_PLAYER_FAIL);
}

void TestPreviewPlayer::noticesOfMedia()
{
    QFETCH(QString, url);
    QFETCH(quintptr, notice);
    NoticeSink sink;
    qApp->installNativeEventFilter(&sink);
    LuPlayerHandle player = player_open(QUrl(url).toEncoded().constData(), window->winId(), nullptr);
    QVERIFY(player);
    QVERIFY(sink.waitFor(notice));
    // One answer per video: no OPEN after a FAIL and no FAIL after an OPEN.
    QCOMPARE(sink.codes.count(LU_PLAYER_OPEN) + sink.codes.count(LU_PLAYER_FAIL), 1);
    player_close(player);
    qApp->removeNativeEventFilter(&sink);
}

// A server that takes the connection and never sends: the open ends in FAIL after the time-out in
// the caller's options block.
void TestPreviewPlayer::openGivesUpOnSilentServer()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    std::array<char, LU_PLAYER_OPTIONS_SIZE> options {};
    const qint32 timeoutMs = 300;
    memcpy(options.data() + LU_PLAYER_OPTION_OPEN_TIMEOUT, &timeoutMs, sizeof timeoutMs);
    NoticeSink sink;
    qApp->installNativeEventFilter(&sink);
    auto removeSink = qScopeGuard([&sink] { qApp->removeNativeEventFilter(&sink); });
    QElapsedTimer clock;
    clock.start();
    const QByteArray url = QStringLiteral("http://127.0.0.1:%1/lesson.webm").arg(silent.serverPort()).toLatin1();
    LuPlayerHandle player = player_open(url.constData(), window->winId(), options.data());
    QVERIFY(player);
    QVERIFY(sink.waitFor(LU_PLAYER_FAIL, 10000));
    // Coarse timers may fire up to 5 % before their interval.
    QVERIFY2(clock.elapsed() >= timeoutMs * 95 / 100, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(sink.codes, QList<quintptr>({ LU_PLAYER_FAIL }));
    player_close(player);
}

void TestPreviewPlayer::playsFramesToTheEnd()
{
    NoticeSink sink;
    qApp->installNativeEventFilter(&sink);
    LuPlayerHandle player = player_open(
        fixture.mediaUrl(QStringLiteral("short-red.webm")).toLatin1().constData(), window->winId(), nullptr);
    QVERIFY(sink.waitFor(LU_PLAYER_OPEN));
    player_play(player);
    auto* output = window->findChild<LuPlayerVideoOutput*>();
    QVERIFY(output);
    QTRY_VERIFY_WITH_TIMEOUT(output->frameCount() > 5, 10000);
    const QImage frame = output->currentFrame();
    const QColor centre = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    QVERIFY2(centre.red() > 200 && centre.green() < 60 && centre.blue() < 60, qPrintable(centre.name()));
    // The window on screen shows the frame too.
    const QColor shown = output->grab().toImage().pixelColor(output->width() / 2, output->height() / 2);
    QVERIFY2(shown.red() > 200 && shown.green() < 60, qPrintable(shown.name()));
    const qint64 duration = param(player, LU_PLAYER_PARAM_DURATION);
    QVERIFY2(duration >= 2800 && duration <= 3300, qPrintable(QString::number(duration)));
    QVERIFY(sink.waitFor(LU_PLAYER_END, 10000));
    // At the end the position is the duration, whatever the last reading was.
    QCOMPARE(param(player, LU_PLAYER_PARAM_POSITION), param(player, LU_PLAYER_PARAM_DURATION));
    player_close(player);
    QVERIFY(!window->findChild<LuPlayerVideoOutput*>());
    qApp->removeNativeEventFilter(&sink);
}

void TestPreviewPlayer::seeksWithByteRanges()
{
    NoticeSink sink;
    qApp->installNativeEventFilter(&sink);
    fixture.files().clearHits();
    LuMonitorRecorder speaker;
    const bool listening = LuTestAudio::available() && speaker.start();
    LuPlayerHandle player = player_open(
        fixture.mediaUrl(QStringLiteral("long-blue.webm")).toLatin1().constData(), window->winId(), nullptr);
    const auto closing = qScopeGuard([player, &sink]() {
        player_close(player);
        qApp->removeNativeEventFilter(&sink);
    });
    QVERIFY(sink.waitFor(LU_PLAYER_OPEN));
    player_play(player);
    QCOMPARE(param(player, LU_PLAYER_PARAM_DURATION) / 1000, 40);
    // The preview's sound reaches the speaker.
    if (listening)
        QVERIFY(speaker.waitForTone(330, 8000));
    QTRY_VERIFY_WITH_TIMEOUT(param(player, LU_PLAYER_PARAM_POSITION) >= 1000, 10000);
    player_seek(player, 30000, 1);
    QTRY_VERIFY_WITH_TIMEOUT(param(player, LU_PLAYER_PARAM_POSITION) >= 30000, 5000);
    QVERIFY(param(player, LU_PLAYER_PARAM_POSITION) < 35000);
    // The media is read by byte ranges, which the server answers.
    bool ranged = false;
    for (const lutest::StaticFiles::Hit& hit : fixture.files().hits())
        ranged = ranged || (hit.path.endsWith(QLatin1String("long-blue.webm")) && hit.range.startsWith("bytes="));
    QVERIFY(ranged);
}

void TestPreviewPlayer::streamAnnouncesOnlyBytes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("chunkBytes");
    // Small enough to be handed over whole: the reader is at the end before the reply has ended.
    QTest::newRow("whole at once") << QStringLiteral("long-blue.webm") << 0;
    // Offered in parts as it comes, the tail last.
    QTest::newRow("in parts") << QStringLiteral("paced.bin") << 64 * 1024;
}

// The player takes a readyRead with nothing to read at the end of the file as the file's end, even
// when its demuxer has just read the index there and is about to seek back: the media stream
// announces bytes only (an open failed now and then with "Could not demultiplex stream.").
void TestPreviewPlayer::streamAnnouncesOnlyBytes()
{
    QFETCH(QString, file);
    QFETCH(int, chunkBytes);
    QByteArray expected;
    for (int i = 0; i < 300 * 1024; ++i)
        expected.append(char(i * 7 % 251));
    fixture.files().addFile(QStringLiteral("/media/paced.bin"), expected);
    if (file != QLatin1String("paced.bin")) {
        QFile local(lutest::ScheduleRoutes::defaultMediaDir() + QLatin1Char('/') + file);
        QVERIFY(local.open(QIODevice::ReadOnly));
        expected = local.readAll();
    }
    fixture.files().setPacing(chunkBytes, chunkBytes ? 30 : 0);
    const auto unpaced = qScopeGuard([this] { fixture.files().setPacing(0, 0); });

    LuPlayerHttpStream stream(QUrl(fixture.mediaUrl(file)), 5000);
    QByteArray read;
    int empty = 0;
    // Reads what is at hand, as the player does when it is offered data, until a read gives nothing.
    const auto readOffered = [&stream, &read, &empty]() {
        if (stream.bytesAtHand() <= 0)
            ++empty;
        for (QByteArray part = stream.read(16 * 1024); !part.isEmpty(); part = stream.read(16 * 1024))
            read += part;
    };
    connect(&stream, &LuPlayerHttpStream::headerReceived, this, readOffered);
    connect(&stream, &QIODevice::readyRead, this, readOffered);
    QVERIFY(stream.start());
    // The reply is dropped once it has ended and its bytes are in.
    QTRY_VERIFY_WITH_TIMEOUT(read.size() == expected.size() && !stream.findChild<QNetworkReply*>(), 10000);
    QCOMPARE(empty, 0);
    QVERIFY(read == expected);
    QVERIFY(stream.atEnd());
}

void TestPreviewPlayer::streamKeepsBytesAndSeeks_data()
{
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<bool>("ignoreRange");
    QTest::newRow("memory speed") << qint64(0) << false;
    QTest::newRow("1 MB/s") << qint64(1000000) << false;
    QTest::newRow("0.2 MB/s") << qint64(200000) << false;
    // The whole file comes from its start whatever is asked for: the seek waits for it.
    QTest::newRow("ranges ignored, 2 MB/s") << qint64(2000000) << true;
}

// The demuxer reads the file's start, then its index at the end, then goes back: every byte that
// arrived is kept, a seek to missing bytes asks from there, and the bytes read are the file's.
void TestPreviewPlayer::streamKeepsBytesAndSeeks()
{
    QFETCH(qint64, rate);
    QFETCH(bool, ignoreRange);
    QFile local(lutest::ScheduleRoutes::defaultMediaDir() + QStringLiteral("/snow-short.webm"));
    QVERIFY(local.open(QIODevice::ReadOnly));
    const QByteArray file = local.readAll();
    fixture.files().setPace(paceOf(rate));
    fixture.files().setIgnoreRange(ignoreRange);
    const auto unpaced = qScopeGuard([this] {
        fixture.files().setPace(lutest::Pace());
        fixture.files().setIgnoreRange(false);
    });
    fixture.files().clearHits();

    LuPlayerHttpStream stream(QUrl(fixture.mediaUrl(QStringLiteral("snow-short.webm"))), 5000);
    QSignalSpy header(&stream, &LuPlayerHttpStream::headerReceived);
    QVERIFY(stream.start());
    QVERIFY(header.wait(10000));
    QCOMPARE(stream.size(), qint64(file.size()));
    QVERIFY(!stream.isSequential());
    QVERIFY(readSpan(stream, 100000) == file.left(100000));
    const qint64 tail = file.size() - 1000;
    QVERIFY(stream.seek(tail));
    QVERIFY(readSpan(stream, 1000) == file.mid(int(tail)));
    QVERIFY(stream.atEnd());
    QCOMPARE(stream.bytesAvailable(), qint64(0));
    QVERIFY(stream.read(4096).isEmpty());
    // Back to bytes that arrived: they are at hand at once.
    QVERIFY(stream.seek(50000));
    QVERIFY(stream.bytesAtHand() >= 50000);
    QVERIFY(readSpan(stream, file.size() - 50000) == file.mid(50000));
    QVERIFY(!stream.isBroken());
    // The start, the index at the end, and the rest from where the start stopped: no byte twice but
    // for a server that ignores ranges.
    const int gets = fixture.files().hitCount(QStringLiteral("/media/snow-short.webm"));
    QVERIFY2(gets <= (ignoreRange ? 2 : 3), qPrintable(QString::number(gets)));
}

void TestPreviewPlayer::playsAtAPace_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("rate");
    // Whether the first answer is still coming when the demuxer looks for the index at the end.
    QTest::addColumn<bool>("indexFetched");
    const QString small = QStringLiteral("snow-short.webm");
    QTest::newRow("1.4 MB at memory speed") << small << qint64(0) << false;
    QTest::newRow("1.4 MB at 10 MB/s") << small << qint64(10000000) << false;
    QTest::newRow("1.4 MB at 4 MB/s") << small << qint64(4000000) << false;
    QTest::newRow("1.4 MB at 2 MB/s") << small << qint64(2000000) << true;
    QTest::newRow("1.4 MB at 1 MB/s") << small << qint64(1000000) << true;
    QTest::newRow("1.4 MB at 0.2 MB/s") << small << qint64(200000) << true;
    // Clusters of 60 kB and more: the demuxer's reads are rarely at hand when asked for.
    const QString large = QStringLiteral("snow-large.webm");
    QTest::newRow("8.7 MB at memory speed") << large << qint64(0) << false;
    QTest::newRow("8.7 MB at 2 MB/s") << large << qint64(2000000) << true;
}

// A WebM with its index at the end, delivered in 64 kB pieces at a home network's rates: it opens,
// plays, seeks ahead of what has arrived and plays to its end.
void TestPreviewPlayer::playsAtAPace()
{
    QFETCH(QString, file);
    QFETCH(qint64, rate);
    QFETCH(bool, indexFetched);
    const qint64 size = QFileInfo(lutest::ScheduleRoutes::defaultMediaDir() + QLatin1Char('/') + file).size();
    QVERIFY(size > 1000000);
    fixture.files().setPace(paceOf(rate));
    const auto unpaced = qScopeGuard([this] { fixture.files().setPace(lutest::Pace()); });
    fixture.files().clearHits();
    NoticeSink sink;
    qApp->installNativeEventFilter(&sink);
    LuPlayerHandle player = player_open(fixture.mediaUrl(file).toLatin1().constData(), window->winId(), nullptr);
    const auto closing = qScopeGuard([player, &sink]() {
        player_close(player);
        qApp->removeNativeEventFilter(&sink);
    });
    QVERIFY(player);
    QVERIFY(sink.waitFor(LU_PLAYER_OPEN));
    player_play(player);
    const qint64 duration = param(player, LU_PLAYER_PARAM_DURATION);
    QVERIFY2(duration >= 3500, qPrintable(QString::number(duration)));
    QTRY_VERIFY_WITH_TIMEOUT(param(player, LU_PLAYER_PARAM_POSITION) >= 500, 15000);
    // Ahead of the bytes at the slow rates.
    player_seek(player, duration / 2, 1);
    const int transferMs = rate > 0 ? int(size * 1000 / rate) : 0;
    QVERIFY(sink.waitFor(LU_PLAYER_END, transferMs + int(duration) + 15000));
    QCOMPARE(sink.codes.count(LU_PLAYER_FAIL), 0);
    QCOMPARE(param(player, LU_PLAYER_PARAM_POSITION), duration);
    auto* output = window->findChild<LuPlayerVideoOutput*>();
    QVERIFY(output);
    // Below the video's bit rate, frames that come late are dropped; the picture still moves.
    QVERIFY2(output->frameCount() > 2, qPrintable(QString::number(output->frameCount())));
    if (indexFetched) {
        // The demuxer read the index at the end while the start was still coming, and went back.
        bool tailAsked = false;
        for (const lutest::StaticFiles::Hit& hit : fixture.files().hits()) {
            const qint64 from = hit.range.section(QLatin1Char('='), 1).section(QLatin1Char('-'), 0, 0).toLongLong();
            tailAsked = tailAsked || (hit.path.endsWith(file) && from > size * 9 / 10);
        }
        QVERIFY(tailAsked);
    }
}

void TestPreviewPlayer::timeText_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << QStringLiteral("00:00");
    QTest::newRow("seconds") << 59 << QStringLiteral("00:59");
    QTest::newRow("ten minutes") << 600 << QStringLiteral("10:00");
    QTest::newRow("over an hour") << 3725 << QStringLiteral("62:05");
}

void TestPreviewPlayer::timeText()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(LuPlayerControllerWidget::timeText(seconds), text);
    LuPlayerControllerWidget bar;
    bar.setTotalTime(seconds);
    QCOMPARE(bar.findChild<QLabel*>(QStringLiteral("totalTimeLabel"))->text(), text);
}

void TestPreviewPlayer::jumpButtonsStayInRange_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("seekMs");
    QTest::newRow("forward") << 50 << QStringLiteral("forwardButton") << 65000;
    QTest::newRow("forward near the end") << 90 << QStringLiteral("forwardButton") << 100000;
    QTest::newRow("backward") << 50 << QStringLiteral("backwardButton") << 35000;
    QTest::newRow("backward near the start") << 10 << QStringLiteral("backwardButton") << 0;
}

void TestPreviewPlayer::jumpButtonsStayInRange()
{
    QFETCH(int, current);
    QFETCH(QString, button);
    QFETCH(int, seekMs);
    LuPlayerControllerWidget bar;
    bar.resize(1307, 66);
    bar.setTotalTime(100);
    bar.setCurrentTime(current);
    QSignalSpy seeks(&bar, &LuPlayerControllerWidget::signalPlayerSeekTime);
    bar.findChild<QPushButton*>(button)->click();
    QCOMPARE(seeks.count(), 1);
    QCOMPARE(seeks.at(0).at(0).toInt(), seekMs);
    QCOMPARE(bar.findChild<QLabel*>(QStringLiteral("currentTimeLabel"))->text(),
        LuPlayerControllerWidget::timeText(seekMs / 1000));
}

void TestPreviewPlayer::sliderClickSeeks()
{
    LuPlayerControllerWidget bar;
    bar.resize(1307, 66);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.setTotalTime(100);
    bar.setCurrentTime(25);
    auto* slider = bar.findChild<QSlider*>(QStringLiteral("slider"));
    QSignalSpy seeks(&bar, &LuPlayerControllerWidget::signalPlayerSeekTime);
    // A click at the handle's own value seeks nothing.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 4 + 1, slider->height() / 2));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() / 4 + 1, slider->height() / 2));
    QCOMPARE(seeks.count(), 0);
    // A click at three quarters seeks there.
    const QPoint far(slider->width() * 3 / 4 + 1, slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, {}, far);
    QCOMPARE(seeks.count(), 1);
    QCOMPARE(seeks.at(0).at(0).toInt(), 75000);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, far);
    QCOMPARE(seeks.count(), 1);
}

void TestPreviewPlayer::finishedBarIsEmpty()
{
    LuPlayerControllerWidget bar;
    bar.setTotalTime(100);
    auto* slider = bar.findChild<QSlider*>(QStringLiteral("slider"));
    bar.setFinished(true);
    QVERIFY(!bar.isEnabled());
    QCOMPARE(slider->maximum(), 0);
    bar.setFinished(false);
    QVERIFY(bar.isEnabled());
    QCOMPARE(slider->maximum(), 0);
    bar.setTotalTime(100);
    QCOMPARE(slider->maximum(), 100);
}

bool TestPreviewPlayer::startPreview(const QString& file)
{
    LuPreparePlayerWidget* page = fixture.playerPage();
    page->playerReset(fixture.mediaUrl(file), nullptr);
    fixture.window()->setCurrentPage(3);
    if (!ScheduleFixture::waitOverlayShown())
        return false;
    // A failed open asks whether to retry, and the question would wait for an answer until the test's
    // time ran out: it is answered "离开" and the wait ends with its text.
    QString question;
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&question]() {
        if (LuMessageBox* box = LuMessageBoxDriver::openBox()) {
            question = LuMessageBoxDriver::read(box).text;
            LuMessageBoxDriver::press(box, QStringLiteral("cancelButton"));
        }
    });
    answer.start(50);
    QDeadlineTimer deadline(15000);
    while (!page->isOpened() && question.isEmpty() && !deadline.hasExpired())
        QTest::qWait(20);
    if (!question.isEmpty())
        qWarning("The preview did not open: %s", qPrintable(question));
    return page->isOpened() && !ScheduleFixture::waitOverlayShown();
}

void TestPreviewPlayer::previewPlaysToEndPanel()
{
    LuPreparePlayerWidget* page = fixture.playerPage();
    QVERIFY(startPreview(QStringLiteral("short-red.webm")));
    QVERIFY(!page->controllerWidget()->isPaused());
    QVERIFY(page->controllerWidget()->isVisible());
    // A position timer that never caught up with the end must not keep the video from ending.
    page->findChild<QTimer*>()->stop();
    QSignalSpy completed(page, &LuPreparePlayerWidget::sigPlayCompleted);
    QVERIFY(completed.wait(10000));
    QVERIFY(page->isEndPanelVisible());
    QVERIFY(!page->controllerWidget()->isEnabled());
    QVERIFY(page->controllerWidget()->isPaused());
    QCOMPARE(page->findChild<QPushButton*>(QStringLiteral("replayButton"))->text(), QStringLiteral("再看一遍"));
    // "再看一遍" plays the same video again from its start.
    luPlayerClearCalls();
    page->findChild<QPushButton*>(QStringLiteral("replayButton"))->click();
    QVERIFY(!page->isEndPanelVisible());
    QTRY_VERIFY_WITH_TIMEOUT(page->isOpened(), 15000);
    QVERIFY(luPlayerCalls().contains(QStringLiteral("player_close")));
    QCOMPARE(luPlayerOpenCount(), 1);
    QCOMPARE(completed.count(), 1);
}

void TestPreviewPlayer::keysPauseAndSeek()
{
    LuPreparePlayerWidget* page = fixture.playerPage();
    QVERIFY(startPreview(QStringLiteral("long-blue.webm")));
    QTest::keyClick(page, Qt::Key_Space);
    QVERIFY(page->controllerWidget()->isPaused());
    QVERIFY(luPlayerCalls().contains(QStringLiteral("player_pause")));
    QTest::keyClick(page, Qt::Key_Left);
    QCOMPARE(lastSeek(), 0);
    QTest::keyClick(page, Qt::Key_Right);
    QVERIFY2(lastSeek() >= 5000 && lastSeek() < 6000, qPrintable(QString::number(lastSeek())));
    QTest::keyClick(page, Qt::Key_Space);
    QVERIFY(!page->controllerWidget()->isPaused());
    fixture.window()->setCurrentPage(1);
}

void TestPreviewPlayer::openFailureAsksRetry_data()
{
    QTest::addColumn<bool>("silentServer");
    // Not an address the player takes: it fails as the player would.
    QTest::newRow("refused address") << false;
    // A server that never answers: the page's own open time-out ends the wait.
    QTest::newRow("server never answers") << true;
}

void TestPreviewPlayer::openFailureAsksRetry()
{
    QFETCH(bool, silentServer);
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    LuPreparePlayerWidget* page = fixture.playerPage();
    fixture.window()->setCurrentPage(3);
    LuMessageBoxView question;
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("cancelButton"), [&question](LuMessageBox* box) { question = LuMessageBoxDriver::read(box); },
        15000);
    page->playerReset(silentServer ? QStringLiteral("http://127.0.0.1:%1/lesson.webm").arg(silent.serverPort())
                                   : QStringLiteral("ftp://127.0.0.1/lesson.webm"),
        nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(fixture.currentPage(), 1, 15000);
    QCOMPARE(question.text, QStringLiteral("网络开小差了，请检查网络设置！"));
    QCOMPARE(question.confirmCaption, QStringLiteral("重试"));
    QCOMPARE(question.cancelCaption, QStringLiteral("离开"));
    QVERIFY(!ScheduleFixture::waitOverlayShown());
    QCOMPARE(luPlayerOpenCount(), 0);
}

void TestPreviewPlayer::failedMediaRetriesThenLeaves()
{
    LuPreparePlayerWidget* page = fixture.playerPage();
    luPlayerClearCalls();
    fixture.window()->setCurrentPage(3);
    LuMessageBox* first = nullptr;
    // The second question can open inside the event loop of a wait below, before this function
    // could arm its answer: it is armed before the first is pressed. The question dialog is shared,
    // so the second is the same (hidden by then) box shown again.
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("confirmButton"),
        [&first](LuMessageBox* box) {
            first = box;
            LuMessageBoxDriver::pressWhenShown(QStringLiteral("cancelButton"), {}, 15000);
        },
        15000);
    page->playerReset(fixture.mediaUrl(QStringLiteral("missing.webm")), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(first, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(fixture.currentPage(), 1, 15000);
    QCOMPARE(luPlayerCalls().filter(QStringLiteral("player_open(")).size(), 2);
    QCOMPARE(luPlayerOpenCount(), 0);
}

void TestPreviewPlayer::backButtonAsksBeforeLeaving()
{
    LuPreparePlayerWidget* page = fixture.playerPage();
    QVERIFY(startPreview(QStringLiteral("long-blue.webm")));
    auto* back = page->findChild<QPushButton*>(QStringLiteral("backButton"));
    LuMessageBoxView question;
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("cancelButton"), [&question](LuMessageBox* box) { question = LuMessageBoxDriver::read(box); });
    back->click();
    QCOMPARE(question.text, QStringLiteral("是否离开预习页面？"));
    QCOMPARE(fixture.currentPage(), 3);
    QVERIFY(page->isOpened());
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("confirmButton"));
    back->click();
    QCOMPARE(fixture.currentPage(), 1);
    QCOMPARE(luPlayerOpenCount(), 0);
}

// Where the back button and the control bar stand once slid in, and out of sight above.
void TestPreviewPlayer::barsHideAfterTheOpenWithoutAMove()
{
    LuPreparePlayerWidget* page = fixture.playerPage();
    // The pointer rests away from the page's bars and does not move.
    QVERIFY(moveTo(fixture.window()->mapToGlobal(QPoint(2, 2))));
    QVERIFY(startPreview(QStringLiteral("long-blue.webm")));
    QElapsedTimer sinceOpen;
    sinceOpen.start();
    auto* back = page->findChild<QPushButton*>(QStringLiteral("backButton"));
    QVERIFY(back->isVisible() && back->y() > 0);
    QVERIFY(page->controllerWidget()->isVisible());
    // Five seconds after the open they slide out, with no move at all.
    QTRY_VERIFY_WITH_TIMEOUT(back->geometry().bottom() < 0, 10000);
    QVERIFY2(sinceOpen.elapsed() >= 4500, qPrintable(QString::number(sinceOpen.elapsed())));
    QTRY_VERIFY(page->controllerWidget()->y() >= page->height() - 1);
    fixture.window()->setCurrentPage(1);
}

// The bars stay while the pointer rests on them, however long.
void TestPreviewPlayer::barsStayUnderThePointer()
{
    LuPreparePlayerWidget* page = fixture.playerPage();
    QVERIFY(startPreview(QStringLiteral("long-blue.webm")));
    LuPlayerControllerWidget* bar = page->controllerWidget();
    const QRect shown = bar->geometry();
    // Onto the bar's bare right end, where a click does nothing.
    QVERIFY(moveTo(bar->mapToGlobal(QPoint(bar->width() - 8, bar->height() / 2))));
    QSignalSpy hideTimeouts(LuPreparePlayerWidget::hideTimer(), &QTimer::timeout);
    QVERIFY(hideTimeouts.wait(8000));
    QCOMPARE(bar->geometry(), shown);
    QVERIFY(hideTimeouts.wait(8000));
    QCOMPARE(bar->geometry(), shown);
    QVERIFY(page->findChild<QPushButton*>(QStringLiteral("backButton"))->geometry().top() > 0);
    QVERIFY(moveTo(fixture.window()->mapToGlobal(QPoint(2, 2))));
    fixture.window()->setCurrentPage(1);
}

// A press on the back button as the bars slide out holds them where they stand, and the click is
// taken at the release: the question whether to leave. The X pointer moves and presses while the
// event loop runs, so that the press reaches the button as it slides.
void TestPreviewPlayer::pressHoldsSlidingBars()
{
    // The player tests' own window stands at the screen's top left, over the back button.
    window->hide();
    const auto shown = qScopeGuard([this] { window->show(); });
    LuPreparePlayerWidget* page = fixture.playerPage();
    QVERIFY(startPreview(QStringLiteral("long-blue.webm")));
    auto* back = page->findChild<QPushButton*>(QStringLiteral("backButton"));
    QPropertyAnimation* slide = nullptr;
    for (QPropertyAnimation* animation : page->findChildren<QPropertyAnimation*>())
        slide = animation->targetObject() == back ? animation : slide;
    QVERIFY(slide);
    // Off the bars, so that they slide out; the button's lower part is under it for a while then.
    QVERIFY(moveTo(fixture.window()->mapToGlobal(QPoint(2, 2))));
    const QPoint target = back->mapToGlobal(QPoint(back->width() / 2, back->height() - 6));
    QSignalSpy hideTimeouts(LuPreparePlayerWidget::hideTimer(), &QTimer::timeout);
    QVERIFY(hideTimeouts.wait(8000));
    QCOMPARE(slide->state(), QAbstractAnimation::Running);
    QSignalSpy pressed(back, &QPushButton::pressed);
    QProcess press;
    press.start(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QString::number(target.x()), QString::number(target.y()),
            QStringLiteral("mousedown"), QStringLiteral("1") });
    const auto released = qScopeGuard([] { pointer({ QStringLiteral("mouseup"), QStringLiteral("1") }); });
    QVERIFY(pressed.wait(3000));
    QVERIFY(back->isDown());
    QCOMPARE(slide->state(), QAbstractAnimation::Paused);
    const QRect held = back->geometry();
    QTest::qWait(600);
    QCOMPARE(back->geometry(), held);
    QVERIFY(press.state() == QProcess::NotRunning || press.waitForFinished(3000));
    QCOMPARE(press.exitCode(), 0);
    LuMessageBoxView question;
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("cancelButton"), [&question](LuMessageBox* box) { question = LuMessageBoxDriver::read(box); });
    QSignalSpy clicked(back, &QPushButton::clicked);
    QProcess release;
    release.start(QStringLiteral("xdotool"), { QStringLiteral("mouseup"), QStringLiteral("1") });
    QVERIFY(clicked.wait(3000));
    QTRY_COMPARE_WITH_TIMEOUT(question.text, QStringLiteral("是否离开预习页面？"), 5000);
    QVERIFY(release.state() == QProcess::NotRunning || release.waitForFinished(3000));
    QCOMPARE(fixture.currentPage(), 3);
    QVERIFY(moveTo(fixture.window()->mapToGlobal(QPoint(2, 2))));
    fixture.window()->setCurrentPage(1);
}

void TestPreviewPlayer::networkLossLeaves()
{
    LuPreparePlayerWidget* page = fixture.playerPage();
    QVERIFY(startPreview(QStringLiteral("long-blue.webm")));
    LuMessageBoxView notice;
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("wideButton"), [&notice](LuMessageBox* box) { notice = LuMessageBoxDriver::read(box); });
    page->slotNetworkOnline(false);
    QCOMPARE(notice.text, QStringLiteral("网络断开，请检查网络设备!"));
    QCOMPARE(fixture.currentPage(), 1);
    QCOMPARE(luPlayerOpenCount(), 0);
    // Hidden, the page ignores the network.
    page->slotNetworkOnline(false);
    QVERIFY(!LuMessageBoxDriver::openBox());
}

void TestPreviewPlayer::finishWithoutCallbackStays()
{
    LuPreparePlayerWidget* page = fixture.playerPage();
    QVERIFY(startPreview(QStringLiteral("short-red.webm")));
    QSignalSpy completed(page, &LuPreparePlayerWidget::sigPlayCompleted);
    QVERIFY(completed.wait(10000));
    page->findChild<QPushButton*>(QStringLiteral("finishButton"))->click();
    QCOMPARE(luPlayerOpenCount(), 0);
    QCOMPARE(fixture.currentPage(), 3);
    fixture.window()->setCurrentPage(1);
}

QTEST_MAIN(TestPreviewPlayer)
#include "tst_previewplayer.moc"
