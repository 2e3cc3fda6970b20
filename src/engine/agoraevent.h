#pragma once

#include <QByteArray>
#include <QEvent>

#include <memory>
#include <vector>

#include "platform/rtc/lurtctypes.h"

// What an engine report carries, copied off the engine's thread. Texts are copies of the engine's
// 8-bit texts; a null QByteArray stands for a text the engine did not give.
struct AgoraEventPayload {
    virtual ~AgoraEventPayload();
    // Payloads alive in the process; for tests that show nothing is left behind.
    static int liveCount();

protected:
    AgoraEventPayload();
};

// 1001 joined, 1002 joined again
struct AgoraChannelPayload : AgoraEventPayload {
    QByteArray channel;
    quint32 uid = 0;
    int elapsed = 0;
};

// 1003
struct AgoraErrorPayload : AgoraEventPayload {
    int error = 0;
    QByteArray message;
};

// 1004
struct AgoraAudioQualityPayload : AgoraEventPayload {
    quint32 uid = 0;
    int quality = 0;
    quint16 delay = 0;
    quint16 lost = 0;
};

// 1008
struct AgoraVolumePayload : AgoraEventPayload {
    std::vector<LuRtcVolumeInfo> speakers;
    unsigned int speakerNumber = 0;
    int totalVolume = 0;
};

// 1009
struct AgoraLeavePayload : AgoraEventPayload {
    LuRtcStats stats;
};

// 1012 audio device, 1027 video device
struct AgoraDeviceStatePayload : AgoraEventPayload {
    QByteArray deviceId;
    int deviceType = 0;
    int deviceState = 0;
};

// 1013
struct AgoraLastmilePayload : AgoraEventPayload {
    int quality = 0;
};

// 1014 (uid 0), 1015, 1016
struct AgoraVideoFramePayload : AgoraEventPayload {
    quint32 uid = 0;
    int width = 0;
    int height = 0;
    int elapsed = 0;
};

// 1017 (value: elapsed ms), 1018 (reason), 1019 and 1020 (muted)
struct AgoraUserPayload : AgoraEventPayload {
    quint32 uid = 0;
    int value = 0;
};

// 1022
struct AgoraLocalVideoStatsPayload : AgoraEventPayload {
    int sentBitrate = 0;
    int sentFrameRate = 0;
};

// 1023
struct AgoraRemoteVideoStatsPayload : AgoraEventPayload {
    quint32 uid = 0;
    int delay = 0;
    int width = 0;
    int height = 0;
    int receivedBitrate = 0;
    int receivedFrameRate = 0;
};

// 1031
struct AgoraIntPayload : AgoraEventPayload {
    int value = 0;
};

// 1032: the call name holds at most 127 bytes.
struct AgoraApiCallPayload : AgoraEventPayload {
    QByteArray api;
    int error = 0;
};

// 1033
struct AgoraStreamMessagePayload : AgoraEventPayload {
    quint32 uid = 0;
    int streamId = 0;
    QByteArray data;
    int length = 0;
};

// 1034: uid 0 is the local user.
struct AgoraNetworkQualityPayload : AgoraEventPayload {
    quint32 uid = 0;
    int txQuality = 0;
    int rxQuality = 0;
};

// One engine report, delivered on the GUI thread to the engine's event receiver. The event owns
// its payload: whatever the receiver does not take is freed with the event, handled or not, and
// also when the event never reaches a receiver.
class AgoraEvent : public QEvent {
public:
    enum EventType {
        JoinChannelSuccess = 1001,
        RejoinChannelSuccess = 1002,
        Error = 1003,
        AudioQuality = 1004,
        AudioVolumeIndication = 1008,
        LeaveChannel = 1009,
        EngineReady = 1011,
        AudioDeviceStateChanged = 1012,
        LastmileQuality = 1013,
        FirstLocalVideoFrame = 1014,
        FirstRemoteVideoDecoded = 1015,
        FirstRemoteVideoFrame = 1016,
        UserJoined = 1017,
        UserOffline = 1018,
        UserMuteAudio = 1019,
        UserMuteVideo = 1020,
        LocalVideoStats = 1022,
        RemoteVideoStats = 1023,
        CameraReady = 1024,
        ConnectionLost = 1025,
        VideoDeviceStateChanged = 1027,
        VideoStopped = 1028,
        CallStarted = 1029,
        FirstLocalAudio = 1030,
        ConnectionStateChanged = 1031,
        ApiCallExecuted = 1032,
        StreamMessage = 1033,
        NetworkQuality = 1034,
        ConnectionInterrupted = 1035,
    };

    AgoraEvent(int type, AgoraEventPayload* payload);
    ~AgoraEvent() override;

    int eventType() const { return int(type()); }
    AgoraEventPayload* payload() const { return m_payload.get(); }
    template <typename T> const T* payloadAs() const { return dynamic_cast<const T*>(m_payload.get()); }
    // Hands the payload over to the caller.
    std::unique_ptr<AgoraEventPayload> takePayload() { return std::move(m_payload); }

private:
    std::unique_ptr<AgoraEventPayload> m_payload;
};
