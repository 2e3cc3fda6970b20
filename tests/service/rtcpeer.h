#pragma once

#include <QByteArray>
#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>

class QTimer;
class QWebSocket;

namespace lutest {

// A scripted member of a channel on the hub (rtchub.md): joins as a given user id, sends a solid
// colour as its pictures and a sine tone as its sound, and records what it receives. Lives on the
// thread it is made on (or moved to); the accessors may be called from any thread.
class RtcPeer : public QObject {
    Q_OBJECT

public:
    struct Options {
        QUrl hub;
        QString channel;
        quint32 uid = 0;
        QColor colour = QColor(0, 160, 80);
        double toneHz = 660.0;
        bool sendAudio = true;
        bool sendVideo = true;
        bool audience = false;
    };

    explicit RtcPeer(const Options& options, QObject* parent = nullptr);
    ~RtcPeer() override;

    // On the peer's thread.
    void start();
    void stop();
    void setMuted(const QString& media, bool muted);
    void sendQuality(int quality);
    void sendData(int streamId, const QByteArray& data);

    // Any thread.
    bool isJoined() const;
    quint32 uid() const;
    int errorCode() const;
    QList<quint32> users() const;
    QByteArray receivedAudio(quint32 uid) const;
    int pictureCount(quint32 uid) const;
    QImage lastPicture(quint32 uid) const;
    // Presence as received, e.g. "userJoined 7", "mute 7 audio 1", "quality 7 1 1", "data 7 1 hi".
    QStringList events() const;
    // A picture of the options' colour, as sent.
    static QImage solidPicture(const QColor& colour);

    static constexpr int s_sampleRate = 16000;
    static constexpr int s_blockSamples = 320;

signals:
    void joined(quint32 uid);
    void userJoined(quint32 uid);
    void userLeft(quint32 uid);
    void pictureReceived(quint32 uid);
    void audioReceived(quint32 uid);
    void refused(int code);

private:
    void onText(const QString& text);
    void onBinary(const QByteArray& message);
    void sendMedia();
    void record(const QString& event);

    Options m_options;
    QWebSocket* m_socket = nullptr;
    QTimer* m_timer = nullptr;
    QByteArray m_jpeg;
    QElapsedTimer m_clock;
    qint64 m_samplesSent = 0;
    qint64 m_lastPictureAt = -1;
    bool m_audioMuted = false;
    bool m_videoMuted = false;

    mutable QMutex m_mutex;
    bool m_joined = false;
    quint32 m_uid = 0;
    int m_error = 0;
    QList<quint32> m_users;
    QHash<quint32, QByteArray> m_audio;
    QHash<quint32, int> m_pictureCounts;
    QHash<quint32, QImage> m_pictures;
    QStringList m_events;
};

} // namespace lutest
