/*
 * Plays one client of the hub. start() opens the socket, the connection sends the join, and the
 * hub's joined reply starts the clock and the timer that drives sendMedia(). Incoming text updates
 * the user list and the event log; incoming binary messages fill the sound and pictures kept per
 * uid. The results are guarded by m_mutex, while the socket, timer, clock and mute flags have no
 * lock and stay on the peer's thread. Signals are emitted after the lock is released, so a
 * directly connected slot can call the accessors.
 */
#include "rtcpeer.h"

#include "rtchubprotocol.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QTimer>
#include <QWebSocket>
#include <QtEndian>
#include <QtMath>

namespace lutest {

namespace {
    using namespace rtchub;
    // One tick lasts as long as one block: 320 samples at 16000 Hz are 20 ms.
    constexpr int s_tickMs = 20;
    constexpr int s_pictureIntervalMs = 100;
    // What the peer keeps of each member's sound: the newest 60 seconds.
    constexpr int s_maxAudioBytes = 16000 * 2 * 60;
    constexpr int s_maxEvents = 1000;
} // namespace

RtcPeer::RtcPeer(const Options& options, QObject* parent)
    : QObject(parent)
    , m_options(options)
{
    // The picture never changes, so it is encoded once here and the same bytes are sent each time.
    QBuffer buffer(&m_jpeg);
    buffer.open(QIODevice::WriteOnly);
    solidPicture(options.colour).save(&buffer, "JPEG", 90);
}

RtcPeer::~RtcPeer()
{
    stop();
}

QImage RtcPeer::solidPicture(const QColor& colour)
{
    QImage picture(320, 180, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

void RtcPeer::start()
{
    // Drops the socket and timer of an earlier start, so that start() may be called again.
    stop();
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket->setMaxAllowedIncomingMessageSize(s_maxMessageBytes);
    connect(m_socket, &QWebSocket::connected, this, [this] {
        QJsonObject join { { QStringLiteral("type"), QStringLiteral("join") },
            { QStringLiteral("channel"), m_options.channel }, { QStringLiteral("uid"), double(m_options.uid) },
            { QStringLiteral("role"), m_options.audience ? QStringLiteral("audience") : QStringLiteral("publisher") } };
        m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(join).toJson(QJsonDocument::Compact)));
    });
    connect(m_socket, &QWebSocket::textMessageReceived, this, &RtcPeer::onText);
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, &RtcPeer::onBinary);
    connect(m_socket, &QWebSocket::disconnected, this, [this] {
        QMutexLocker locker(&m_mutex);
        // The timer runs on after a lost connection, but sendMedia() returns at once while this is
        // false.
        m_joined = false;
    });
    // Only prepared here; it starts with the joined reply, so no media goes out before the hub has
    // accepted the peer.
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &RtcPeer::sendMedia);
    m_socket->open(m_options.hub);
}

void RtcPeer::stop()
{
    if (m_timer) {
        m_timer->stop();
        delete m_timer;
        m_timer = nullptr;
    }
    if (m_socket) {
        // Disconnected first, so that closing and deleting the socket cannot call back into this
        // object.
        m_socket->disconnect(this);
        // An explicit leave lets the hub report reason 0 instead of 1, a dropped member.
        // isJoined() takes the mutex, so it must not be held here.
        if (isJoined())
            m_socket->sendTextMessage(QStringLiteral("{\"type\":\"leave\"}"));
        m_socket->close();
        delete m_socket;
        m_socket = nullptr;
    }
    QMutexLocker locker(&m_mutex);
    // Only this flag is reset. The uid, error, events and received media stay readable after the
    // stop.
    m_joined = false;
}

void RtcPeer::record(const QString& event)
{
    QMutexLocker locker(&m_mutex);
    m_events.append(event);
    if (m_events.size() > s_maxEvents)
        m_events.removeFirst();
}

