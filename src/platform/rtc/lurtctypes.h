#pragma once

#include <QtGlobal>
#include <QtGui/qwindowdefs.h>

// Values and records that pass between the real-time engine and its users.
namespace LuRtc {

// Interfaces that queryInterface hands out.
enum InterfaceId {
    AudioDeviceManagerInterface = 1,
    VideoDeviceManagerInterface = 2,
    ParametersInterface = 3,
    MediaEngineInterface = 4,
};

// Answers of the engine's calls; 0 is success.
enum Error {
    ErrOk = 0,
    ErrFailed = 1,
    ErrInvalidArgument = 2,
    ErrNotReady = 3,
    ErrRefused = 5,
    ErrNotInitialized = 7,
    ErrJoinChannelRejected = 17,
    ErrInvalidAppId = 101,
    ErrInvalidChannelName = 102,
    ErrStartCamera = 1003,
};

enum DeviceType {
    PlayoutDevice = 0,
    RecordingDevice = 1,
    VideoCaptureDevice = 3,
};

enum DeviceState {
    DeviceActive = 1,
    DeviceUnplugged = 8,
};

// 1 fills the window and crops the picture; 2 shows the whole picture with bars.
enum RenderMode {
    RenderHidden = 1,
    RenderFit = 2,
};

// Hub link states reported through onConnectionStateChanged.
enum ConnectionState {
    ConnectionDisconnected = 1,
    ConnectionConnecting = 2,
    ConnectionConnected = 3,
    ConnectionReconnecting = 4,
    ConnectionFailed = 5,
};

// Network quality: 0 unknown, 1 excellent ... 5 very bad, 6 down.
enum Quality {
    QualityUnknown = 0,
    QualityExcellent = 1,
    QualityGood = 2,
    QualityPoor = 3,
    QualityBad = 4,
    QualityVeryBad = 5,
    QualityDown = 6,
};

// Longest text the engine takes for an App ID, a channel name or a device id, and for a path;
// the terminating zero of the engine's buffers not counted.
constexpr int MaxShortText = 127;
constexpr int MaxPathText = 259;
// Longest device name or id that a device collection hands out, terminating zero included.
constexpr int DeviceTextSize = 512;

} // namespace LuRtc

// Where a user's video is drawn: a native window of the program, the render mode and the user.
struct LuRtcVideoCanvas {
    WId view = 0;
    int renderMode = LuRtc::RenderFit;
    quint32 uid = 0;
};

// One speaker of a volume report: 8 bytes.
struct LuRtcVolumeInfo {
    quint32 uid = 0;
    quint32 volume = 0;
};

// Statistics of a call, reported when the channel is left: 48 bytes.
struct LuRtcStats {
    qint32 duration = 0; // seconds
    qint32 txBytes = 0;
    qint32 rxBytes = 0;
    qint32 txKBitRate = 0;
    qint32 rxKBitRate = 0;
    qint32 txAudioBlocks = 0;
    qint32 rxAudioBlocks = 0;
    qint32 txVideoFrames = 0;
    qint32 rxVideoFrames = 0;
    qint32 users = 0;
    qint32 reserved1 = 0;
    qint32 reserved2 = 0;
};
static_assert(sizeof(LuRtcStats) == 48, "the call statistics record is 48 bytes");

struct LuRtcLocalVideoStats {
    int sentBitrate = 0;
    int sentFrameRate = 0;
};

struct LuRtcRemoteVideoStats {
    quint32 uid = 0;
    int delay = 0;
    int width = 0;
    int height = 0;
    int receivedBitrate = 0;
    int receivedFrameRate = 0;
};

// One block of raw audio handed to an audio-frame observer.
struct LuRtcAudioFrame {
    int samples = 0; // per channel
    int bytesPerSample = 2;
    int channels = 1;
    int samplesPerSec = 16000;
    void* buffer = nullptr;
    qint64 renderTimeMs = 0;
};
