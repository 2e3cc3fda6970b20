#pragma once

#include <QByteArray>

class LuRtcEngine;
class LuRtcDeviceCollection;

// The engine's audio device interface, from queryInterface (1): microphones and speakers.
class LuRtcAudioDeviceManager {
public:
    explicit LuRtcAudioDeviceManager(LuRtcEngine* engine)
        : m_engine(engine)
    {
    }
    void release() { delete this; }

    // Null when the devices cannot be listed.
    LuRtcDeviceCollection* enumerateRecordingDevices();
    LuRtcDeviceCollection* enumeratePlaybackDevices();
    int setRecordingDevice(const QByteArray& id);
    int setPlaybackDevice(const QByteArray& id);
    int getRecordingDevice(QByteArray* id);
    int getPlaybackDevice(QByteArray* id);
    int setRecordingDeviceVolume(int volume);
    int getRecordingDeviceVolume(int* volume);
    int setPlaybackDeviceVolume(int volume);
    int getPlaybackDeviceVolume(int* volume);
    // Plays the file on the selected speaker, over and over, until stopped.
    int startPlaybackDeviceTest(const QByteArray& path);
    int stopPlaybackDeviceTest();
    // Captures the selected microphone and reports its volume every interval.
    int startRecordingDeviceTest(int intervalMs);
    int stopRecordingDeviceTest();

private:
    ~LuRtcAudioDeviceManager() = default;
    LuRtcEngine* m_engine;
};
