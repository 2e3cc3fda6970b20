#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <QString>

class QNetworkRequest;
class QTimer;
class QWebSocket;

// The classroom socket: opens and closes the one WebSocket, sends texts, sends the heartbeat and
// cuts each received frame into the JSON texts glued together in it. It never reconnects by itself.
// GUI thread only.
//
// Secrets travel only over TLS: a "ws" address is opened only for a loopback host, and TLS errors
// fail the connection. A message from the server larger than maxIncomingMessageSize closes it.
class LuWebSocketClient : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 maxIncomingMessageSize = 1024 * 1024;
    // Heartbeat intervals are kept within 1 s and one hour.
    static constexpr int maxHeartbeatSeconds = 3600;

    explicit LuWebSocketClient(QObject* parent = nullptr);
    ~LuWebSocketClient() override;

    // Creates the socket on the first call; every call opens the request on it. An address that may
    // not carry secrets is not opened: it fails later, like a refused connection, with
    // socketErrorSignal(QAbstractSocket::SocketAccessError).
    void open(const QNetworkRequest& request);
    // Closes with close code 1000 and an empty reason; nothing before the first open.
    void close();
    // Starts the periodic heartbeat (msgTag 11) unless it runs already: every `seconds` seconds,
    // 30 s when below 1, at most maxHeartbeatSeconds. It stops at the next disconnect.
    void startHeartbeat(int seconds);
    // Stops the heartbeat until the next startHeartbeat.
    void stopHeartbeat();

public slots:
    // Sends one text frame when the socket is valid; otherwise the text is dropped.
    void sendMessage(const QString& text);

    void onConnected();
    void onDisconnected();
    void onTextMessageReceived(const QString& text);
    void error(QAbstractSocket::SocketError error);
    void onTimerOut();

signals:
    // One signal per JSON text of a received frame, in frame order.
    void textMessageReceivedSignal(const QString& text);
    void connectedSignal();
    void disconnectedSignal();
    void socketErrorSignal(QAbstractSocket::SocketError error);

private:
    QWebSocket* m_socket = nullptr;
    QTimer* m_heartbeatTimer = nullptr;
};
