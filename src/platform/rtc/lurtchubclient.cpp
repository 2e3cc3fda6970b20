/*
 * Keeps one membership of a channel on a hub over a WebSocket, with JSON texts for control and
 * binary messages for sound and pictures. A join opens the socket, onConnected sends the request,
 * and only the hub's "joined" answer sets m_linked, without which nothing but that request goes
 * out. A lost or failed connection passes through onDisconnected, which starts the retry timer
 * that leads back to connectToHub. Meanwhile tick measures the round trip and reports quality and
 * statistics. An audience membership shares the connection logic but reports just its joins and
 * errors.
 */
#include "platform/rtc/lurtchubclient.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebSocket>
#include <QtEndian>

#include "platform/rtc/lurtcengineeventhandler.h"
#include "platform/rtc/lurtctypes.h"

namespace {
// Pace of the ping, the quality reports and the statistics.
constexpr int s_tickMs = 2000;
constexpr int s_retryMs = 2000;
// A join waits at most this long for the hub before it is reported without one.
constexpr int s_joinWaitMs = 1500;
// A link that stays down this long is reported lost.
constexpr int s_lostAfterMs = 10000;
// One byte for the kind, then four for a uid in big-endian order.
constexpr int s_headerBytes = 5;

QByteArray header(char kind)
{
    // The uid bytes stay zero in what is sent; onBinary reads the sender's uid from the same place
    // in what arrives.
    QByteArray bytes(s_headerBytes, '\0');
    bytes[0] = kind;
    return bytes;
}
} // namespace

LuRtcHubClient::LuRtcHubClient(bool audience, QObject* parent)
    : QObject(parent)
    , m_audience(audience)
{
    m_clock.start();
}

LuRtcHubClient::~LuRtcHubClient()
{
    // Drops the connection without a closing handshake and without a leave message. The socket and
    // the timers are children of this object and go with it.
    if (m_socket)
        m_socket->abort();
}

void LuRtcHubClient::join(const QUrl& hub, const QByteArray& channel, quint32 uid)
{
    // The old membership has to end before its channel, counters and members are overwritten, as
    // leave reports from them.
    if (m_inChannel)
        leave();
    m_inChannel = true;
    m_reportedJoin = false;
    m_linked = false;
    m_hub = hub;
    m_channel = channel;
    // Kept apart from m_uid so that each reconnect asks for what the caller wanted, even 0,
    // whatever uid was picked or assigned since.
    m_requestedUid = uid;
    // Alone, the engine picks a uid for 0 itself; a hub may choose another one.
    m_uid = uid != 0 ? uid : (QRandomGenerator::global()->bounded(1u << 30) + 1u);
    m_members.clear();
    m_decoded.clear();
    // -1 means not measured yet: quality stays unknown until the first pong.
    m_roundTripMs = -1;
    m_lastSentQuality = -1;
    m_txBytes = m_rxBytes = 0;
    m_txAudio = m_rxAudio = m_txVideo = m_rxVideo = 0;
    m_sinceJoin.start();
    // Valid only while a lost link waits to be restored or declared lost.
    m_linkLostAt.invalidate();

    // Made once and reused by later joins; connecting again on each join would run tick several
    // times per interval.
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &LuRtcHubClient::tick);
    }
    m_timer->start(s_tickMs);
    if (!m_retry) {
        m_retry = new QTimer(this);
        m_retry->setSingleShot(true);
        connect(m_retry, &QTimer::timeout, this, &LuRtcHubClient::connectToHub);
    }
    if (LuRtcEngineEventHandler* handler = m_handler; handler && !m_audience)
        handler->onConnectionStateChanged(LuRtc::ConnectionConnecting);
    const quint32 joinedUid = m_uid;
    // The shot is not cancelled by leave, so it checks that the membership still stands, is
    // unreported and has the same uid. If the hub answers after 1700 ms, success is reported at
    // 1500 ms and the answer then arrives as a rejoin.
    QTimer::singleShot(s_joinWaitMs, this, [this, joinedUid] {
        if (m_inChannel && !m_reportedJoin && m_uid == joinedUid) {
            m_reportedJoin = true;
            if (LuRtcEngineEventHandler* handler = m_handler)
                handler->onJoinChannelSuccess(m_channel.constData(), m_uid, elapsed());
        }
    });
    // Needs the retry timer made above. Without a usable hub address the join success is reported
    // from inside this call, before join returns.
    connectToHub();
}

