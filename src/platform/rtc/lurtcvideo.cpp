/*
 * Decides when the camera runs, shows its pictures in the local window and other users' pictures
 * in theirs. A change of preview, channel or video state ends in updateCamera, which starts or
 * stops the camera to match the flags. A started camera, real or pattern, feeds onLocalPicture,
 * which hands pictures due for the channel to the worker's thread as queued calls. Incoming
 * pictures go through onRemotePicture, which keeps the last one per user for a window set up
 * later. A timer reports rates while the camera runs.
 */
#include "platform/rtc/lurtcvideo.h"

#include <QCamera>
#include <QCameraInfo>
#include <QThread>
#include <QTimer>

#include "platform/rtc/lurtccamerasurface.h"
#include "platform/rtc/lurtcdevicewatcher.h"
#include "platform/rtc/lurtcengineeventhandler.h"
#include "platform/rtc/lurtcvideowindow.h"
#include "platform/rtc/lurtcvideoworker.h"

namespace {
constexpr int s_patternIntervalMs = 66; // about 15 pictures a second
constexpr int s_sendIntervalMs = 100; // at most 10 pictures a second to the channel
constexpr int s_cameraFailureDelayMs = 300;
constexpr int s_statsIntervalMs = 2000;
} // namespace

// The publisher is handed on to the worker, which calls it on the video thread; the device watcher
// is only pointed to, not owned.
LuRtcVideo::LuRtcVideo(LuRtcDeviceWatcher* devices, std::function<void(const QByteArray&)> publisher)
    : m_devices(devices)
    , m_publisher(std::move(publisher))
{
    m_clock.start();
}

LuRtcVideo::~LuRtcVideo()
{
    // If the camera is running, the handler still gets onVideoStopped here, so it must be valid or
    // unset by then.
    stopCamera();
    if (m_workerThread) {
        // The worker and its timer go on their own thread, as it finishes.
        m_worker->deleteLater();
        m_workerThread->quit();
        // Waits for a picture being encoded or published to finish; a QThread must not be deleted
        // while it runs.
        m_workerThread->wait();
        delete m_workerThread;
    }
    delete m_local;
    for (const QPointer<LuRtcVideoWindow>& window : qAsConst(m_remote))
        delete window;
}

QImage LuRtcVideo::testPattern(quint32 uid, qint64 ms)
{
    return LuRtcVideoWorker::testPattern(uid, ms);
}

void LuRtcVideo::updatePatternUid()
{
    // In a channel the pattern is the channel member's, else the local canvas's.
    if (m_worker)
        m_worker->setPatternUid(m_inChannel ? m_channelUid : m_localUid);
}

void LuRtcVideo::startWorker()
{
    if (m_workerThread)
        return;
    m_worker = new LuRtcVideoWorker(m_publisher);
    m_workerThread = new QThread;
    m_workerThread->setObjectName(QStringLiteral("lu-rtc-video"));
    m_worker->moveToThread(m_workerThread);
    // The signal comes from the video thread and is queued to this one, so a picture can arrive
    // after the pattern was stopped; the flag drops it.
    connect(m_worker, &LuRtcVideoWorker::picture, this, [this](const QImage& picture) {
        if (m_patternRunning)
            onLocalPicture(picture);
    });
    m_workerThread->start();
}

