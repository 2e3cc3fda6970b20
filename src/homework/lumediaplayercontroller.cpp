#include "homework/lumediaplayercontroller.h"

#include <QAudioDeviceInfo>
#include <QDebug>
#include <QWidget>

namespace {
// The realm of Qt's sound-server plugin; the other realm lists ALSA's pseudo-devices.
const char* const kServerRealm = "default";

bool isPlayableAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return url.isLocalFile();
}
} // namespace

LuMediaPlayerController::LuMediaPlayerController() = default;

QMediaPlayer* LuMediaPlayerController::player()
{
    // Made by the first clip: loading the media framework takes a while, and most runs of the
    // program that stop the player (every switch of the navigation bar does) never play a clip.
    if (m_player)
        return m_player;
    m_player = new QMediaPlayer;
    m_player->setNotifyInterval(1000);
    connect(m_player, &QMediaPlayer::stateChanged, this, &LuMediaPlayerController::slotStateChanged);
    connect(m_player, &QMediaPlayer::durationChanged, this, &LuMediaPlayerController::slotDuration);
    connect(m_player, &QMediaPlayer::positionChanged, this, &LuMediaPlayerController::slotPostionChanged);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &LuMediaPlayerController::slotMediaStatusChanged);
    connect(
        m_player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this, &LuMediaPlayerController::slotError);
    return m_player;
}

LuMediaPlayerController::~LuMediaPlayerController()
{
    if (!m_player)
        return;
    m_player->disconnect(this);
    m_player->stop();
    delete m_player;
}

bool LuMediaPlayerController::hasAudioOutputDevice()
{
    const QList<QAudioDeviceInfo> devices = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
    for (const QAudioDeviceInfo& device : devices) {
        if (device.realm() == QLatin1String(kServerRealm))
            return true;
    }
    return false;
}

void LuMediaPlayerController::setMedia(const QUrl& url, QWidget* owner)
{
    const QMediaPlayer::State state = this->state();
    if (!m_url.isEmpty() && m_owner && (state == QMediaPlayer::PlayingState || state == QMediaPlayer::PausedState)) {
        m_player->stop();
        // The previous owner hears of it before the owner changes, also if the player tells later.
        reportStop();
    }
    // Every clip gets a player of its own. A reused player now and then sticks at the start of a
    // clip from the network (playing, never advancing, never ending), and an error of the previous
    // clip that it reports late would be taken for the new clip's.
    if (m_player) {
        m_player->disconnect(this);
        m_player->stop();
        m_player->deleteLater();
        m_player = nullptr;
    }
    m_url = url;
    m_owner = owner;
    m_stopReported = false;
    m_failed = false;
    m_refused = !isPlayableAddress(url);
    if (m_refused)
        qWarning().noquote() << QStringLiteral("LuMediaPlayerController refused address ") + url.toDisplayString();
    player()->setMedia(m_refused ? QMediaContent() : QMediaContent(url));
}

void LuMediaPlayerController::play()
{
    m_silent = false;
    // Every attempt to play ends in one stop report, also one that cannot start.
    m_stopReported = false;
    if (m_refused || m_failed) {
        reportStop();
        return;
    }
    player()->play();
}

void LuMediaPlayerController::pause()
{
    if (m_player)
        m_player->pause();
}

void LuMediaPlayerController::setPosition(qint64 ms)
{
    if (m_player)
        m_player->setPosition(ms);
}

void LuMediaPlayerController::stop()
{
    if (m_player)
        m_player->stop();
}

void LuMediaPlayerController::detachAndStop()
{
    m_owner = nullptr;
    m_silent = true;
    if (m_player)
        m_player->stop();
}

void LuMediaPlayerController::reportStop()
{
    if (m_stopReported)
        return;
    m_stopReported = true;
    if (!m_silent)
        emit signalStop(m_owner);
}

void LuMediaPlayerController::slotStateChanged(QMediaPlayer::State state)
{
    switch (state) {
    case QMediaPlayer::PlayingState:
        m_stopReported = false;
        if (!m_silent)
            emit signalPlay(m_owner);
        break;
    case QMediaPlayer::PausedState:
        if (!m_silent)
            emit signalPause(m_owner);
        break;
    case QMediaPlayer::StoppedState:
        reportStop();
        break;
    }
}

void LuMediaPlayerController::slotDuration(qlonglong ms)
{
    if (!m_silent)
        emit signalDuration(m_owner, ms);
}

void LuMediaPlayerController::slotPostionChanged(qlonglong ms)
{
    if (!m_silent)
        emit signalPostionChanged(m_owner, ms);
}

void LuMediaPlayerController::slotMediaStatusChanged(QMediaPlayer::MediaStatus status)
{
    // A clip that cannot be played would otherwise leave its owner waiting for a stop.
    if (status == QMediaPlayer::InvalidMedia && !m_url.isEmpty()) {
        m_failed = true;
        reportStop();
    }
}

void LuMediaPlayerController::slotError(QMediaPlayer::Error error)
{
    if (error == QMediaPlayer::NoError || m_url.isEmpty())
        return;
    qWarning().noquote() << QStringLiteral("LuMediaPlayerController error ") + m_player->errorString();
    m_failed = true;
    reportStop();
}
