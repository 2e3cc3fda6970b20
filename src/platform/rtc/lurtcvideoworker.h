#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>

#include <array>
#include <atomic>
#include <functional>

class QTimer;

// The engine's picture work away from the GUI thread: it draws the test-pattern camera's pictures
// (the part that stays put is drawn once per user and reused) and scales and encodes the pictures
// sent to the channel. Lives on the engine's video thread; its slots are called queued.
class LuRtcVideoWorker : public QObject {
    Q_OBJECT

public:
    explicit LuRtcVideoWorker(std::function<void(const QByteArray&)> publisher);

    // The picture of the test-pattern camera for a user at a moment, drawn in full.
    static QImage testPattern(quint32 uid, qint64 ms);
    // Whose pattern is drawn. Any thread.
    void setPatternUid(quint32 uid) { m_uid = uid; }
    // Bytes and pictures sent since the last call. Any thread.
    qint64 takeSentBytes() { return m_sentBytes.exchange(0); }
    int takeSentPictures() { return m_sentPictures.exchange(0); }

public slots:
    void startPattern(int intervalMs);
    void stopPattern();
    // Scales the picture to the size sent and publishes it as JPEG.
    void send(const QImage& picture);

signals:
    void picture(const QImage& picture);

private:
    static QImage patternBase(quint32 uid);
    static void drawMovingBar(QImage* image, qint64 ms);
    void drawPattern();

    std::function<void(const QByteArray&)> m_publisher;
    std::atomic<quint32> m_uid { 0 };
    std::atomic<qint64> m_sentBytes { 0 };
    std::atomic<int> m_sentPictures { 0 };
    QTimer* m_timer = nullptr;
    QElapsedTimer m_clock;
    quint32 m_baseUid = 0;
    QImage m_base;
    // Pictures handed out are drawn over again once nobody holds them any more.
    std::array<QImage, 3> m_frames;
    std::size_t m_nextFrame = 0;
};