void LuRtcHubClient::connectToHub()
{
    if (!m_inChannel)
        return;
    // Treated like a failed connection: the first pass reports the join, later ones only start the
    // retry timer again.
    if (!m_hub.isValid() || m_hub.isEmpty()) {
        onDisconnected();
        return;
    }
    if (m_socket) {
        // Cut the signals before aborting, or the old socket's disconnection would be taken for a
        // failure of the new one.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // Both limits are needed because a message may be split into several frames; QWebSocket closes
    // the connection when one is exceeded.
    m_socket->setMaxAllowedIncomingMessageSize(s_maxMessageBytes);
    m_socket->setMaxAllowedIncomingFrameSize(s_maxMessageBytes);
    connect(m_socket, &QWebSocket::connected, this, &LuRtcHubClient::onConnected);
    connect(m_socket, &QWebSocket::disconnected, this, &LuRtcHubClient::onDisconnected);
    // A hub that cannot be reached reports an error and no disconnection.
    connect(m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
        [this](QAbstractSocket::SocketError) {
            // A socket that is still connected announces its end through disconnected. If both
            // signals come for one failure, the second finds the flags already changed and the
            // retry running.
            if (m_socket && m_socket->state() != QAbstractSocket::ConnectedState)
                onDisconnected();
        });
    connect(m_socket, &QWebSocket::textMessageReceived, this, &LuRtcHubClient::onText);
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, &LuRtcHubClient::onBinary);
    m_socket->open(m_hub);
}

// An open socket is not yet a membership, so m_linked stays false until the hub answers.
void LuRtcHubClient::onConnected()
{
    QJsonObject join;
    join.insert(QStringLiteral("type"), QStringLiteral("join"));
    join.insert(QStringLiteral("channel"), QString::fromUtf8(m_channel));
    // JSON numbers are doubles, which hold every 32-bit uid exactly.
    join.insert(QStringLiteral("uid"), double(m_requestedUid != 0 ? m_requestedUid : 0));
    join.insert(QStringLiteral("role"), m_audience ? QStringLiteral("audience") : QStringLiteral("publisher"));
    sendJson(join);
}

void LuRtcHubClient::onDisconnected()
{
    // After leave or a refusal by the hub, a closing socket must not start a retry.
    if (!m_inChannel)
        return;
    LuRtcEngineEventHandler* handler = m_handler;
    if (!m_reportedJoin) {
        // No hub: the member is alone in the channel.
        m_reportedJoin = true;
        if (handler)
            handler->onJoinChannelSuccess(m_channel.constData(), m_uid, elapsed());
    }
    // Only a link that stood counts as interrupted; a failed attempt just schedules the next one.
    if (m_linked) {
        m_linked = false;
        m_linkLostAt.start();
        if (handler && !m_audience) {
            handler->onConnectionInterrupted();
            handler->onConnectionStateChanged(LuRtc::ConnectionReconnecting);
        }
        // Presence is known through the hub alone, so the others count as gone now and are
        // reported as joined again from the member list of the next "joined".
        for (quint32 uid : qAsConst(m_members)) {
            if (handler)
                handler->onUserOffline(uid, 1);
            emit remoteUserLeft(uid);
        }
        m_members.clear();
        m_decoded.clear();
    }
    // A second signal for the same failure must not push back a retry that is already waiting.
    if (!m_retry->isActive())
        m_retry->start(s_retryMs);
}