LuRtcVideoWindow* LuRtcVideo::makeWindow(const LuRtcVideoCanvas& canvas, LuRtcVideoWindow* existing)
{
    // The same host keeps its window and the picture in it; another host gets a new window, which
    // starts empty and reports its first picture again.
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
    updatePatternUid();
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
    // A reused window is connected already; connecting it again would report its first picture
    // twice.
    if (window != existing) {
        const quint32 uid = canvas.uid;
        connect(window, &LuRtcVideoWindow::firstPictureShown, this, [this, uid](const QSize& size) {
            if (LuRtcEngineEventHandler* handler = m_handler)
                handler->onFirstRemoteVideoFrame(uid, size.width(), size.height(), int(m_clock.elapsed()));
        });
    }
    m_remote.insert(canvas.uid, window);
    // A user's picture may have come before the window, so the last one is shown at once rather
    // than waiting for the next.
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

// Leaving deletes the remote windows, so setupRemote has to be called again for the next channel;
// joining keeps windows that were set up beforehand.
void LuRtcVideo::setChannel(bool inChannel, quint32 uid)
{
    m_inChannel = inChannel;
    m_channelUid = uid;
    updatePatternUid();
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
    // Ending the preview in a channel with video enabled leaves the camera running, without a stop
    // and a new start.
    const bool wanted = m_previewing || (m_inChannel && m_videoEnabled);
    if (wanted && !m_cameraRunning)
        startCamera();
    else if (!wanted && m_cameraRunning)
        stopCamera();
}

void LuRtcVideo::startCamera()
{
    // Set even when no device is found: it records that a camera is wanted, so updateCamera does
    // not try again on each call and a later stop is still reported.
    m_cameraRunning = true;
    m_firstLocalReported = false;
    m_sinceStart.start();
    const QList<LuRtcDeviceWatcher::Device> cameras = m_devices->lastDevices(LuRtcDeviceWatcher::Video);
    QString id = m_cameraId;
    // A newly chosen id takes effect only here, at the next start. One that is not listed gives
    // way to the first camera, and with no cameras the id becomes empty.
    if (std::none_of(cameras.cbegin(), cameras.cend(), [&](const auto& camera) { return camera.id == id; }))
        id = cameras.isEmpty() ? QString() : cameras.first().id;

    startWorker();
    if (id == LuRtcDeviceWatcher::testCameraId()) {
        m_patternRunning = true;
        updatePatternUid();
        // The pattern's timer has to be started on the worker's thread, hence the queued call.
        LuRtcVideoWorker* worker = m_worker;
        QMetaObject::invokeMethod(
            worker, [worker] { worker->startPattern(s_patternIntervalMs); }, Qt::QueuedConnection);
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
            // Within the delay the camera may have been stopped, or started again with a device,
            // and then there is nothing to report.
            if (m_cameraRunning && !m_camera && !m_patternRunning) {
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
    if (m_patternRunning) {
        m_patternRunning = false;
        LuRtcVideoWorker* worker = m_worker;
        QMetaObject::invokeMethod(
            worker, [worker] { worker->stopPattern(); }, Qt::QueuedConnection);
    }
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
    // The very first picture goes at once, later ones when 100 ms have passed. Pattern pictures at
    // 0, 66, 132 and 198 ms are sent at 0 and 132, so about 7 a second rather than 10.
    if (m_inChannel && m_videoEnabled && !m_publishMuted && m_publisher
        && (m_lastSentAt < 0 || now - m_lastSentAt >= s_sendIntervalMs)) {
        m_lastSentAt = now;
        LuRtcVideoWorker* worker = m_worker;
        QMetaObject::invokeMethod(
            worker, [worker, picture] { worker->send(picture); }, Qt::QueuedConnection);
    }
}

void LuRtcVideo::onRemotePicture(quint32 uid, const QImage& picture)
{
    // A picture that arrives after leaving would fill the cleared tables again.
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
    if (m_worker) {
        // Over 2000 ms, 20 pictures give 20 * 1000 / 2000 = 10 a second, and 50000 bytes give
        // 50000 * 8 / 2000 = 200 kilobits a second. Taking the counters also sets them back to
        // zero.
        local.sentFrameRate = m_worker->takeSentPictures() * 1000 / s_statsIntervalMs;
        local.sentBitrate = int(m_worker->takeSentBytes() * 8 / s_statsIntervalMs);
    }
    handler->onLocalVideoStats(local);
    // A user whose pictures stopped coming is still reported, with rate 0, until they leave.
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
