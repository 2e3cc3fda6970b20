#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>

class QAudioInput;
class QAudioOutput;
class QIODevice;
class QTimer;
class LuRtcAudioFrameObserver;
class LuRtcDeviceWatcher;
class LuRtcEngineEventHandler;
class LuRtcMixerDevice;

// The engine's sound, on its audio thread: the microphone captured at 16 kHz mono 16-bit (handed to
// the raw-audio observer in blocks of the raw-audio format, measured for volume reports and
// published to the channel), and one playout to the selected speaker that mixes sound files and
// the remote users' audio. Sound files are heard only here; they are never published.
// Slots run on the audio thread (call them queued); the setters marked so may be called anywhere.
class LuRtcAudio : public QObject {
    Q_OBJECT

public:
    enum FileSlot {
        SoundFileSlot = 0, // sound files mixed into the playout, one cycle
        PlaybackTestSlot = 1, // the speaker test, looped until stopped
    };

    LuRtcAudio(LuRtcDeviceWatcher* devices, std::function<void(const QByteArray&)> publisher);
    ~LuRtcAudio() override;

    // Any thread.
    void setHandler(LuRtcEngineEventHandler* handler);
    // Any thread; once it returns, the observer that was set before is no longer called.
    void setObserver(LuRtcAudioFrameObserver* observer);
    int recordingVolume() const { return m_recordingVolume; }
    int playoutVolume() const { return m_playoutVolume; }
    void setRecordingVolume(int volume);
    void setPlayoutVolume(int volume);
    // Bytes of one raw-audio block (samples per call × 2).
    void setSamplesPerCall(int samples);
    // A block of a remote user's audio, from the network thread. Any thread: it goes to the
    // mixer's inbox, and a call to the audio thread is made only when the playout has to open.
    void pushRemoteAudio(quint32 uid, const QByteArray& samples);

    static QAudioFormat format();
    // 0..255 from the RMS level of 16-bit samples: -60 dBFS and below is 0, full scale 255.
    static int volumeOf(double meanSquare);

public slots:
    void setInChannel(bool inChannel);
    void setPublishMuted(bool muted);
    void setRemoteMuted(bool muted);
    void setRecordingTest(bool on, int intervalMs);
    void setVolumeIndication(int intervalMs, int smooth);
    void setRecordingDevice(const QString& id);
    void setPlayoutDevice(const QString& id);
    void playFile(int slot, const QByteArray& samples, bool loop);
    void stopFile(int slot);
    void removeRemote(quint32 uid);
    void removeAllRemotes();
    void shutdown();

private:
    void closeInput();
    void closeOutput();
    void updateCapture();
    void restartCapture();
    void onCaptured();
    void processFrame(const QByteArray& frame);
    void updateOutput();
    void startRemotePlayout();
    void reportVolumes();
    void updateVolumeTimer();

    LuRtcDeviceWatcher* m_devices;
    std::function<void(const QByteArray&)> m_publisher;
    std::atomic<LuRtcEngineEventHandler*> m_handler { nullptr };
    QMutex m_observerMutex;
    LuRtcAudioFrameObserver* m_observer = nullptr;
    std::atomic<int> m_recordingVolume { 255 };
    std::atomic<int> m_playoutVolume { 255 };
    std::atomic<int> m_frameBytes { 640 };

    bool m_inChannel = false;
    // What the network thread reads: whether remote audio is taken, whether the playout is open,
    // and whether a call to open it is on its way.
    std::atomic<bool> m_takesRemote { false };
    std::atomic<bool> m_playing { false };
    std::atomic<bool> m_playoutCalled { false };
    bool m_publishMuted = false;
    bool m_recordingTest = false;
    int m_testInterval = 0;
    int m_indicationInterval = 0;
    int m_smooth = 3;
    QString m_recordingDevice;
    QString m_playoutDevice;

    QAudioInput* m_input = nullptr;
    QPointer<QIODevice> m_inputDevice;
    QString m_inputDeviceName;
    QByteArray m_pending;
    double m_sumSquares = 0;
    qint64 m_sampleCount = 0;
    int m_localVolume = 0;

    QAudioOutput* m_output = nullptr;
    LuRtcMixerDevice* m_mixer = nullptr;
    QString m_outputDeviceName;
    QTimer* m_volumeTimer = nullptr;
    QTimer* m_idleTimer = nullptr;
    QHash<quint32, int> m_remoteVolumes;
};
