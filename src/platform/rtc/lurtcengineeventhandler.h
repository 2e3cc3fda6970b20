/*
 * Declares the callbacks through which the engine and its hub client tell the program about joins,
 * users, media, devices and the connection. The client makes its calls directly from its socket
 * and timer slots, so a slow override holds up the network work behind it. Joins and errors also
 * come from a membership that only holds a place, while the other reports of the hub client come
 * from a full membership.
 */
#pragma once

#include <cstddef>

#include "platform/rtc/lurtctypes.h"

// Receiver of the engine's reports. The engine calls it on its own threads (and, for a few
// reports, on the thread that made the call); texts and arrays are valid only during the call.
// Every report has an empty default.
class LuRtcEngineEventHandler {
public:
    virtual ~LuRtcEngineEventHandler() = default;

    virtual void onJoinChannelSuccess(const char* channel, quint32 uid, int elapsed);
    // Follows when the hub confirms a join that was already reported, after a reconnect or after a
    // first answer that came late.
    virtual void onRejoinChannelSuccess(const char* channel, quint32 uid, int elapsed);
    virtual void onWarning(int warning, const char* message);
    virtual void onError(int error, const char* message);
    virtual void onAudioQuality(quint32 uid, int quality, quint16 delay, quint16 lost);
    virtual void onAudioVolumeIndication(const LuRtcVolumeInfo* speakers, unsigned int speakerNumber, int totalVolume);
    virtual void onLeaveChannel(const LuRtcStats& stats);
    virtual void onRtcStats(const LuRtcStats& stats);
    virtual void onAudioDeviceStateChanged(const char* deviceId, int deviceType, int deviceState);
    virtual void onVideoDeviceStateChanged(const char* deviceId, int deviceType, int deviceState);
    // The hub client passes uid 0 for the local user's own quality; a remote user's values are
    // held to 0 to 6.
    virtual void onNetworkQuality(quint32 uid, int txQuality, int rxQuality);
    virtual void onLastmileQuality(int quality);
    virtual void onFirstLocalVideoFrame(int width, int height, int elapsed);
    virtual void onFirstRemoteVideoDecoded(quint32 uid, int width, int height, int elapsed);
    virtual void onFirstRemoteVideoFrame(quint32 uid, int width, int height, int elapsed);
    virtual void onUserJoined(quint32 uid, int elapsed);
    virtual void onUserOffline(quint32 uid, int reason);
    virtual void onUserMuteAudio(quint32 uid, bool muted);
    virtual void onUserMuteVideo(quint32 uid, bool muted);
    virtual void onUserEnableVideo(quint32 uid, bool enabled);
    virtual void onApiCallExecuted(const char* api, int error);
    virtual void onLocalVideoStats(const LuRtcLocalVideoStats& stats);
    virtual void onRemoteVideoStats(const LuRtcRemoteVideoStats& stats);
    virtual void onCameraReady();
    virtual void onVideoStopped();
    virtual void onConnectionLost();
    virtual void onConnectionInterrupted();
    virtual void onConnectionStateChanged(int state);
    // The data may contain zero bytes, so length gives its end.
    virtual void onStreamMessage(quint32 uid, int streamId, const char* data, std::size_t length);
};