void LuRtcHubClient::leave()
{
    if (!m_inChannel)
        return;
    // The message has to be written and flushed before the socket closes below.
    if (m_socket && m_linked) {
        QJsonObject leave;
        leave.insert(QStringLiteral("type"), QStringLiteral("leave"));
        sendJson(leave);
        m_socket->flush();
    }
    m_inChannel = false;
    m_linked = false;
    if (m_socket) {
        // Keeps the closing from reaching onDisconnected.
        m_socket->disconnect(this);
        m_socket->close();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    if (m_retry)
        m_retry->stop();
    if (m_timer)
        m_timer->stop();
    // Frees what listeners hold per user; the handler gets no onUserOffline here, just the
    // onLeaveChannel that follows.
    for (quint32 uid : qAsConst(m_members))
        emit remoteUserLeft(uid);
    m_members.clear();
    m_decoded.clear();
    LuRtcEngineEventHandler* handler = m_handler;
    if (handler && !m_audience) {
        LuRtcStats stats;
        stats.duration = int(m_sinceJoin.elapsed() / 1000);
        // Capped before the cast, so a total above 2147483647 is reported as that value instead of
        // wrapping.
        stats.txBytes = int(qMin<qint64>(m_txBytes, INT_MAX));
        stats.rxBytes = int(qMin<qint64>(m_rxBytes, INT_MAX));
        stats.txAudioBlocks = m_txAudio;
        stats.rxAudioBlocks = m_rxAudio;
        stats.txVideoFrames = m_txVideo;
        stats.rxVideoFrames = m_rxVideo;
        handler->onLeaveChannel(stats);
        handler->onConnectionStateChanged(LuRtc::ConnectionDisconnected);
    }
    emit left();
}

void LuRtcHubClient::sendJson(const QJsonObject& object)
{
    if (m_socket)
        m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

// Blocks offered without a link are dropped, not queued, so old sound is not sent after a
// reconnect.
void LuRtcHubClient::sendAudio(const QByteArray& samples)
{
    if (!m_linked || m_audience || !m_socket)
        return;
    m_txBytes += samples.size();
    ++m_txAudio;
    m_socket->sendBinaryMessage(header(s_audioBlock) + samples);
}

void LuRtcHubClient::sendPicture(const QByteArray& jpeg)
{
    if (!m_linked || m_audience || !m_socket)
        return;
    m_txBytes += jpeg.size();
    ++m_txVideo;
    m_socket->sendBinaryMessage(header(s_jpegPicture) + jpeg);
}

// Does nothing without a link and keeps no mute state.
void LuRtcHubClient::sendMute(const QString& media, bool muted)
{
    if (!m_linked || m_audience)
        return;
    QJsonObject mute;
    mute.insert(QStringLiteral("type"), QStringLiteral("mute"));
    mute.insert(QStringLiteral("media"), media);
    mute.insert(QStringLiteral("muted"), muted);
    sendJson(mute);
}

void LuRtcHubClient::sendStreamMessage(int streamId, const QByteArray& data)
{
    if (!m_linked || m_audience)
        return;
    QJsonObject message;
    message.insert(QStringLiteral("type"), QStringLiteral("data"));
    message.insert(QStringLiteral("streamId"), streamId);
    // JSON text cannot carry arbitrary bytes; Base64 turns every 3 bytes into 4 characters.
    message.insert(QStringLiteral("data"), QString::fromLatin1(data.toBase64()));
    sendJson(message);
}

void LuRtcHubClient::onText(const QString& text)
{
    if (!m_inChannel)
        return;
    // Text that is no JSON object gives an empty object, whose empty type matches no branch; a
    // missing uid reads as 0.
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = message.value(QStringLiteral("type")).toString();
    const quint32 uid = quint32(message.value(QStringLiteral("uid")).toDouble());
    LuRtcEngineEventHandler* handler = m_handler;
    m_rxBytes += text.size();

    if (type == QLatin1String("joined")) {
        // Set before the reports, so a handler that sends from within its join report finds the
        // link open.
        m_linked = true;
        // The uid given by the hub replaces the local one, and the checks against the own uid
        // below rely on it.
        if (uid != 0)
            m_uid = uid;
        if (handler) {
            if (!m_reportedJoin)
                handler->onJoinChannelSuccess(m_channel.constData(), m_uid, elapsed());
            else
                handler->onRejoinChannelSuccess(m_channel.constData(), m_uid, elapsed());
            if (!m_audience)
                handler->onConnectionStateChanged(LuRtc::ConnectionConnected);
        }
        m_reportedJoin = true;
        m_linkLostAt.invalidate();
        if (m_audience)
            return;
        const QJsonArray members = message.value(QStringLiteral("members")).toArray();
        for (const QJsonValue& value : members) {
            const QJsonObject member = value.toObject();
            const quint32 memberUid = quint32(member.value(QStringLiteral("uid")).toDouble());
            // Skips entries without a uid, the own entry and users already known, so a user is
            // announced once per link.
            if (memberUid == 0 || memberUid == m_uid || m_members.contains(memberUid))
                continue;
            m_members.insert(memberUid);
            if (!handler)
                continue;
            handler->onUserJoined(memberUid, elapsed());
            if (member.value(QStringLiteral("audioMuted")).toBool())
                handler->onUserMuteAudio(memberUid, true);
            if (member.value(QStringLiteral("videoMuted")).toBool())
                handler->onUserMuteVideo(memberUid, true);
        }
    } else if (type == QLatin1String("error")) {
        const int code = message.value(QStringLiteral("code")).toInt(LuRtc::ErrJoinChannelRejected);
        // The converted text is a temporary that lives until the call returns; a handler that
        // keeps it must copy it.
        if (handler)
            handler->onError(code, message.value(QStringLiteral("message")).toString().toUtf8().constData());
        // Refused by the hub: no retry until the next join.
        m_inChannel = false;
        if (m_retry)
            m_retry->stop();
        // m_inChannel is already false, so the disconnection that follows starts no retry.
        if (m_socket)
            m_socket->close();
    } else if (m_audience) {
        // An audience member takes no part in the others' presence.
    } else if (type == QLatin1String("userJoined")) {
        if (uid != 0 && uid != m_uid && !m_members.contains(uid)) {
            m_members.insert(uid);
            if (handler)
                handler->onUserJoined(uid, elapsed());
        }
    } else if (type == QLatin1String("userLeft")) {
        // The removal tells whether the user was known, so an unknown or repeated uid reports
        // nothing.
        if (m_members.remove(uid)) {
            // Lets the first picture be reported anew if the user comes back.
            m_decoded.remove(uid);
            if (handler)
                handler->onUserOffline(uid, message.value(QStringLiteral("reason")).toInt());
            emit remoteUserLeft(uid);
        }
    } else if (type == QLatin1String("mute")) {
        if (handler && m_members.contains(uid)) {
            const bool muted = message.value(QStringLiteral("muted")).toBool();
            // Any media other than "video" counts as audio.
            if (message.value(QStringLiteral("media")).toString() == QLatin1String("video"))
                handler->onUserMuteVideo(uid, muted);
            else
                handler->onUserMuteAudio(uid, muted);
        }
    } else if (type == QLatin1String("quality")) {
        if (handler && m_members.contains(uid)) {
            // Holds the hub's numbers to the range of the scale: 9 becomes 6, and a missing value
            // becomes 0.
            handler->onNetworkQuality(uid, qBound(0, message.value(QStringLiteral("tx")).toInt(), 6),
                qBound(0, message.value(QStringLiteral("rx")).toInt(), 6));
        }
    } else if (type == QLatin1String("data")) {
        if (handler && m_members.contains(uid)) {
            const QByteArray data = QByteArray::fromBase64(message.value(QStringLiteral("data")).toString().toLatin1());
            handler->onStreamMessage(
                uid, message.value(QStringLiteral("streamId")).toInt(), data.constData(), std::size_t(data.size()));
        }
    } else if (type == QLatin1String("pong")) {
        // Only the answer to the latest ping counts. A ping sent at 4000 ms and answered at 4090
        // ms gives 90; a pong that comes after the next ping went out is ignored.
        if (message.value(QStringLiteral("id")).toInt() == m_pingId && m_pingSentAt >= 0)
            m_roundTripMs = int(m_clock.elapsed() - m_pingSentAt);
    }
}

void LuRtcHubClient::onBinary(const QByteArray& message)
{
    // A message of five bytes or fewer has no payload.
    if (!m_inChannel || m_audience || message.size() <= s_headerBytes)
        return;
    const char kind = message.at(0);
    // Starts behind the kind byte: the bytes 0, 0, 1, 2 give uid 258.
    const quint32 uid = qFromBigEndian<quint32>(message.constData() + 1);
    if (!m_members.contains(uid))
        return;
    m_rxBytes += message.size();
    const QByteArray payload = message.mid(s_headerBytes);
    if (kind == s_audioBlock) {
        ++m_rxAudio;
        // Clears the lowest bit of the size to pass on an even number of bytes: 641 becomes 640.
        emit remoteAudio(uid, payload.left(payload.size() & ~1));
    } else if (kind == s_jpegPicture) {
        QBuffer buffer;
        buffer.setData(payload);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        // The size comes from the picture's header, so an oversized picture is refused before its
        // pixels are decoded.
        const QSize size = reader.size();
        if (!size.isValid() || size.width() > s_maxPictureSide || size.height() > s_maxPictureSide)
            return;
        const QImage picture = reader.read();
        if (picture.isNull())
            return;
        ++m_rxVideo;
        // The handler hears of a user's first picture before that picture is emitted.
        if (!m_decoded.contains(uid)) {
            m_decoded.insert(uid);
            if (LuRtcEngineEventHandler* handler = m_handler)
                handler->onFirstRemoteVideoDecoded(uid, picture.width(), picture.height(), elapsed());
        }
        emit remotePicture(uid, picture);
    }
}

int LuRtcHubClient::qualityOfRoundTrip() const
{
    // A lost link reads as down until tick declares it lost and clears m_linkLostAt; from then on
    // it is unknown, as before a first link.
    if (!m_linked)
        return m_linkLostAt.isValid() ? LuRtc::QualityDown : LuRtc::QualityUnknown;
    if (m_roundTripMs < 0)
        return LuRtc::QualityUnknown;
    // Each bound belongs to the next worse step: 59 ms is excellent, 60 good, 150 poor.
    if (m_roundTripMs < 60)
        return LuRtc::QualityExcellent;
    if (m_roundTripMs < 150)
        return LuRtc::QualityGood;
    if (m_roundTripMs < 300)
        return LuRtc::QualityPoor;
    if (m_roundTripMs < 600)
        return LuRtc::QualityBad;
    return LuRtc::QualityVeryBad;
}

void LuRtcHubClient::tick()
{
    LuRtcEngineEventHandler* handler = m_handler;
    if (m_inChannel && !m_audience) {
        if (m_linked && m_socket) {
            QJsonObject ping;
            ping.insert(QStringLiteral("type"), QStringLiteral("ping"));
            // The new id makes any earlier ping's pong stale.
            ping.insert(QStringLiteral("id"), ++m_pingId);
            m_pingSentAt = m_clock.elapsed();
            sendJson(ping);
        }
        // Rests on the last pong that arrived, since the ping just sent is still unanswered.
        const int quality = qualityOfRoundTrip();
        if (handler) {
            handler->onNetworkQuality(0, quality, quality);
            // Half the round trip stands for the one-way delay: 90 ms gives 45, and an unmeasured
            // -1 gives 0.
            for (quint32 uid : qAsConst(m_members))
                handler->onAudioQuality(uid, quality, quint16(qMax(0, m_roundTripMs / 2)), 0);
            LuRtcStats stats;
            stats.duration = int(m_sinceJoin.elapsed() / 1000);
            // The members exclude the local user, hence the one added.
            stats.users = m_members.size() + 1;
            handler->onRtcStats(stats);
        }
        // The hub gets the quality only when it changes, while the local handler gets it on every
        // tick.
        if (m_linked && quality != m_lastSentQuality) {
            m_lastSentQuality = quality;
            QJsonObject report;
            report.insert(QStringLiteral("type"), QStringLiteral("quality"));
            report.insert(QStringLiteral("tx"), quality);
            report.insert(QStringLiteral("rx"), quality);
            sendJson(report);
        }
        // Clearing the clock makes this report come once per loss. As it is checked every 2
        // seconds, it comes some 10 to 12 seconds after the loss; the retries go on, and a later
        // "joined" still restores the membership.
        if (!m_linked && m_linkLostAt.isValid() && m_linkLostAt.elapsed() >= s_lostAfterMs) {
            m_linkLostAt.invalidate();
            if (handler) {
                handler->onConnectionLost();
                handler->onConnectionStateChanged(LuRtc::ConnectionFailed);
            }
        }
    }
}
