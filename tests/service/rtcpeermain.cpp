// lu-rtc-peer: a scripted member of a channel on the channel hub. Joins as the given user id, sends
// a solid colour and a sine tone, and when it ends (after --seconds, or on SIGINT/SIGTERM) writes
// what it received into --record-dir: summary.json, audio-<uid>.raw (16 kHz mono 16-bit) and
// picture-<uid>.png per member. Exit code 0 when it joined, 1 when it did not, 3 when refused.
#include <QColor>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <csignal>

#include "rtcpeer.h"

namespace {
// The type the language allows a signal handler to write; the timer in main polls it.
volatile std::sig_atomic_t g_stop = 0;

// Sets a flag and nothing more, since Qt calls are not allowed inside a signal handler.
void onSignal(int)
{
    g_stop = 1;
}

// Writes the summary and the media files from the peer's accessors, which still hold their results
// after stop().
void writeRecord(const lutest::RtcPeer& peer, const QString& folder)
{
    QDir().mkpath(folder);
    const QDir dir(folder);
    QJsonObject summary;
    // Judged by the uid, because stop() has already cleared isJoined(). The hub never assigns 0,
    // so a nonzero uid means that a join succeeded.
    summary.insert(QStringLiteral("joined"), peer.uid() != 0);
    summary.insert(QStringLiteral("uid"), double(peer.uid()));
    summary.insert(QStringLiteral("error"), peer.errorCode());
    QJsonArray users;
    QJsonObject audio;
    QJsonObject pictures;
    // users() no longer has those who left, so the loop adds them from the event log: "userJoined
    // 7" brings back uid 7. The contains test keeps a member who came twice from being listed
    // twice.
    QList<quint32> seen = peer.users();
    for (const QString& event : peer.events()) {
        const QStringList parts = event.split(QLatin1Char(' '));
        if (parts.size() > 1 && parts.first() == QLatin1String("userJoined") && !seen.contains(parts.at(1).toUInt()))
            seen.append(parts.at(1).toUInt());
    }
    for (quint32 uid : qAsConst(seen)) {
        users.append(double(uid));
        const QByteArray samples = peer.receivedAudio(uid);
        audio.insert(QString::number(uid), samples.size());
        QFile raw(dir.filePath(QStringLiteral("audio-%1.raw").arg(uid)));
        // A member without sound gets no file, only a size of 0 in the summary.
        if (!samples.isEmpty() && raw.open(QIODevice::WriteOnly))
            raw.write(samples);
        pictures.insert(QString::number(uid), peer.pictureCount(uid));
        const QImage picture = peer.lastPicture(uid);
        if (!picture.isNull())
            picture.save(dir.filePath(QStringLiteral("picture-%1.png").arg(uid)));
    }
    summary.insert(QStringLiteral("users"), users);
    summary.insert(QStringLiteral("audioBytes"), audio);
    summary.insert(QStringLiteral("pictures"), pictures);
    summary.insert(QStringLiteral("events"), QJsonArray::fromStringList(peer.events()));
    QFile file(dir.filePath(QStringLiteral("summary.json")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(summary).toJson());
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({
        { QStringLiteral("hub"), QStringLiteral("Hub address."), QStringLiteral("url"),
            QStringLiteral("ws://127.0.0.1:18082/rtc") },
        { QStringLiteral("channel"), QStringLiteral("Channel to join."), QStringLiteral("name") },
        { QStringLiteral("uid"), QStringLiteral("User id (0: the hub chooses)."), QStringLiteral("n"),
            QStringLiteral("0") },
        { QStringLiteral("colour"), QStringLiteral("Colour of the pictures sent."), QStringLiteral("#rrggbb"),
            QStringLiteral("#00a050") },
        { QStringLiteral("tone"), QStringLiteral("Frequency of the tone sent, Hz."), QStringLiteral("hz"),
            QStringLiteral("660") },
        { QStringLiteral("seconds"), QStringLiteral("Leave after this long (0: until a signal)."), QStringLiteral("s"),
            QStringLiteral("0") },
        { QStringLiteral("record-dir"), QStringLiteral("Where to write what was received."), QStringLiteral("dir") },
        { QStringLiteral("no-audio"), QStringLiteral("Send no sound.") },
        { QStringLiteral("no-video"), QStringLiteral("Send no pictures.") },
    });
    // Ends the program by itself for --help or an unknown option.
    parser.process(app);
    if (!parser.isSet(QStringLiteral("channel"))) {
        fprintf(stderr, "--channel is required\n");
        return 2;
    }
    lutest::RtcPeer::Options options;
    options.hub = QUrl(parser.value(QStringLiteral("hub")));
    options.channel = parser.value(QStringLiteral("channel"));
    options.uid = parser.value(QStringLiteral("uid")).toUInt();
    options.colour = QColor(parser.value(QStringLiteral("colour")));
    options.toneHz = parser.value(QStringLiteral("tone")).toDouble();
    options.sendAudio = !parser.isSet(QStringLiteral("no-audio"));
    options.sendVideo = !parser.isSet(QStringLiteral("no-video"));
    // The tone must stay below half the sample rate of 16000 Hz to be represented. Text that is
    // not a number reads as 0 and is rejected as well.
    if (!options.colour.isValid() || options.toneHz <= 0 || options.toneHz >= 8000) {
        fprintf(stderr, "invalid colour or tone\n");
        return 2;
    }

    lutest::RtcPeer peer(options);
    // Stays true when the connection is lost later, so the exit code tells whether the peer joined
    // at some time.
    bool everJoined = false;
    QObject::connect(&peer, &lutest::RtcPeer::joined, &app, [&everJoined](quint32 uid) {
        everJoined = true;
        printf("joined as %u\n", uid);
        fflush(stdout);
    });
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QTimer stopWatch;
    // Carries the signal from the handler into the event loop, within about 100 ms.
    QObject::connect(&stopWatch, &QTimer::timeout, &app, [] {
        if (g_stop)
            QCoreApplication::quit();
    });
    stopWatch.start(100);
    const int seconds = parser.value(QStringLiteral("seconds")).toInt();
    // Counts from here, so the time for connecting and joining is included.
    if (seconds > 0)
        QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    // The refusal travels as the return value of exec(), while the other two ways to end give 0.
    QObject::connect(&peer, &lutest::RtcPeer::refused, &app, [] { QCoreApplication::exit(3); });

    // Only begins to connect; the handshake, the join and all media are handled inside exec().
    peer.start();
    const int code = app.exec();
    // Stopped before the record is written, so that nothing more arrives while it is read.
    peer.stop();
    if (parser.isSet(QStringLiteral("record-dir")))
        writeRecord(peer, parser.value(QStringLiteral("record-dir")));
    if (code == 3)
        return 3;
    // Reached after a timeout or signal. With no hub to connect to and --seconds 5, the peer never
    // joins and the result is 1.
    return everJoined ? 0 : 1;
}
