#include "platform/rtc/lurtcvideo.h"

#include <QBuffer>
#include <QCamera>
#include <QCameraInfo>
#include <QColor>
#include <QPainter>
#include <QTimer>

#include "platform/rtc/lurtccamerasurface.h"
#include "platform/rtc/lurtcdevicewatcher.h"
#include "platform/rtc/lurtcengineeventhandler.h"
#include "platform/rtc/lurtcvideowindow.h"

namespace {
constexpr int s_patternWidth = 640;
constexpr int s_patternHeight = 360;
constexpr int s_patternIntervalMs = 66; // about 15 pictures a second
constexpr int s_sendIntervalMs = 100; // at most 10 pictures a second to the channel
constexpr int s_sentWidth = 320;
constexpr int s_sentHeight = 180;
constexpr int s_jpegQuality = 70;
constexpr int s_cameraFailureDelayMs = 300;
constexpr int s_statsIntervalMs = 2000;
} // namespace

LuRtcVideo::LuRtcVideo(LuRtcDeviceWatcher* devices, std::function<void(const QByteArray&)> publisher)
    : m_devices(devices)
    , m_publisher(std::move(publisher))
{
    m_clock.start();
}

LuRtcVideo::~LuRtcVideo()
{
    stopCamera();
    delete m_local;
    for (const QPointer<LuRtcVideoWindow>& window : qAsConst(m_remote))
        delete window;
}

QImage LuRtcVideo::testPattern(quint32 uid, qint64 ms)
{
    QImage image(s_patternWidth, s_patternHeight, QImage::Format_RGB32);
    // The colour says whose camera it is: one hue per user id.
    const QColor background = QColor::fromHsv(int((uid * 47u) % 360u), 200, 220);
    image.fill(background);
    QPainter painter(&image);
    const int barX = int((ms / 10) % (s_patternWidth + 80)) - 80;
    painter.fillRect(barX, 0, 80, s_patternHeight, QColor(255, 255, 255, 140));
    painter.fillRect(0, s_patternHeight - 60, s_patternWidth, 60, background.darker(160));
    QFont font = painter.font();
    font.setPixelSize(36);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(
        QRect(0, s_patternHeight - 60, s_patternWidth, 60), Qt::AlignCenter, QStringLiteral("uid %1").arg(uid));
    return image;
}

LuRtcVideoWindow* LuRtcVideo::makeWindow(const LuRtcVideoCanvas& canvas, LuRtcVideoWindow* existing)
{
    if (existing && existing->host() == canvas.view) {
        existing->setRenderMode(canvas.renderMode);
        return existing;
    }
    delete existing;
    return new LuRtcVideoWindow(canvas.view, canvas.renderMode);
}

void LuRtcVideo::setupLocal(const LuRtcVideoCanvas& canvas)
{
    m_localUid = canvas.uid;
    if (canvas.view == 0) {
        delete m_local;
        return;
    }
    m_local = makeWindow(canvas, m_local);
}

void LuRtcVideo::setupRemote(const LuRtcVideoCanvas& canvas)
{
    LuRtcVideoWindow* existing = m_remote.value(canvas.uid);
    if (canvas.view == 0) {
        delete existing;
        m_remote.remove(canvas.uid);
        return;
    }
    LuRtcVideoWindow* window = makeWindow(canvas, existing);
    if (window != existing) {
        const quint32 uid = canvas.uid;
        connect(window, &LuRtcVideoWindow::firstPictureShown, this, [this, uid](const QSize& size) {
            if (LuRtcEngineEventHandler* handler = m_handler)
                handler->onFirstRemoteVideoFrame(uid, size.width(), size.height(), int(m_clock.elapsed()));
        });
    }
    m_remote.insert(canvas.uid, window);
    const QImage last = m_lastRemote.value(canvas.uid);
    if (!last.isNull())
        onRemotePicture(canvas.uid, last);
}

LuRtcVideoWindow* LuRtcVideo::localWindow() const
{
    return m_local;
}

LuRtcVideoWindow* LuRtcVideo::remoteWindow(quint32 uid) const
{
    return m_remote.value(uid);
}

void LuRtcVideo::startPreview()
{
    m_previewing = true;
    updateCamera();
}

void LuRtcVideo::stopPreview()
{
    m_previewing = false;
    updateCamera();
}

void LuRtcVideo::setChannel(bool inChannel, quint32 uid)
{
    m_inChannel = inChannel;
    m_channelUid = uid;
    if (!inChannel) {
        for (const QPointer<LuRtcVideoWindow>& window : qAsConst(m_remote))
            delete window;
        m_remote.clear();
        m_lastRemote.clear();
        m_remoteFrames.clear();
    }
    updateCamera();
}

void LuRtcVideo::setVideoEnabled(bool enabled)
{
    m_videoEnabled = enabled;
    updateCamera();
}

void LuRtcVideo::updateCamera()
{
    const bool wanted = m_previewing || (m_inChannel && m_videoEnabled);
    if (wanted && !m_cameraRunning)
        startCamera();
    else if (!wanted && m_cameraRunning)
        stopCamera();
}

