#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWidget>
#include <QtTest>

#include "homework/lumediaplayercontroller.h"
#include "localservice.h"
#include "homeworkroutes.h"
#include "support/testaudio.h"

namespace {
// Everything the player told, in order, as "signal(owner)".
struct Journal {
    Journal()
    {
        LuMediaPlayerController* player = LuMediaPlayerController::instance();
        QObject::connect(player, &LuMediaPlayerController::signalPlay, &context,
            [this](QWidget* w) { entries.append(QStringLiteral("play(%1)").arg(name(w))); });
        QObject::connect(player, &LuMediaPlayerController::signalPause, &context,
            [this](QWidget* w) { entries.append(QStringLiteral("pause(%1)").arg(name(w))); });
        QObject::connect(player, &LuMediaPlayerController::signalStop, &context,
            [this](QWidget* w) { entries.append(QStringLiteral("stop(%1)").arg(name(w))); });
        QObject::connect(player, &LuMediaPlayerController::signalDuration, &context, [this](QWidget* w, qlonglong ms) {
            durations.append(ms);
            entries.append(QStringLiteral("duration(%1)").arg(name(w)));
        });
        QObject::connect(player, &LuMediaPlayerController::signalPostionChanged, &context,
            [this](QWidget* w, qlonglong) { positionOwners.append(name(w)); });
    }
    static QString name(QWidget* w) { return w ? w->objectName() : QStringLiteral("none"); }
    int count(const QString& entry) const { return entries.count(entry); }

    QObject context;
    QStringList entries;
    QList<qlonglong> durations;
    QStringList positionOwners;
};

struct Page : QWidget {
    explicit Page(const char* name) { setObjectName(QString::fromLatin1(name)); }
};

// Answers every request with the whole clip's headers and its first quarter, then sends nothing
// more: the player plays the start and waits for the rest for ever.
class StallingServer : public QTcpServer {
public:
    explicit StallingServer(const QByteArray& clip)
        : m_clip(clip)
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            if (!socket->readAll().contains("\r\n\r\n") || socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: "
                + QByteArray::number(m_clip.size()) + "\r\n\r\n" + m_clip.left(m_clip.size() / 4));
        });
    }

private:
    QByteArray m_clip;
};
} // namespace

