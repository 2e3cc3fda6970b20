#pragma once

#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include "core/lusingleton.h"

class QWidget;

// The one clip player of the program: plays one URL at a time for an owner widget and re-emits the
// player's state, duration and position with that owner as first argument. A new clip takes the
// player over; the previous owner is first told that its clip stopped. A clip that cannot be played
// (a load error, invalid media, or an address that is neither http(s) nor a local file) is reported
// as stopped, once. GUI thread only.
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
};
