/*
 * Relays presence and media between the WebSocket clients of a channel. Each accepted socket gets
 * a Member entry in m_members; its messages are checked against that entry and passed on to the
 * other publishers of the same channel. Before a join succeeds only ping and join have an effect,
 * and audience members neither send nor receive relayed messages. m_members is used on the hub
 * thread without a lock, while m_channels repeats the publishers' uids under m_mutex so that other
 * threads can read them.
 */
#include "rtchubserver.h"

#include "rtchubprotocol.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtEndian>

namespace lutest {

namespace {
    using namespace rtchub;
    constexpr int s_errInvalidArgument = 2;
    constexpr int s_errJoinChannelRejected = 17;
} // namespace

RtcHubServer::RtcHubServer(QObject* parent)
    : QObject(parent)
{
}

RtcHubServer::~RtcHubServer()
{
    close();
}

bool RtcHubServer::listen(int port)
{
    m_server = new QWebSocketServer(QStringLiteral("lu-rtc-hub"), QWebSocketServer::NonSecureMode, this);
    connect(m_server, &QWebSocketServer::newConnection, this, &RtcHubServer::onConnection);
    return m_server->listen(QHostAddress::LocalHost, quint16(port));
}

int RtcHubServer::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

void RtcHubServer::close()
{
    const QList<QWebSocket*> sockets = m_members.keys();
    for (QWebSocket* socket : sockets) {
        // Cut off before the abort, so that a disconnected signal cannot reach onGone, which would
        // erase the member and schedule a second deletion.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_members.clear();
    {
        QMutexLocker locker(&m_mutex);
        m_channels.clear();
    }
    if (m_server)
        m_server->close();
}

QList<quint32> RtcHubServer::members(const QString& channel) const
{
    QMutexLocker locker(&m_mutex);
    // An unknown channel gives an empty list and adds no entry.
    return m_channels.value(channel);
}

void RtcHubServer::onConnection()
{
    // One newConnection signal may stand for several waiting sockets, so the queue is drained.
    while (QWebSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        socket->setMaxAllowedIncomingMessageSize(s_maxMessageBytes);
        socket->setMaxAllowedIncomingFrameSize(s_maxMessageBytes);
        Member member;
        member.socket = socket;
        m_members.insert(socket, member);
        connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString& text) { onText(socket, text); });
        connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, socket](const QByteArray& message) { onBinary(socket, message); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { onGone(socket); });
    }
}