void RtcPeer::onText(const QString& text)
{
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = message.value(QStringLiteral("type")).toString();
    // Read as a double, since an int cannot hold a uid above 2147483647. A message without a uid
    // gives 0.
    const quint32 uid = quint32(message.value(QStringLiteral("uid")).toDouble());
    if (type == QLatin1String("joined")) {
        {
            QMutexLocker locker(&m_mutex);
            m_joined = true;
            m_uid = uid;
            for (const QJsonValue& value : message.value(QStringLiteral("members")).toArray())
                m_users.append(quint32(value.toObject().value(QStringLiteral("uid")).toDouble()));
        }
        // record() locks the same non-recursive mutex, so the block above has to end first.
        record(QStringLiteral("joined %1").arg(uid));
        // Clock and sample count restart together, because sendMedia() compares them. The -1 makes
        // the first picture due at the first tick.
        m_clock.start();
        m_samplesSent = 0;
        m_lastPictureAt = -1;
        if (!m_options.audience)
            m_timer->start(s_tickMs);
        emit joined(uid);
    } else if (type == QLatin1String("error")) {
        const int code = message.value(QStringLiteral("code")).toInt();
        {
            QMutexLocker locker(&m_mutex);
            m_error = code;
        }
        record(QStringLiteral("error %1").arg(code));
        emit refused(code);
    } else if (type == QLatin1String("userJoined")) {
        {
            QMutexLocker locker(&m_mutex);
            if (!m_users.contains(uid))
                m_users.append(uid);
        }
        record(QStringLiteral("userJoined %1").arg(uid));
        emit userJoined(uid);
    } else if (type == QLatin1String("userLeft")) {
        {
            QMutexLocker locker(&m_mutex);
            // Only the user list forgets the member; its sound and pictures are kept.
            m_users.removeAll(uid);
        }
        record(QStringLiteral("userLeft %1 %2").arg(uid).arg(message.value(QStringLiteral("reason")).toInt()));
        emit userLeft(uid);
    } else if (type == QLatin1String("mute")) {
        record(QStringLiteral("mute %1 %2 %3")
                   .arg(uid)
                   .arg(message.value(QStringLiteral("media")).toString())
                   .arg(message.value(QStringLiteral("muted")).toBool() ? 1 : 0));
    } else if (type == QLatin1String("quality")) {
        record(QStringLiteral("quality %1 %2 %3")
                   .arg(uid)
                   .arg(message.value(QStringLiteral("tx")).toInt())
                   .arg(message.value(QStringLiteral("rx")).toInt()));
    } else if (type == QLatin1String("data")) {
        // The data arrives as base64, as sendData() writes it, and is logged as UTF-8 text.
        record(QStringLiteral("data %1 %2 %3")
                   .arg(uid)
                   .arg(message.value(QStringLiteral("streamId")).toInt())
                   .arg(QString::fromUtf8(
                       QByteArray::fromBase64(message.value(QStringLiteral("data")).toString().toLatin1()))));
    }
}

void RtcPeer::onBinary(const QByteArray& message)
{
    if (message.size() <= s_headerBytes)
        return;
    const quint32 uid = qFromBigEndian<quint32>(message.constData() + 1);
    const QByteArray payload = message.mid(s_headerBytes);
    if (message.at(0) == s_audioBlock) {
        {
            QMutexLocker locker(&m_mutex);
            QByteArray& audio = m_audio[uid];
            audio.append(payload);
            // Removes the oldest bytes, always an even number, so that the cut falls between
            // 16-bit samples: an excess of 641 bytes removes 640.
            if (audio.size() > s_maxAudioBytes)
                audio.remove(0, (audio.size() - s_maxAudioBytes) & ~1);
        }
        emit audioReceived(uid);
    } else if (message.at(0) == s_jpegPicture) {
        // Decoded before the lock is taken, so that readers do not wait for it. Data that does not
        // decode is not counted.
        const QImage picture = QImage::fromData(payload, "JPEG");
        if (picture.isNull())
            return;
        {
            QMutexLocker locker(&m_mutex);
            ++m_pictureCounts[uid];
            m_pictures.insert(uid, picture);
        }
        emit pictureReceived(uid);
    }
}

