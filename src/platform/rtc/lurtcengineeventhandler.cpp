/*
 * Gives the engine's reports their empty bodies, so a receiver overrides just what it needs and
 * the engine can call a report without asking whether anyone handles it. Nothing is stored or
 * passed on here, so a report that is not overridden is dropped.
 */
#include "platform/rtc/lurtcengineeventhandler.h"

// The parameters stay unnamed because nothing reads them, which avoids unused parameter warnings.
// As the first virtual method that is not inline, this one also makes GCC and Clang on Linux place
// the class's virtual table in this object file; leaving the file out of the build shows up as an
// undefined vtable when linking.
void LuRtcEngineEventHandler::onJoinChannelSuccess(const char*, quint32, int) { }
void LuRtcEngineEventHandler::onRejoinChannelSuccess(const char*, quint32, int) { }
void LuRtcEngineEventHandler::onWarning(int, const char*) { }
void LuRtcEngineEventHandler::onError(int, const char*) { }
void LuRtcEngineEventHandler::onAudioQuality(quint32, int, quint16, quint16) { }
void LuRtcEngineEventHandler::onAudioVolumeIndication(const LuRtcVolumeInfo*, unsigned int, int) { }
void LuRtcEngineEventHandler::onLeaveChannel(const LuRtcStats&) { }
void LuRtcEngineEventHandler::onRtcStats(const LuRtcStats&) { }
void LuRtcEngineEventHandler::onAudioDeviceStateChanged(const char*, int, int) { }
void LuRtcEngineEventHandler::onVideoDeviceStateChanged(const char*, int, int) { }
void LuRtcEngineEventHandler::onNetworkQuality(quint32, int, int) { }
void LuRtcEngineEventHandler::onLastmileQuality(int) { }
void LuRtcEngineEventHandler::onFirstLocalVideoFrame(int, int, int) { }
void LuRtcEngineEventHandler::onFirstRemoteVideoDecoded(quint32, int, int, int) { }
void LuRtcEngineEventHandler::onFirstRemoteVideoFrame(quint32, int, int, int) { }
void LuRtcEngineEventHandler::onUserJoined(quint32, int) { }
void LuRtcEngineEventHandler::onUserOffline(quint32, int) { }
void LuRtcEngineEventHandler::onUserMuteAudio(quint32, bool) { }
void LuRtcEngineEventHandler::onUserMuteVideo(quint32, bool) { }
void LuRtcEngineEventHandler::onUserEnableVideo(quint32, bool) { }
void LuRtcEngineEventHandler::onApiCallExecuted(const char*, int) { }
void LuRtcEngineEventHandler::onLocalVideoStats(const LuRtcLocalVideoStats&) { }
void LuRtcEngineEventHandler::onRemoteVideoStats(const LuRtcRemoteVideoStats&) { }
void LuRtcEngineEventHandler::onCameraReady() { }
void LuRtcEngineEventHandler::onVideoStopped() { }
void LuRtcEngineEventHandler::onConnectionLost() { }
void LuRtcEngineEventHandler::onConnectionInterrupted() { }
void LuRtcEngineEventHandler::onConnectionStateChanged(int) { }
void LuRtcEngineEventHandler::onStreamMessage(quint32, int, const char*, std::size_t) { }
