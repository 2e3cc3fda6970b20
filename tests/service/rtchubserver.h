#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>

class QWebSocket;
class QWebSocketServer;

namespace lutest {

// The hub's work, on the hub's thread (see RtcHub).
class RtcHubServer : public QObject {
    Q_OBJECT

public:
    explicit RtcHubServer(QObject* parent = nullptr);
    ~RtcHubServer() override;

    // Hub thread.
    bool listen(int port);
    int port() const;
    void close();

    // Any thread.
    QList<quint32> members(const QString& channel) const;
    int relayedAudioBlocks() const { return m_audioBlocks; }
    int relayedPictures() const { return m_pictures; }

    static constexpr int s_maxChannelBytes = 260;
    static constexpr int s_maxMembers = 32;

private:
    struct Member {
        QWebSocket* socket = nullptr;
        QString channel;
        quint32 uid = 0;
        bool joined = false;
        bool audience = false;
        bool audioMuted = false;
        bool videoMuted = false;
    };

    void onConnection();
    void onText(QWebSocket* socket, const QString& text);
    void onBinary(QWebSocket* socket, const QByteArray& message);
    void onGone(QWebSocket* socket);
    void join(Member& member, const QJsonObject& message);
    void leave(Member& member, int reason);
    void refuse(Member& member, int code, const QString& text);
    void send(QWebSocket* socket, const QJsonObject& message);
    // Every publisher of the channel but the sender.
    QList<Member*> others(const Member& member);

    QWebSocketServer* m_server = nullptr;
    QHash<QWebSocket*, Member> m_members;
    mutable QMutex m_mutex;
    // channel -> publishers in order of joining; read from any thread.
    QHash<QString, QList<quint32>> m_channels;
    std::atomic<int> m_audioBlocks { 0 };
    std::atomic<int> m_pictures { 0 };
};

} // namespace lutest