void RtcPeer::sendMedia()
{
    if (!m_socket || !isJoined())
        return;
    const qint64 now = m_clock.elapsed();
    // Sound in real time: as many whole blocks as the clock says are due.
    const qint64 due = now * s_sampleRate / 1000;
    // A late timer is made up for here. At 65 ms 1040 samples are due; with 320 already sent, two
    // more blocks bring the count to 960, and the next one waits until 80 ms.
    while (m_options.sendAudio && m_samplesSent + s_blockSamples <= due) {
        // The uid bytes stay zero, as the hub fills them in.
        QByteArray block(s_headerBytes + s_blockSamples * 2, '\0');
        block[0] = s_audioBlock;
        auto* samples = reinterpret_cast<qint16*>(block.data() + s_headerBytes);
        for (int i = 0; i < s_blockSamples; ++i) {
            // Time runs on from the samples already sent, so the tone has no jump between blocks.
            const double t = double(m_samplesSent + i) / s_sampleRate;
            // The peak of 16000 fits a 16-bit sample. Samples are little-endian, unlike the uid in
            // the header.
            samples[i] = qToLittleEndian(qint16(16000.0 * qSin(2.0 * M_PI * m_options.toneHz * t)));
        }
        // Counted while muted as well; otherwise unmuting would send the whole silent period in
        // one burst.
        m_samplesSent += s_blockSamples;
        if (!m_audioMuted)
            m_socket->sendBinaryMessage(block);
    }
    if (m_options.sendVideo && !m_videoMuted && (m_lastPictureAt < 0 || now - m_lastPictureAt >= s_pictureIntervalMs)) {
        // Set to the actual time, so a late picture moves the following ones back and none are
        // sent to catch up.
        m_lastPictureAt = now;
        QByteArray message(s_headerBytes, '\0');
        message[0] = s_jpegPicture;
        m_socket->sendBinaryMessage(message + m_jpeg);
    }
}

// The flag changes even when the peer is not joined, and sendMedia() obeys it from then on; the
// hub is told only while joined. Anything but "video" means audio, as on the hub.
void RtcPeer::setMuted(const QString& media, bool muted)
{
    (media == QLatin1String("video") ? m_videoMuted : m_audioMuted) = muted;
    if (m_socket && isJoined()) {
        QJsonObject mute { { QStringLiteral("type"), QStringLiteral("mute") }, { QStringLiteral("media"), media },
            { QStringLiteral("muted"), muted } };
        m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(mute).toJson(QJsonDocument::Compact)));
    }
}

void RtcPeer::sendQuality(int quality)
{
    if (m_socket && isJoined()) {
        QJsonObject report { { QStringLiteral("type"), QStringLiteral("quality") }, { QStringLiteral("tx"), quality },
            { QStringLiteral("rx"), quality } };
        m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact)));
    }
}

// Base64, because a JSON string cannot carry arbitrary bytes.
void RtcPeer::sendData(int streamId, const QByteArray& data)
{
    if (m_socket && isJoined()) {
        QJsonObject message { { QStringLiteral("type"), QStringLiteral("data") },
            { QStringLiteral("streamId"), streamId },
            { QStringLiteral("data"), QString::fromLatin1(data.toBase64()) } };
        m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }
}

bool RtcPeer::isJoined() const
{
    QMutexLocker locker(&m_mutex);
    return m_joined;
}

quint32 RtcPeer::uid() const
{
    QMutexLocker locker(&m_mutex);
    return m_uid;
}

int RtcPeer::errorCode() const
{
    QMutexLocker locker(&m_mutex);
    return m_error;
}

QList<quint32> RtcPeer::users() const
{
    QMutexLocker locker(&m_mutex);
    return m_users;
}

// For a uid never heard from, this gives an empty array, pictureCount() gives 0 and lastPicture()
// a null image.
QByteArray RtcPeer::receivedAudio(quint32 uid) const
{
    QMutexLocker locker(&m_mutex);
    return m_audio.value(uid);
}

int RtcPeer::pictureCount(quint32 uid) const
{
    QMutexLocker locker(&m_mutex);
    return m_pictureCounts.value(uid);
}

QImage RtcPeer::lastPicture(quint32 uid) const
{
    QMutexLocker locker(&m_mutex);
    return m_pictures.value(uid);
}

QStringList RtcPeer::events() const
{
    QMutexLocker locker(&m_mutex);
    return m_events;
}

} // namespace lutest
