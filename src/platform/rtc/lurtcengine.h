#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

#include "platform/rtc/lurtctypes.h"

class QThread;
class LuRtcAudio;
class LuRtcAudioFrameObserver;
class LuRtcDeviceWatcher;
class LuRtcEngineEventHandler;
class LuRtcHubClient;
class LuRtcLastmileProbe;
class LuRtcVideo;

// Local stand-in of the real-time audio and video engine. Calls are made on the GUI thread; the
// engine works on threads of its own (audio and devices, network) and reports through the event
// handler given to initialize, from those threads. Creating the engine starts nothing: its threads
// and its watch of the devices start with a successful initialize, from which on device changes
// are reported, or with an earlier call that needs them (a device list or choice, a preview, a
// sound, a test or the network probe). Running, the engine sleeps until there is something to do:
// no device is polled. Remote users come
// from the channel hub named by the setting serverRtc of the server group; without a hub a join succeeds and nobody
// else appears. Every call is written to the engine's log file ("rtc.log_file"; capped in size, calls made before a
// file is set are written once one is); no App ID, token or secret is written. Tests script refusals and device lists,
// report anything through the handler and read the calls.
class LuRtcEngine {
public:
    struct Context {
        LuRtcEngineEventHandler* eventHandler = nullptr;
        QByteArray appId;
        bool flag = false;
    };

    // Refusals that tests ask for; 0 (or false) leaves the engine's own answer.
    struct Script {
        int initializeError = 0;
        int startPreviewError = 0;
        int joinChannelError = 0;
        int setDeviceError = 0;
        int setParametersError = 0;
        bool enumerateFails = false;
        QList<int> missingInterfaces;
    };

    struct Device {
        QString id;
        QString name;
    };

    // The engine object, created on the first call (after release() too).
    static LuRtcEngine* create();
    // The engine object when it exists; creates nothing.
    static LuRtcEngine* existing();
    // Stops the engine's threads and deletes it; also done when the application object goes.
    static void release();
    static QString version();

    // 0 when the App ID is exactly 32 hexadecimal digits; 101 (invalid App ID) otherwise.
    int initialize(const Context& context);
    bool isInitialized() const;
    // The interfaces: LuRtcAudioDeviceManager (1), LuRtcVideoDeviceManager (2), LuRtcParameters (3),
    // LuRtcMediaEngine (4); each is released by its release(). Non-zero when there is none.
    int queryInterface(int id, void** result);

    int setClientRole(int role, const char* permissionKey);
    int setChannelProfile(int profile);
    int setVideoProfile(int profile, bool swapWidthAndHeight);
    int enableVideo();
    int disableVideo();
    int setupLocalVideo(const LuRtcVideoCanvas& canvas);
    int setupRemoteVideo(const LuRtcVideoCanvas& canvas);
    // Accepted whether or not a camera works; a camera that cannot start reports error 1003 later.
    int startPreview();
    int stopPreview();
    int joinChannel(const char* token, const char* channel, const char* info, quint32 uid);
    // A second membership that only holds a place in another channel; its own join and errors go to
    // the given handler.
    int joinSecondChannel(
        const char* token, const char* channel, const char* info, quint32 uid, LuRtcEngineEventHandler* handler);
    int leaveChannel();
    // The last-mile probe measures TCP connections to the host of the service (setting serverApi)
    // and reports the quality every two seconds (onLastmileQuality).
    int enableLastmileTest();
    int disableLastmileTest();
    int muteLocalAudioStream(bool muted);
    int muteLocalVideoStream(bool muted);
    int muteAllRemoteAudioStreams(bool muted);

    // Parameters: one JSON object of one or more keys. Known keys act; the answer is 0, or 2 when the
    // text is no JSON object or a value is not what its key needs.
    int setParameters(const QByteArray& json);
    // Turns a path into the engine's own form; here it stays as it is. 0 on success.
    int convertPath(const QByteArray& path, QByteArray* converted) const;
    QString logFilePath() const;
    int registerAudioFrameObserver(LuRtcAudioFrameObserver* observer);

    // Devices (LuRtc::DeviceType). Ids are PulseAudio names for audio devices. The current device is
    // the one selected while it is listed, else the system's default when it is listed, else none.
    std::optional<QList<Device>> devices(int deviceType);
    int setDevice(int deviceType, const QByteArray& id);
    QByteArray currentDevice(int deviceType);
    int setDeviceVolume(int deviceType, int volume);
    int deviceVolume(int deviceType) const;
    int startPlaybackDeviceTest(const QByteArray& path);
    int stopPlaybackDeviceTest();
    int startRecordingDeviceTest(int intervalMs);
    int stopRecordingDeviceTest();

    // The hub the next join uses (the setting serverRtc; empty when there is none or it is refused).
    static QUrl hubUrl();

    // Tests.
    bool isStarted() const { return m_started; }
    static QStringList calls();
    static void clearCalls();
    void setScript(const Script& script);
    // Replaces what a device kind lists (nullopt gives the machine's devices back); changes are
    // reported like hot-plugged devices.
    void setScriptedDevices(int deviceType, const std::optional<QList<Device>>& devices);
    // Calls the main handler on the engine's network thread, as the engine reports.
    void report(std::function<void(LuRtcEngineEventHandler*)> report);
    LuRtcVideo* video() const { return m_video; }
    bool inChannel() const { return m_inChannel; }
    quint32 channelUid() const;

private:
    LuRtcEngine();
    ~LuRtcEngine();
    void record(const QString& call);
    int setVideoEnabled(bool enabled);
    // Makes the threads' objects; ensureStarted() runs the threads and the device watch.
    void build();
    void ensureStarted();
    int playFile(const QString& path, int slot, bool loop, int cycles);
    void onDeviceChange(int kind, const QString& id, int state);

    mutable QMutex m_mutex;
    bool m_started = false;
    bool m_initialized = false;
    LuRtcEngineEventHandler* m_handler = nullptr;
    QString m_logFile;
    QStringList m_unwritten;
    Script m_script;

    QThread* m_audioThread = nullptr;
    QThread* m_networkThread = nullptr;
    LuRtcDeviceWatcher* m_devices = nullptr;
    LuRtcAudio* m_audio = nullptr;
    LuRtcHubClient* m_hub = nullptr;
    LuRtcHubClient* m_secondHub = nullptr;
    LuRtcLastmileProbe* m_lastmile = nullptr;
    LuRtcVideo* m_video = nullptr;
    bool m_inChannel = false;
    bool m_inSecondChannel = false;
    bool m_videoEnabled = false;
    QString m_recordingDevice;
    QString m_playoutDevice;
    QString m_camera;
};
