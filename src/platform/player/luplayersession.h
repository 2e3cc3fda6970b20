#pragma once

#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QWidget;
class LuPlayerHttpStream;
class LuPlayerVideoOutput;

// One open video of the stand-in player: a QMediaPlayer drawing into a LuPlayerVideoOutput, and
// the notices it sends. The open is bounded: openTimeoutMs for the server's first bytes, then
// LU_PLAYER_DECODE_TIMEOUT_MS for the decoder; missing either is a FAIL. Afterwards the transfer is
// bounded by stallTimeoutMs without a byte. A media that ends before it was all there, or well short
// of its duration, is a FAIL, never an END. GUI thread only.
class LuPlayerSession : public QObject {
    Q_OBJECT

public:
    LuPlayerSession(const QUrl& url, QWidget* window, int openTimeoutMs, int stallTimeoutMs);
    ~LuPlayerSession() override;

    void play();
    void pause();
    void seek(qint64 ms);
    qint64 duration() const;
    // The duration once the media has played to its end, else the player's position.
    qint64 position() const;

private:
    void onStatusChanged(QMediaPlayer::MediaStatus status);
    void onError(QMediaPlayer::Error error);
    // Sends a notice as a queued call; dropped when the session is gone by then.
    void notify(quintptr code);

    QMediaPlayer m_player;
    LuPlayerHttpStream* m_stream = nullptr;
    LuPlayerVideoOutput* m_output = nullptr;
    bool m_openSent = false;
    bool m_failed = false;
    bool m_ended = false;
    // Runs from the open until OPEN or FAIL.
    QTimer m_openTimer;
};