void LuRtcVideo::startCamera()
{
    m_cameraRunning = true;
    m_firstLocalReported = false;
    m_sinceStart.start();
    const QList<LuRtcDeviceWatcher::Device> cameras = m_devices->lastDevices(LuRtcDeviceWatcher::Video);
    QString id = m_cameraId;
    if (std::none_of(cameras.cbegin(), cameras.cend(), [&](const auto& camera) { return camera.id == id; }))
        id = cameras.isEmpty() ? QString() : cameras.first().id;

    if (id == LuRtcDeviceWatcher::testCameraId()) {
        if (!m_patternTimer) {
            m_patternTimer = new QTimer(this);
            connect(m_patternTimer, &QTimer::timeout, this,
                [this] { onLocalPicture(testPattern(m_inChannel ? m_channelUid : m_localUid, m_clock.elapsed())); });
        }
        m_patternTimer->start(s_patternIntervalMs);
    } else if (!id.isEmpty()) {
        QCameraInfo info;
        for (const QCameraInfo& camera : QCameraInfo::availableCameras()) {
            if (camera.deviceName() == id)
                info = camera;
        }
        m_camera = new QCamera(info, this);
        auto* surface = new LuRtcCameraSurface(m_camera);
        connect(surface, &LuRtcCameraSurface::picture, this, &LuRtcVideo::onLocalPicture);
        connect(m_camera, QOverload<QCamera::Error>::of(&QCamera::error), this, [this](QCamera::Error) {
            if (LuRtcEngineEventHandler* handler = m_handler)
                handler->onError(LuRtc::ErrStartCamera, "camera failed");
        });
        m_camera->setViewfinder(surface);
        m_camera->start();
    } else {
        // No camera: the preview was accepted; its failure follows as an error report.
        QTimer::singleShot(s_cameraFailureDelayMs, this, [this] {
            if (m_cameraRunning && !m_camera && !(m_patternTimer && m_patternTimer->isActive())) {
                if (LuRtcEngineEventHandler* handler = m_handler)
                    handler->onError(LuRtc::ErrStartCamera, "no camera");
            }
        });
    }
    if (!m_statsTimer) {
        m_statsTimer = new QTimer(this);
        connect(m_statsTimer, &QTimer::timeout, this, &LuRtcVideo::reportStats);
    }
    m_statsTimer->start(s_statsIntervalMs);
}

void LuRtcVideo::stopCamera()
{
    const bool wasRunning = m_cameraRunning;
    m_cameraRunning = false;
    if (m_patternTimer)
        m_patternTimer->stop();
    if (m_statsTimer)
        m_statsTimer->stop();
    if (m_camera) {
        m_camera->stop();
        delete m_camera;
        m_camera = nullptr;
    }
    if (m_local)
        m_local->setPicture(QImage());
    if (wasRunning) {
        if (LuRtcEngineEventHandler* handler = m_handler)
            handler->onVideoStopped();
    }
}

void LuRtcVideo::onLocalPicture(const QImage& picture)
{
    if (!m_cameraRunning)
        return;
    LuRtcEngineEventHandler* handler = m_handler;
    if (!m_firstLocalReported) {
        m_firstLocalReported = true;
        if (handler) {
            handler->onCameraReady();
            handler->onFirstLocalVideoFrame(picture.width(), picture.height(), int(m_sinceStart.elapsed()));
        }
    }
    if (m_local)
        m_local->setPicture(picture);
    const qint64 now = m_clock.elapsed();
    if (m_inChannel && m_videoEnabled && !m_publishMuted && m_publisher
        && (m_lastSentAt < 0 || now - m_lastSentAt >= s_sendIntervalMs)) {
        m_lastSentAt = now;
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.scaled(s_sentWidth, s_sentHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .save(&buffer, "JPEG", s_jpegQuality);
        ++m_sentFrames;
        m_sentBytes += jpeg.size();
        m_publisher(jpeg);
    }
}

void LuRtcVideo::onRemotePicture(quint32 uid, const QImage& picture)
{
    if (!m_inChannel)
        return;
    m_lastRemote.insert(uid, picture);
    ++m_remoteFrames[uid];
    LuRtcVideoWindow* window = m_remote.value(uid);
    if (!window)
        return;
    window->setPicture(picture);
}

void LuRtcVideo::onRemoteUserLeft(quint32 uid)
{
    m_lastRemote.remove(uid);
    m_remoteFrames.remove(uid);
    if (LuRtcVideoWindow* window = m_remote.value(uid))
        window->setPicture(QImage());
}

void LuRtcVideo::reportStats()
{
    LuRtcEngineEventHandler* handler = m_handler;
    if (!handler)
        return;
    LuRtcLocalVideoStats local;
    local.sentFrameRate = m_sentFrames * 1000 / s_statsIntervalMs;
    local.sentBitrate = int(m_sentBytes * 8 / s_statsIntervalMs);
    handler->onLocalVideoStats(local);
    m_sentFrames = 0;
    m_sentBytes = 0;
    for (auto it = m_remoteFrames.begin(); it != m_remoteFrames.end(); ++it) {
        LuRtcRemoteVideoStats remote;
        remote.uid = it.key();
        const QImage last = m_lastRemote.value(it.key());
        remote.width = last.width();
        remote.height = last.height();
        remote.receivedFrameRate = *it * 1000 / s_statsIntervalMs;
        handler->onRemoteVideoStats(remote);
        *it = 0;
    }
}