void RtcHubServer::send(QWebSocket* socket, const QJsonObject& message)
{
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

// The pointers lead into m_members, so a list must not be kept across an insert or erase there.
QList<RtcHubServer::Member*> RtcHubServer::others(const Member& member)
{
    QList<Member*> list;
    for (Member& other : m_members) {
        if (other.socket != member.socket && other.joined && !other.audience && other.channel == member.channel)
            list.append(&other);
    }
    return list;
}

void RtcHubServer::onText(QWebSocket* socket, const QString& text)
{
    auto it = m_members.find(socket);
    if (it == m_members.end())
        return;
    Member& member = *it;
    // Text that is not a JSON object gives an empty object and so an empty type, which is dropped
    // further down.
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = message.value(QStringLiteral("type")).toString();

    // Answered before the joined check, so a client can ping without being in a channel.
    if (type == QLatin1String("ping")) {
        send(socket,
            QJsonObject { { QStringLiteral("type"), QStringLiteral("pong") },
                { QStringLiteral("id"), message.value(QStringLiteral("id")) } });
        return;
    }
    if (type == QLatin1String("join")) {
        // A second join on the same socket leaves the old channel first, even when the new join is
        // then refused.
        if (member.joined)
            leave(member, 0);
        join(member, message);
        return;
    }
    if (!member.joined)
        return;
    if (type == QLatin1String("leave")) {
        leave(member, 0);
        return;
    }
    // Tested after leave, so that an audience member can still leave.
    if (member.audience)
        return;
    QJsonObject relay = message;
    // Overwrites any uid the client sent with the one it joined under. A double holds every 32-bit
    // uid exactly. Only data goes out in this form; mute and quality are rebuilt from known
    // fields.
    relay.insert(QStringLiteral("uid"), double(member.uid));
    if (type == QLatin1String("mute")) {
        const bool muted = message.value(QStringLiteral("muted")).toBool();
        // Anything but "video" counts as audio.
        const bool video = message.value(QStringLiteral("media")).toString() == QLatin1String("video");
        (video ? member.videoMuted : member.audioMuted) = muted;
        relay = QJsonObject { { QStringLiteral("type"), type }, { QStringLiteral("uid"), double(member.uid) },
            { QStringLiteral("media"), video ? QStringLiteral("video") : QStringLiteral("audio") },
            { QStringLiteral("muted"), muted } };
    } else if (type == QLatin1String("quality")) {
        // Clamped to 0..6: a tx of 9 goes out as 6, and -1 as 0.
        relay = QJsonObject { { QStringLiteral("type"), type }, { QStringLiteral("uid"), double(member.uid) },
            { QStringLiteral("tx"), qBound(0, message.value(QStringLiteral("tx")).toInt(), 6) },
            { QStringLiteral("rx"), qBound(0, message.value(QStringLiteral("rx")).toInt(), 6) } };
    } else if (type != QLatin1String("data")) {
        return;
    }
    for (Member* other : others(member))
        send(other->socket, relay);
}

void RtcHubServer::join(Member& member, const QJsonObject& message)
{
    const QString channel = message.value(QStringLiteral("channel")).toString();
    const double requested = message.value(QStringLiteral("uid")).toDouble(-1);
    // The order matters: the range is tested before the cast, which is undefined for values that
    // do not fit. The cast back then rejects fractions, as 7.5 becomes 7. A missing uid reads as
    // -1 and fails too. The channel limit counts UTF-8 bytes, not characters.
    if (channel.isEmpty() || channel.toUtf8().size() > s_maxChannelBytes || requested < 0 || requested > 0xFFFFFFFFu
        || requested != double(quint32(requested))) {
        refuse(member, s_errInvalidArgument, QStringLiteral("invalid channel or uid"));
        return;
    }
    // Set before others() is called, which compares channels. As joined is still false, a refused
    // member stays unseen by the rest.
    member.channel = channel;
    member.audience = message.value(QStringLiteral("role")).toString() == QLatin1String("audience");
    QList<Member*> present = others(member);
    // The list leaves out the joining member, so with 32 present it would be the 33rd. Audience
    // members are neither counted nor limited.
    if (!member.audience && present.size() >= s_maxMembers) {
        refuse(member, s_errJoinChannelRejected, QStringLiteral("channel full"));
        return;
    }
    quint32 uid = quint32(requested);
    // Unlike others(), this also looks at audience members, so a uid is unique among all who are
    // joined to the channel.
    auto taken = [&](quint32 candidate) {
        for (const Member& other : qAsConst(m_members)) {
            if (other.socket != member.socket && other.joined && other.channel == channel && other.uid == candidate)
                return true;
        }
        return false;
    };
    // Zero asks the hub to choose. bounded() gives 0 to 2^30 - 1, so adding 1 gives 1 to 2^30 and
    // never 0 again.
    if (uid == 0) {
        do
            uid = QRandomGenerator::global()->bounded(1u << 30) + 1u;
        while (taken(uid));
    } else if (taken(uid)) {
        refuse(member, s_errJoinChannelRejected, QStringLiteral("uid already in the channel"));
        return;
    }
    member.uid = uid;
    member.joined = true;
    member.audioMuted = false;
    member.videoMuted = false;

    // Holds those who were there before this join. An audience member gets an empty list.
    QJsonArray members;
    if (!member.audience) {
        for (const Member* other : qAsConst(present)) {
            members.append(QJsonObject { { QStringLiteral("uid"), double(other->uid) },
                { QStringLiteral("audioMuted"), other->audioMuted },
                { QStringLiteral("videoMuted"), other->videoMuted } });
        }
    }
    send(member.socket,
        QJsonObject { { QStringLiteral("type"), QStringLiteral("joined") }, { QStringLiteral("channel"), channel },
            { QStringLiteral("uid"), double(uid) }, { QStringLiteral("members"), members } });
    if (member.audience)
        return;
    {
        QMutexLocker locker(&m_mutex);
        m_channels[channel].append(uid);
    }
    for (Member* other : qAsConst(present)) {
        send(other->socket,
            QJsonObject {
                { QStringLiteral("type"), QStringLiteral("userJoined") }, { QStringLiteral("uid"), double(uid) } });
    }
}

// Leaves the entry in m_members. When the close completes, onGone removes it, and leave()
// announces nothing because joined is false.
void RtcHubServer::refuse(Member& member, int code, const QString& text)
{
    send(member.socket,
        QJsonObject { { QStringLiteral("type"), QStringLiteral("error") }, { QStringLiteral("code"), code },
            { QStringLiteral("message"), text } });
    member.socket->close(QWebSocketProtocol::CloseCodePolicyViolated, text);
}

void RtcHubServer::leave(Member& member, int reason)
{
    if (!member.joined)
        return;
    // Cleared first, so that a leave message followed by the disconnect is announced only once.
    // The entry itself stays, and the socket may join again.
    member.joined = false;
    if (member.audience)
        return;
    {
        QMutexLocker locker(&m_mutex);
        QList<quint32>& list = m_channels[member.channel];
        list.removeAll(member.uid);
        // Empty channels are removed, so the table holds only those with publishers.
        if (list.isEmpty())
            m_channels.remove(member.channel);
    }
    for (Member* other : others(member)) {
        send(other->socket,
            QJsonObject { { QStringLiteral("type"), QStringLiteral("userLeft") },
                { QStringLiteral("uid"), double(member.uid) }, { QStringLiteral("reason"), reason } });
    }
}

void RtcHubServer::onGone(QWebSocket* socket)
{
    auto it = m_members.find(socket);
    if (it == m_members.end())
        return;
    // A member that goes without saying so has dropped.
    leave(*it, 1);
    // Erased only after leave(), which works on a reference to this entry.
    m_members.erase(it);
    // Deferred, because this runs inside a signal of the socket itself.
    socket->deleteLater();
}

void RtcHubServer::onBinary(QWebSocket* socket, const QByteArray& message)
{
    auto it = m_members.find(socket);
    // A message needs at least one byte of payload: 5 bytes are dropped, 6 pass.
    if (it == m_members.end() || !it->joined || it->audience || message.size() <= s_headerBytes)
        return;
    const char kind = message.at(0);
    if (kind != s_audioBlock && kind != s_jpegPicture)
        return;
    // Mute is enforced here too, so media that a client sends while muted goes no further.
    if ((kind == s_audioBlock && it->audioMuted) || (kind == s_jpegPicture && it->videoMuted))
        return;
    QByteArray stamped = message;
    // Writes the sender's uid over bytes 1 to 4, whatever the client put there; uid 7 becomes 00
    // 00 00 07.
    qToBigEndian<quint32>(it->uid, stamped.data() + 1);
    for (Member* other : others(*it))
        other->socket->sendBinaryMessage(stamped);
    // Counts each accepted message once, not once per receiver, and also when nobody else is in
    // the channel.
    if (kind == s_audioBlock)
        ++m_audioBlocks;
    else
        ++m_pictures;
}

} // namespace lutest
