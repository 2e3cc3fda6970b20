#pragma once

#include <QObject>
#include <QString>
#include <QtGui/qwindowdefs.h>

#include "core/lusingleton.h"

class LuRtcEngine;
class LuRtcAudioFrameObserver;

// The one process-wide wrapper of the real-time engine. The wrapper and the engine are created on
// first use and live until destroyInstance at the end of the program. GUI thread only. "true" means
// the engine answered 0. Texts that do not fit the engine's buffers fail the call; they are never cut.
class AgoraObject : public LuSingleton<AgoraObject> {
public:
    // The App ID of the configured server mode: mode 1 (release) the release ID, every other mode
    // the test ID. Writes only the mode's label to the debug output, never the ID.
    static QString SelectAppId();
    // Creates the wrapper and the engine when missing. With an App ID (a non-null text) initialises
    // the engine with it and answers null when the engine refuses; the wrapper and the engine stay.
    // With a null text the engine is neither initialised nor re-initialised and the wrapper returned.
    static AgoraObject* Instance(const QString& appId = QString());
    // destroyInstance() leaves the channel, stops the engine and deletes the wrapper; reports still
    // on their way are dropped with their payloads.

    // Creates the engine when missing; null only when the engine cannot be created.
    LuRtcEngine* GetRtcEngine();
    // Every engine report from now on goes to this object (on the GUI thread); null drops them.
    void SetEventReceiver(QObject* receiver);
    QObject* GetEventReceiver() const;
    // A null path does nothing and answers true; otherwise sets the engine's log file (backslashes
    // turned into slashes) and answers whether the engine accepted it.
    bool SetLogFile(const QString& path);
    bool JoinChannel(const QString& channelName, uint uid);
    // Joins a second channel whose reports go to the same handler.
    bool JoinSubChannel(const QString& channelName, uint uid);
    // Stops the preview, leaves the channel, then clears the event receiver.
    bool LeaveChannel();
    bool EnableVideo(bool enable);
    bool IsVideoEnabled() const { return m_videoEnabled; }
    // On: the window shows the local camera (render mode 1, uid 0) and the preview starts; off: the
    // preview stops.
    bool LocalVideoPreview(WId window, bool on);
    bool EnableLastmileTest(bool enable);
    // Sets the raw-audio format (16 kHz mono, 320 samples a call), then registers the observer or
    // removes it (null). The engine's code; -1 without engine or media interface.
    int RegisterAudioFrameObserver(LuRtcAudioFrameObserver* observer);
    // Volume reports every interval ms (a negative interval is sent as 0: none). -1 without engine.
    int EnableAudioVolumeIndication(int interval, int smooth);
    // Plays the file into the local playout, heard here only, mixed with the microphone, once. Only
    // the path is used. -1 without engine, -2 when the path does not fit or cannot be converted,
    // -7 without parameter interface, else the engine's code.
    int PlaySoundFile(
        int soundId, const QString& filePath, int loopCount, double pitch, double pan, int gain, bool publish);
    void StopSoundFile();

    // Offered beside what the classroom uses.
    QString GetChanelName() const { return m_channelName; }
    bool MuteLocalAudio(bool mute);
    bool MuteLocalVideo(bool mute);
    bool MuteAllRemoteAudio(bool mute);
    bool SetClientRole(int role);
    bool SetChannelProfile(int profile);
    static QString GetSDKVersion();

private:
    friend class LuSingleton<AgoraObject>;
    AgoraObject();
    ~AgoraObject();
    // Sets one engine parameter; -7 without parameter interface.
    int setParameter(const QJsonObject& parameter);

    QString m_channelName;
    bool m_videoEnabled = false;
};
