/*
 * Wraps one QWebSocket for the classroom controller: open() connects, received texts are split
 * into single messages and signalled one by one, and a timer sends heartbeats. The socket is made
 * on the first open() and reused by later ones. The owner starts the heartbeat itself once
 * connected; a disconnect stops it.
 */
#include "connection/luwebsocketclient.h"

#include <QMetaEnum>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>
#include <QWebSocket>
#include <QtDebug>

#include "connection/luwebsocketframesplitter.h"
#include "connection/luwebsocketmessage.h"
#include "core/lulogger.h"
#include "core/luserversettings.h"

namespace {
constexpr int HeartbeatMsgTag = 11;
constexpr int DefaultHeartbeatSeconds = 30;

QString socketErrorName(QAbstractSocket::SocketError error)
{
    // A value without an enum key gives a null key and so an empty name; error() therefore also
    // logs the number.
    return QLatin1String(QMetaEnum::fromType<QAbstractSocket::SocketError>().valueToKey(error));
}
} // namespace

LuWebSocketClient::LuWebSocketClient(QObject* parent)
    : QObject(parent)
{
}

LuWebSocketClient::~LuWebSocketClient()
{
    // The socket has no parent, so nothing else deletes it.
    delete m_socket;
}

void LuWebSocketClient::open(const QNetworkRequest& request)
{
    // Connecting the signals only on creation keeps a reopened socket from reporting each event
    // twice.
    if (!m_socket) {
        m_socket = new QWebSocket(QString(), QWebSocketProtocol::Version13, nullptr);
        m_socket->setMaxAllowedIncomingMessageSize(maxIncomingMessageSize);
        m_socket->setMaxAllowedIncomingFrameSize(maxIncomingMessageSize);
        connect(m_socket, &QWebSocket::connected, this, &LuWebSocketClient::onConnected);
        connect(m_socket, &QWebSocket::disconnected, this, &LuWebSocketClient::onDisconnected);
        connect(
            m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, &LuWebSocketClient::error);
        // TLS errors are only reported: the handshake then fails and error() follows.
        connect(m_socket, &QWebSocket::sslErrors, this, [](const QList<QSslError>& errors) {
            for (const QSslError& sslError : errors)
                qWarning().noquote() << QStringLiteral("LuWebSocketClient::sslErrors:") << sslError.errorString();
        });
    }
    const QString address = request.url().toString();
    if (!LuServerSettings::isSecureEndpoint(address)) {
        LuLogger::instance()->errorLog(QStringLiteral("LuWebSocketClient::open 教室地址不安全: ") + address);
        // A refusal arrives like a failed connection, never inside the caller's own call.
        QMetaObject::invokeMethod(
            this, [this] { error(QAbstractSocket::SocketAccessError); }, Qt::QueuedConnection);
        return;
    }
    m_socket->open(request);
}

void LuWebSocketClient::close()
{
    if (m_socket)
        m_socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
}

void LuWebSocketClient::startHeartbeat(int seconds)
{
    if (!m_heartbeatTimer) {
        m_heartbeatTimer = new QTimer(this);
        connect(m_heartbeatTimer, &QTimer::timeout, this, &LuWebSocketClient::onTimerOut);
    }
    // A running heartbeat keeps its interval: a new value takes effect only after stopHeartbeat()
    // or a disconnect.
    if (m_heartbeatTimer->isActive())
        return;
    LuLogger::instance()->debugLog(QStringLiteral("开启心跳包:%1s").arg(seconds));
    // seconds * 1000 must not overflow, whatever the server sent.
    const int interval = seconds >= 1 ? qMin(seconds, maxHeartbeatSeconds) : DefaultHeartbeatSeconds;
    // Zero or a negative value falls back to the default: 0 gives 30 * 1000 = 30000 ms.
    m_heartbeatTimer->start(interval * 1000);
}

void LuWebSocketClient::stopHeartbeat()
{
    if (m_heartbeatTimer)
        m_heartbeatTimer->stop();
}

void LuWebSocketClient::sendMessage(const QString& text)
{
    // Without a valid connection the text is dropped, not queued, and the caller is not told.
    if (m_socket && m_socket->isValid())
        m_socket->sendTextMessage(text);
}

void LuWebSocketClient::onConnected()
{
    // Undone in onDisconnected(); the unique connection keeps a repeated connect from delivering
    // each text twice.
    connect(m_socket, &QWebSocket::textMessageReceived, this, &LuWebSocketClient::onTextMessageReceived,
        Qt::UniqueConnection);
    emit connectedSignal();
}

void LuWebSocketClient::onDisconnected()
{
    disconnect(m_socket, &QWebSocket::textMessageReceived, this, &LuWebSocketClient::onTextMessageReceived);
    emit disconnectedSignal();
    // Comes after the signal, so a heartbeat started by a directly connected listener is stopped
    // too.
    stopHeartbeat();
}

void LuWebSocketClient::onTextMessageReceived(const QString& text)
{
    // One received text can hold several messages. The pieces go out in order, even if a listener
    // closes the connection after the first, so the listener must ignore the rest itself.
    const QStringList pieces = LuWebSocketFrameSplitter::split(text);
    for (const QString& piece : pieces)
        emit textMessageReceivedSignal(piece);
}

void LuWebSocketClient::error(QAbstractSocket::SocketError error)
{
    qWarning().noquote() << QStringLiteral("LuWebSocketClient::error:") << socketErrorName(error);
    LuLogger::instance()->errorLog(QStringLiteral("LuWebSocketClient::error") + QString::number(error));
    emit socketErrorSignal(error);
}

void LuWebSocketClient::onTimerOut()
{
    // Goes through sendMessage(), so a beat that falls due without a valid connection is simply
    // skipped.
    LuWebSocketMessage heartbeat(HeartbeatMsgTag);
    sendMessage(heartbeat.toJson());
}
