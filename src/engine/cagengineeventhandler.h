#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>

#include <functional>

#include "platform/rtc/lurtcengineeventhandler.h"

class AgoraEventDispatcher;
struct AgoraEventPayload;

// Turns every engine report into an AgoraEvent for the current receiver. The engine calls it on
// its own threads; each report copies its arguments into a fresh payload and posts the event
// through the dispatcher on the GUI thread, which delivers it only while that receiver lives.
// Without a receiver a report allocates and posts nothing. The one handler lives for the whole run.
class CAGEngineEventHandler : public LuRtcEngineEventHandler {
public:
    static CAGEngineEventHandler* instance();

    // GUI thread; only through AgoraObject::SetEventReceiver. Null drops every later report.
    void setReceiver(QObject* receiver);
    QObject* receiver() const;

    void onJoinChannelSuccess(const char* channel, quint32 uid, int elapsed) override;
    void onRejoinChannelSuccess(const char* channel, quint32 uid, int elapsed) override;
    void onWarning(int warning, const char* message) override;
    void onError(int error, const char* message) override;
    void onAudioQuality(quint32 uid, int quality, quint16 delay, quint16 lost) override;
    void onAudioVolumeIndication(const LuRtcVolumeInfo* speakers, unsigned int speakerNumber, int totalVolume) override;
    void onLeaveChannel(const LuRtcStats& stats) override;
    void onRtcStats(const LuRtcStats& stats) override;
    void onAudioDeviceStateChanged(const char* deviceId, int deviceType, int deviceState) override;
    void onVideoDeviceStateChanged(const char* deviceId, int deviceType, int deviceState) override;
    void onNetworkQuality(quint32 uid, int txQuality, int rxQuality) override;
    void onLastmileQuality(int quality) override;
    void onFirstLocalVideoFrame(int width, int height, int elapsed) override;
    void onFirstRemoteVideoDecoded(quint32 uid, int width, int height, int elapsed) override;
    void onFirstRemoteVideoFrame(quint32 uid, int width, int height, int elapsed) override;
    void onUserJoined(quint32 uid, int elapsed) override;
    void onUserOffline(quint32 uid, int reason) override;
    void onUserMuteAudio(quint32 uid, bool muted) override;
    void onUserMuteVideo(quint32 uid, bool muted) override;
    void onUserEnableVideo(quint32 uid, bool enabled) override;
    void onApiCallExecuted(const char* api, int error) override;
    void onLocalVideoStats(const LuRtcLocalVideoStats& stats) override;
    void onRemoteVideoStats(const LuRtcRemoteVideoStats& stats) override;
    void onCameraReady() override;
    void onVideoStopped() override;
    void onConnectionLost() override;
    void onConnectionInterrupted() override;
    void onConnectionStateChanged(int state) override;
    void onStreamMessage(quint32 uid, int streamId, const char* data, std::size_t length) override;

    // Reports of this program's own that the engine does not make.
    virtual void onEngineReady();
    virtual void onCallStarted();
    virtual void onFirstLocalAudio();

private:
    CAGEngineEventHandler() = default;
    // Reads the receiver once; without one nothing is made. makePayload may answer null.
    void post(int type, const std::function<AgoraEventPayload*()>& makePayload);

    mutable QMutex m_mutex;
    QPointer<QObject> m_receiver;
    AgoraEventDispatcher* m_dispatcher = nullptr;
};
