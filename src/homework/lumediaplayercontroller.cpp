#include "homework/lumediaplayercontroller.h"

#include <limits>

#include <QAudioDeviceInfo>
#include <QBuffer>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QWidget>

#include "core/luserversettings.h"

namespace {
// The realm of Qt's sound-server plugin; the other realm lists ALSA's pseudo-devices.
const char* const kServerRealm = "default";

bool isNetworkAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool isPlayableAddress(const QUrl& url)
{
    return isNetworkAddress(url) || url.isLocalFile();
}
} // namespace

LuMediaPlayerController::LuMediaPlayerController()
    : m_endWatch(new QTimer(this))
{
    m_endWatch->setSingleShot(true);
    m_endWatch->setTimerType(Qt::PreciseTimer);
    connect(m_endWatch, &QTimer::timeout, this, &LuMediaPlayerController::endOverdue);
}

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
    m_endWatch->stop();
    dropFetch();
    m_url = url;
    m_owner = owner;
    m_stopReported = false;
    m_failed = false;
    m_refused = !isPlayableAddress(url);
    if (m_refused)
        qWarning().noquote() << QStringLiteral("LuMediaPlayerController refused address ") + url.toDisplayString();
    if (!m_refused && isNetworkAddress(url)) {
        player();
        fetchClip(url);
        return;
    }
    player()->setMedia(m_refused ? QMediaContent() : QMediaContent(url));
}

void LuMediaPlayerController::fetchClip(const QUrl& url)
{
    // The player's own network source pauses on a partly buffered clip and, when the end of the
    // buffering is handled in the same turn as its start, never resumes: the clip then plays for
    // ever at 0 s. Played from memory, a clip has nothing to buffer.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(LuServerSettings::requestTimeoutMs());
    m_fetch = m_network->get(request);
    connect(m_fetch, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > s_maxClipBytes && m_fetch)
            m_fetch->abort();
    });
    connect(m_fetch, &QNetworkReply::finished, this, &LuMediaPlayerController::clipFetched);
}

void LuMediaPlayerController::clipFetched()
{
    QNetworkReply* reply = m_fetch;
    if (!reply || sender() != reply)
        return;
    m_fetch = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool failed = !m_player || reply->error() != QNetworkReply::NoError || status < 200 || status > 299
        || reply->bytesAvailable() > s_maxClipBytes;
    if (failed) {
        qWarning().noquote() << QStringLiteral("LuMediaPlayerController clip not fetched ") + m_url.toDisplayString()
                + QLatin1Char(' ') + reply->errorString();
        m_failed = true;
        if (m_playPending) {
            m_playPending = false;
            reportStop();
        }
        return;
    }
    // The buffer goes with the player that reads it.
    auto* clip = new QBuffer(m_player);
    clip->setData(reply->readAll());
    clip->open(QIODevice::ReadOnly);
    m_player->setMedia(QMediaContent(m_url), clip);
    if (m_playPending) {
        m_playPending = false;
        m_player->play();
    }
}

void LuMediaPlayerController::dropFetch()
{
    m_playPending = false;
    if (!m_fetch)
        return;
    QNetworkReply* reply = m_fetch;
    m_fetch = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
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
    if (m_fetch) {
        m_playPending = true;
        return;
    }
    player()->play();
}

void LuMediaPlayerController::pause()
{
    m_playPending = false;
    if (m_player)
        m_player->pause();
}

void LuMediaPlayerController::setPosition(qint64 ms)
{
    if (!m_player)
        return;
    m_player->setPosition(ms);
    armEndWatch();
}

void LuMediaPlayerController::stop()
{
    if (m_playPending) {
        // Asked to play, not playing yet: the stop is this attempt's end.
        m_playPending = false;
        reportStop();
    }
    if (m_player)
        m_player->stop();
}

void LuMediaPlayerController::detachAndStop()
{
    m_endWatch->stop();
    m_playPending = false;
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
        armEndWatch();
        if (!m_silent)
            emit signalPlay(m_owner);
        break;
    case QMediaPlayer::PausedState:
        m_endWatch->stop();
        if (!m_silent)
            emit signalPause(m_owner);
        break;
    case QMediaPlayer::StoppedState:
        m_endWatch->stop();
        reportStop();
        break;
    }
}

void LuMediaPlayerController::slotDuration(qlonglong ms)
{
    armEndWatch();
    if (!m_silent)
        emit signalDuration(m_owner, ms);
}

void LuMediaPlayerController::slotPostionChanged(qlonglong ms)
{
    // A clip that moves on is not stuck: its wait starts again from where it is.
    if (ms != m_watchedPosition)
        armEndWatch();
    if (!m_silent)
        emit signalPostionChanged(m_owner, ms);
}

void LuMediaPlayerController::armEndWatch()
{
    if (!m_player || m_player->state() != QMediaPlayer::PlayingState) {
        m_endWatch->stop();
        return;
    }
    const qint64 duration = m_player->duration();
    m_watchedPosition = m_player->position();
    const qint64 wait
        = duration > 0 ? qMax<qint64>(0, duration - m_watchedPosition) + s_endMarginMs : qint64(s_unknownLengthBoundMs);
    m_endWatch->start(int(qMin<qint64>(wait, std::numeric_limits<int>::max())));
}

void LuMediaPlayerController::endOverdue()
{
    if (!m_player)
        return;
    qWarning().noquote() << QStringLiteral("LuMediaPlayerController clip did not end in time ")
            + m_url.toDisplayString();
    m_player->stop();
    // Also when the player holds on to its playing state.
    reportStop();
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
