#pragma once

#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include "core/lusingleton.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class QWidget;

// The one clip player of the program: plays one URL at a time for an owner widget and re-emits the
// player's state, duration and position with that owner as first argument. A new clip takes the
// player over; the previous owner is first told that its clip stopped. A clip that cannot be played
// (a load error, invalid media, or an address that is neither http(s) nor a local file) is reported
// as stopped, once.
// A clip from the network is fetched whole (at most s_maxClipBytes; given up, as a failure, when no
// data come for the request time-out) before the player gets it, and played from memory; a play
// asked for meanwhile starts once the clip is at hand.
// A clip that plays on without getting anywhere is stopped, and reported so, once its remaining
// time plus s_endMarginMs has passed without its position moving (s_unknownLengthBoundMs while its
// duration is unknown). GUI thread only.
class LuMediaPlayerController : public QObject, public LuSingleton<LuMediaPlayerController> {
    Q_OBJECT

public:
    // True when the sound server has at least one output.
    static bool hasAudioOutputDevice();

    void setMedia(const QUrl& url, QWidget* owner);
    void play();
    void pause();
    void setPosition(qint64 ms);
    void stop();
    // Forgets the owner and stops; nothing is reported until the next play.
    void detachAndStop();
    QWidget* ownerWidget() const { return m_owner; }
    QMediaPlayer::State state() const { return m_player ? m_player->state() : QMediaPlayer::StoppedState; }

    static constexpr qint64 s_maxClipBytes = 32 * 1024 * 1024;
    static constexpr int s_endMarginMs = 5000;
    static constexpr int s_unknownLengthBoundMs = 10000;

signals:
    void signalPlay(QWidget* owner);
    void signalPause(QWidget* owner);
    void signalStop(QWidget* owner);
    void signalDuration(QWidget* owner, qlonglong ms);
    void signalPostionChanged(QWidget* owner, qlonglong ms);

public slots:
    void slotStateChanged(QMediaPlayer::State state);
    void slotDuration(qlonglong ms);
    void slotPostionChanged(qlonglong ms);
    void slotMediaStatusChanged(QMediaPlayer::MediaStatus status);

private:
    friend class LuSingleton<LuMediaPlayerController>;
    LuMediaPlayerController();
    ~LuMediaPlayerController() override;

    void reportStop();
    void slotError(QMediaPlayer::Error error);
    // (Re)starts the wait for the end of the playing clip from its position now.
    void armEndWatch();
    void endOverdue();
    void fetchClip(const QUrl& url);
    void clipFetched();
    void dropFetch();

    // The player of the current clip; every clip gets a new one.
    QMediaPlayer* player();

    QMediaPlayer* m_player = nullptr;
    QUrl m_url;
    QPointer<QWidget> m_owner;
    bool m_silent = false;
    // The stop of the current attempt to play was reported.
    bool m_stopReported = false;
    // The current clip's address is not one the player may open.
    bool m_refused = false;
    // The current clip failed to load or play.
    bool m_failed = false;
    QNetworkAccessManager* m_network = nullptr;
    // The fetch of the current clip from the network; null when none runs.
    QPointer<QNetworkReply> m_fetch;
    // A play was asked for while the clip was being fetched.
    bool m_playPending = false;
    // Runs while a clip plays: its end is overdue when it fires.
    QTimer* m_endWatch = nullptr;
    qint64 m_watchedPosition = -1;
};
