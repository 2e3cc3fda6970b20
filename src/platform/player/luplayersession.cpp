#include "platform/player/luplayersession.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMediaContent>
#include <QWidget>

#include "platform/player/luplayer.h"
#include "platform/player/luplayerhttpstream.h"
#include "platform/player/luplayervideooutput.h"

LuPlayerSession::LuPlayerSession(const QUrl& url, QWidget* window, int openTimeoutMs, int stallTimeoutMs)
    : QObject(nullptr)
    , m_player(nullptr, QMediaPlayer::VideoSurface)
{
    // A server that takes the connection and never sends, or media the decoder never gets going
    // on, must not leave the caller waiting for a notice.
    m_openTimer.setSingleShot(true);
    m_openTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_openTimer, &QTimer::timeout, this, [this]() {
        qWarning("LuPlayer: open timed out");
        onError(QMediaPlayer::NetworkError);
    });
    m_openTimer.start(openTimeoutMs);
    m_output = new LuPlayerVideoOutput(window);
    m_player.setVideoOutput(m_output->surface());
    connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, &LuPlayerSession::onStatusChanged);
    connect(&m_player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this, &LuPlayerSession::onError);
    // The media is read as a random-access device, so that seeks work over HTTP as in a file.
    m_stream = new LuPlayerHttpStream(url, stallTimeoutMs, this);
    connect(m_stream, &LuPlayerHttpStream::headerReceived, this, [this, url]() {
        if (m_failed)
            return;
        m_openTimer.start(LU_PLAYER_DECODE_TIMEOUT_MS);
        m_player.setMedia(QMediaContent(url), m_stream);
    });
    connect(m_stream, &LuPlayerHttpStream::failed, this, [this]() { onError(QMediaPlayer::ResourceError); });
    m_stream->start();
}

LuPlayerSession::~LuPlayerSession()
{
    m_player.disconnect(this);
    m_player.stop();
    m_player.setMedia(QMediaContent());
    m_player.setVideoOutput(static_cast<QAbstractVideoSurface*>(nullptr));
    delete m_output;
}

void LuPlayerSession::play()
{
    // Played again after its end, the pipeline goes back to the start.
    if (m_ended)
        m_stream->expectSeek();
    m_ended = false;
    m_player.play();
}

void LuPlayerSession::pause()
{
    m_player.pause();
}

void LuPlayerSession::seek(qint64 ms)
{
    m_ended = false;
    m_stream->expectSeek();
    m_player.setPosition(ms);
}

qint64 LuPlayerSession::duration() const
{
    return qMax<qint64>(0, m_player.duration());
}

qint64 LuPlayerSession::position() const
{
    return m_ended ? duration() : qMax<qint64>(0, m_player.position());
}

void LuPlayerSession::onStatusChanged(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
        if (!m_openSent && !m_failed) {
            m_openSent = true;
            m_openTimer.stop();
            notify(LU_PLAYER_OPEN);
        }
        break;
    case QMediaPlayer::EndOfMedia: {
        if (m_failed)
            break;
        // The pipeline also ends when its source gives out: only an end with the file read to its
        // end is END (the player then tells the duration as its position, whatever it played).
        if (m_stream->isBroken() || !m_stream->atEnd() || duration() <= 0) {
            qWarning("LuPlayer: the media ended at byte %lld of %lld", m_stream->pos(), m_stream->size());
            onError(QMediaPlayer::NetworkError);
            break;
        }
        m_ended = true;
        notify(LU_PLAYER_END);
        break;
    }
    case QMediaPlayer::InvalidMedia:
        onError(QMediaPlayer::FormatError);
        break;
    default:
        break;
    }
}

void LuPlayerSession::onError(QMediaPlayer::Error error)
{
    if (error == QMediaPlayer::NoError || m_failed)
        return;
    m_failed = true;
    m_openTimer.stop();
    notify(LU_PLAYER_FAIL);
}

void LuPlayerSession::notify(quintptr code)
{
    QPointer<LuPlayerSession> self(this);
    QMetaObject::invokeMethod(
        qApp,
        [self, code]() {
            if (!self)
                return;
            LuPlayerMessage message;
            message.message = LU_PLAYER_MESSAGE;
            message.wParam = code;
            long result = 0;
            if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
                dispatcher->filterNativeEvent(LuPlayerNativeEventType, &message, &result);
        },
        Qt::QueuedConnection);
}
