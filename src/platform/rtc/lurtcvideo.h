#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>

#include "platform/rtc/lurtctypes.h"

class QCamera;
class QThread;
class QTimer;
class LuRtcDeviceWatcher;
class LuRtcEngineEventHandler;
class LuRtcVideoWindow;
class LuRtcVideoWorker;

// The engine's video, on the GUI thread: the local camera (a machine camera, or the test-pattern
// camera, whose picture differs per user id), the local and remote windows, and the pictures sent
// to the channel. The pattern is drawn, and what is sent scaled and encoded, on the engine's video
// thread; the GUI thread only shows the pictures.
class LuRtcVideo : public QObject {
    Q_OBJECT

public:
    LuRtcVideo(LuRtcDeviceWatcher* devices, std::function<void(const QByteArray&)> publisher);
    ~LuRtcVideo() override;

    void setHandler(LuRtcEngineEventHandler* handler) { m_handler = handler; }
    void setCamera(const QString& id) { m_cameraId = id; }
    QString camera() const { return m_cameraId; }

    void setupLocal(const LuRtcVideoCanvas& canvas);
    void setupRemote(const LuRtcVideoCanvas& canvas);
    // Starts the camera; a camera that cannot start reports error 1003 a moment later.
    void startPreview();
    void stopPreview();
    bool previewing() const { return m_previewing; }
    // In a channel with video enabled the camera runs and its pictures are sent.
    void setChannel(bool inChannel, quint32 uid);
    void setVideoEnabled(bool enabled);
    void setPublishMuted(bool muted) { m_publishMuted = muted; }

    // The picture of the test-pattern camera for a user at a moment.
    static QImage testPattern(quint32 uid, qint64 ms);
    // Tests: the windows in use.
    LuRtcVideoWindow* localWindow() const;
    LuRtcVideoWindow* remoteWindow(quint32 uid) const;

public slots:
    void onRemotePicture(quint32 uid, const QImage& picture);
    void onRemoteUserLeft(quint32 uid);

private:
    void updateCamera();
    void startCamera();
    void stopCamera();
    void onLocalPicture(const QImage& picture);
    void reportStats();
    void startWorker();
    void updatePatternUid();
    LuRtcVideoWindow* makeWindow(const LuRtcVideoCanvas& canvas, LuRtcVideoWindow* existing);

    LuRtcDeviceWatcher* m_devices;
    std::function<void(const QByteArray&)> m_publisher;
    std::atomic<LuRtcEngineEventHandler*> m_handler { nullptr };
    QString m_cameraId;
    QPointer<LuRtcVideoWindow> m_local;
    quint32 m_localUid = 0;
    QHash<quint32, QPointer<LuRtcVideoWindow>> m_remote;
    QHash<quint32, QImage> m_lastRemote;
    QHash<quint32, int> m_remoteFrames;
    bool m_previewing = false;
    bool m_inChannel = false;
    bool m_videoEnabled = false;
    bool m_publishMuted = false;
    quint32 m_channelUid = 0;
    bool m_cameraRunning = false;
    bool m_firstLocalReported = false;
    QThread* m_workerThread = nullptr;
    LuRtcVideoWorker* m_worker = nullptr;
    bool m_patternRunning = false;
    QTimer* m_statsTimer = nullptr;
    QCamera* m_camera = nullptr;
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceStart;
    qint64 m_lastSentAt = -1;
};
