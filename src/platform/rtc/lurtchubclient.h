#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <atomic>

class QTimer;
class QWebSocket;
class LuRtcEngineEventHandler;

// One membership of a channel on the channel hub (the protocol is written down beside the hub in
// tests/service/), on the engine's network thread. A publisher sends its microphone and camera and
// receives the other members' presence and media; an audience member only holds a place.
// The join always succeeds: without a hub the member is alone (no remote user appears) and the link
// is tried again every few seconds; a link that comes (back) later reports a rejoin.
// Slots run on the network thread; call them queued.
class LuRtcHubClient : public QObject {
    Q_OBJECT

public:
    explicit LuRtcHubClient(bool audience, QObject* parent = nullptr);
    ~LuRtcHubClient() override;

    // Any thread.
    void setHandler(LuRtcEngineEventHandler* handler) { m_handler = handler; }
    // The uid in use: the one given to join, or the hub's choice for 0. Any thread.
    quint32 uid() const { return m_uid; }

    static constexpr char s_audioBlock = 1;
    static constexpr char s_jpegPicture = 2;
    // Incoming messages and pictures above these sizes are dropped.
    static constexpr int s_maxMessageBytes = 1024 * 1024;
    static constexpr int s_maxPictureSide = 1920;

public slots:
    void join(const QUrl& hub, const QByteArray& channel, quint32 uid);
    void leave();
    void sendAudio(const QByteArray& samples);
    void sendPicture(const QByteArray& jpeg);
    void sendMute(const QString& media, bool muted);
    void sendStreamMessage(int streamId, const QByteArray& data);

signals:
    void remoteAudio(quint32 uid, const QByteArray& samples);
    void remotePicture(quint32 uid, const QImage& picture);
    void remoteUserLeft(quint32 uid);
    // When the leave is complete: the call statistics are reported to the handler before it.
    void left();

private:
    void connectToHub();
    void onConnected();
    void onDisconnected();
    void onText(const QString& text);
    void onBinary(const QByteArray& message);
    void sendJson(const QJsonObject& object);
    void tick();
    int qualityOfRoundTrip() const;
    int elapsed() const { return int(m_sinceJoin.elapsed()); }

    const bool m_audience;
    std::atomic<LuRtcEngineEventHandler*> m_handler { nullptr };
    std::atomic<quint32> m_uid { 0 };
    QWebSocket* m_socket = nullptr;
    QTimer* m_timer = nullptr;
    QTimer* m_retry = nullptr;
    QUrl m_hub;
    QByteArray m_channel;
    quint32 m_requestedUid = 0;
    bool m_inChannel = false;
    bool m_reportedJoin = false;
    bool m_linked = false;
    QElapsedTimer m_sinceJoin;
    QElapsedTimer m_linkLostAt;
    QSet<quint32> m_members;
    QSet<quint32> m_decoded;
    qint64 m_pingSentAt = -1;
    int m_pingId = 0;
    int m_roundTripMs = -1;
    int m_lastSentQuality = -1;
    QElapsedTimer m_clock;
    qint64 m_txBytes = 0;
    qint64 m_rxBytes = 0;
    int m_txAudio = 0;
    int m_rxAudio = 0;
    int m_txVideo = 0;
    int m_rxVideo = 0;
};