// The clip player against the sample homework clips of the local service, heard on the speaker.
class TestClipPlayer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(!lutest::HomeworkRoutes::defaultMediaDir().isEmpty());
        homework.reset(new lutest::HomeworkRoutes(service));
        service.addRoute(
            QStringLiteral("GET"), QStringLiteral("/fake/notaudio.mp3"), [](const lutest::RecordedRequest&) {
                lutest::Reply reply;
                reply.rawBody = QByteArray("this is not a sound\n");
                reply.contentType = "audio/mpeg";
                return reply;
            });
        QVERIFY(service.start());
        QVERIFY(LuMediaPlayerController::hasAudioOutputDevice() || !LuTestAudio::available());
    }

    void cleanup()
    {
        LuMediaPlayerController::instance()->detachAndStop();
        QTRY_COMPARE(LuMediaPlayerController::instance()->state(), QMediaPlayer::StoppedState);
    }

    // A plays; B takes the player over: A hears of its stop before B's clip is set, then B alone gets
    // play, duration and positions, hears its clip and one stop at its end.
    void takeOver()
    {
        if (!LuTestAudio::available())
            QSKIP("no test sound server");
        Page a("A");
        Page b("B");
        Journal journal;
        LuMonitorRecorder speaker;
        QVERIFY(speaker.start());
        LuMediaPlayerController* player = LuMediaPlayerController::instance();
        player->setMedia(url("question1.mp3"), &a);
        player->play();
        QTRY_COMPARE(journal.count(QStringLiteral("play(A)")), 1);
        QVERIFY(speaker.waitForTone(520, 5000));

        player->setMedia(url("answer1.mp3"), &b);
        QCOMPARE(journal.entries.last(), QStringLiteral("stop(A)"));
        QCOMPARE(player->ownerWidget(), &b);
        speaker.clear();
        journal.entries.clear();
        journal.positionOwners.clear();
        player->play();
        QTRY_COMPARE(journal.count(QStringLiteral("stop(B)")), 1);
        QCOMPARE(journal.entries.first(), QStringLiteral("play(B)"));
        QVERIFY(journal.entries.contains(QStringLiteral("duration(B)")));
        QVERIFY(qAbs(journal.durations.last() - 1000) < 100);
        QVERIFY(!journal.positionOwners.isEmpty());
        QCOMPARE(QSet<QString>(journal.positionOwners.begin(), journal.positionOwners.end()),
            QSet<QString>({ QStringLiteral("B") }));
        QVERIFY(speaker.waitForTone(680, 2000));
        QVERIFY(!journal.entries.join(QLatin1Char(' ')).contains(QStringLiteral("(A)")));
        QVERIFY(!QTest::qWaitFor([&] { return journal.count(QStringLiteral("stop(B)")) > 1; }, 300));
    }

    void pauseAndResume()
    {
        Page a("A");
        Journal journal;
        LuMediaPlayerController* player = LuMediaPlayerController::instance();
        player->setMedia(url("answer1.mp3"), &a);
        player->play();
        QTRY_COMPARE(journal.count(QStringLiteral("play(A)")), 1);
        player->pause();
        QTRY_COMPARE(journal.count(QStringLiteral("pause(A)")), 1);
        player->play();
        QTRY_COMPARE(journal.count(QStringLiteral("play(A)")), 2);
        player->stop();
        QTRY_COMPARE(journal.count(QStringLiteral("stop(A)")), 1);
    }

    // Detached: nobody hears of the stop; the next clip reports to its own owner only. A play without
    // a new clip plays the old one for no owner.
    void detachAndStop()
    {
        Page a("A");
        Page c("C");
        Journal journal;
        LuMediaPlayerController* player = LuMediaPlayerController::instance();
        player->setMedia(url("question2.mp3"), &a);
        player->play();
        QTRY_COMPARE(journal.count(QStringLiteral("play(A)")), 1);
        player->detachAndStop();
        QTRY_COMPARE(player->state(), QMediaPlayer::StoppedState);
        QCOMPARE(journal.count(QStringLiteral("stop(A)")), 0);
        QVERIFY(!player->ownerWidget());

        player->play();
        QTRY_COMPARE(journal.count(QStringLiteral("play(none)")), 1);
        QTRY_VERIFY(journal.positionOwners.contains(QStringLiteral("none")));
        player->detachAndStop();
        player->setMedia(url("answer2.mp3"), &c);
        QCOMPARE(journal.count(QStringLiteral("stop(none)")), 0);
        player->play();
        QTRY_COMPARE(journal.count(QStringLiteral("play(C)")), 1);
        player->stop();
        QTRY_COMPARE(journal.count(QStringLiteral("stop(C)")), 1);
        QCOMPARE(journal.count(QStringLiteral("stop(A)")), 0);
    }

    // A new clip while the player is stopped tells the previous owner nothing.
    void newClipWhileStopped()
    {
        Page a("A");
        Page b("B");
        Journal journal;
        LuMediaPlayerController* player = LuMediaPlayerController::instance();
        player->setMedia(url("answer1.mp3"), &a);
        player->play();
        QTRY_COMPARE(journal.count(QStringLiteral("play(A)")), 1);
        player->stop();
        QTRY_COMPARE(journal.count(QStringLiteral("stop(A)")), 1);
        player->setMedia(url("answer2.mp3"), &b);
        QCOMPARE(journal.count(QStringLiteral("stop(A)")), 1);
    }

    // A clip that cannot be played ends in one stop for its owner.
    void unplayable_data()
    {
        QTest::addColumn<QUrl>("clip");
        QTest::newRow("404") << url("missing.mp3");
        QTest::newRow("not audio") << QUrl(service.baseUrl() + QStringLiteral("/fake/notaudio.mp3"));
        QTest::newRow("not http") << QUrl(QStringLiteral("ftp://127.0.0.1/homework-media/question1.mp3"));
        QTest::newRow("empty") << QUrl();
    }
    void unplayable()
    {
        QFETCH(QUrl, clip);
        Page a("A");
        Journal journal;
        LuMediaPlayerController* player = LuMediaPlayerController::instance();
        player->setMedia(clip, &a);
        player->play();
        QTRY_COMPARE_WITH_TIMEOUT(journal.count(QStringLiteral("stop(A)")), 1, 10000);
        QVERIFY(!QTest::qWaitFor([&] { return journal.count(QStringLiteral("stop(A)")) > 1; }, 500));
        // Trying again ends the same way, once more.
        player->play();
        QTRY_COMPARE_WITH_TIMEOUT(journal.count(QStringLiteral("stop(A)")), 2, 10000);
    }

    // Clip after clip from the network, each ends with its own stop at its end: none sticks at its
    // start, however many came before it.
    void clipsAfterClipsAllEnd()
    {
        if (!LuTestAudio::available())
            QSKIP("no test sound server");
        Page a("A");
        Page b("B");
        Journal journal;
        LuMediaPlayerController* player = LuMediaPlayerController::instance();
        for (int i = 0; i < 16; ++i) {
            Page* owner = i % 2 ? &b : &a;
            const QString stop = QStringLiteral("stop(%1)").arg(owner->objectName());
            const int before = journal.count(stop);
            QElapsedTimer clock;
            clock.start();
            player->setMedia(i % 2 ? url("answer1.mp3") : url("question1.mp3"), owner);
            player->play();
            QTRY_COMPARE_WITH_TIMEOUT(journal.count(stop), before + 1, 5000);
            QVERIFY2(clock.elapsed() >= 800, qPrintable(QString::number(clock.elapsed())));
        }
    }

    // A clip whose data stop coming, or whose sound stops being taken, ends in one stop report: the
    // fetch gives up after the request time-out, a clip stuck while playing once its end is overdue.
    void stalledClipEnds_data()
    {
        QTest::addColumn<bool>("soundStalls");
        QTest::newRow("server stops sending") << false;
        QTest::newRow("sound server stops taking") << true;
    }
    void stalledClipEnds()
    {
        QFETCH(bool, soundStalls);
        if (!LuTestAudio::available())
            QSKIP("no test sound server");
        QFile file(lutest::HomeworkRoutes::defaultMediaDir() + QStringLiteral("/answer1.mp3"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        StallingServer server(file.readAll());
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const int requestTimeoutMs = 1500;
        {
            QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
            settings.setValue(QStringLiteral("Classroom/requestTimeoutMs"), requestTimeoutMs);
        }
        auto resume = qScopeGuard([] {
            QProcess::execute(QStringLiteral("pactl"),
                { QStringLiteral("suspend-sink"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("0") });
            QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
            settings.remove(QStringLiteral("Classroom/requestTimeoutMs"));
        });
        Page a("A");
        Journal journal;
        LuMediaPlayerController* player = LuMediaPlayerController::instance();
        QElapsedTimer clock;
        clock.start();
        if (soundStalls) {
            player->setMedia(url("answer1.mp3"), &a);
            player->play();
            QTRY_COMPARE_WITH_TIMEOUT(journal.count(QStringLiteral("play(A)")), 1, 10000);
            QCOMPARE(QProcess::execute(QStringLiteral("pactl"),
                         { QStringLiteral("suspend-sink"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("1") }),
                0);
            clock.start();
        } else {
            player->setMedia(QUrl(QStringLiteral("http://127.0.0.1:%1/answer1.mp3").arg(server.serverPort())), &a);
            player->play();
        }
        QTRY_COMPARE_WITH_TIMEOUT(journal.count(QStringLiteral("stop(A)")), 1, 20000);
        // The program's timers are coarse: they may fire up to 5 % before their interval.
        const int bound = (soundStalls ? LuMediaPlayerController::s_endMarginMs : requestTimeoutMs) * 95 / 100;
        QVERIFY2(clock.elapsed() >= bound, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(player->state(), QMediaPlayer::StoppedState);
        QVERIFY(!QTest::qWaitFor([&] { return journal.count(QStringLiteral("stop(A)")) > 1; }, 500));
    }

    // A clip that fails, and the next one set as soon as the first is reported stopped: the failure
    // stays with the first clip, the next one plays to its end.
    void failureStaysWithItsClip()
    {
        if (!LuTestAudio::available())
            QSKIP("no test sound server");
        Page a("A");
        Page b("B");
        Journal journal;
        LuMonitorRecorder speaker;
        QVERIFY(speaker.start());
        LuMediaPlayerController* player = LuMediaPlayerController::instance();
        QElapsedTimer clock;
        QObject context;
        connect(player, &LuMediaPlayerController::signalStop, &context, [&](QWidget* owner) {
            if (owner != &a)
                return;
            clock.start();
            player->setMedia(url("question1.mp3"), &b);
            player->play();
        });
        player->setMedia(QUrl::fromLocalFile(QStringLiteral("/nonexistent/turn.mp3")), &a);
        player->play();
        QVERIFY(speaker.waitForTone(520, 10000));
        QTRY_COMPARE_WITH_TIMEOUT(journal.count(QStringLiteral("stop(B)")), 1, 10000);
        QVERIFY2(clock.elapsed() >= 1200, qPrintable(QString::number(clock.elapsed())));
    }

private:
    QUrl url(const char* file) const
    {
        return QUrl(service.baseUrl() + QLatin1String(lutest::HomeworkRoutes::s_mediaPath) + QLatin1Char('/')
            + QLatin1String(file));
    }

    lutest::LocalService service;
    QScopedPointer<lutest::HomeworkRoutes> homework;
};

QTEST_MAIN(TestClipPlayer)
#include "tst_clipplayer.moc"
