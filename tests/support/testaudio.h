#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

// Sound in tests. The test script runs one PulseAudio daemon with two null sinks: the speaker
// (default output) whose monitor a test records to hear what the program played, and the
// microphone feed, whose monitor is remapped as the default input, so that a tone played into it
// reaches the program as microphone input. Tests that play or listen carry the ctest resource lock
// "pulseaudio", so no two of them hear each other.
class LuTestAudio {
public:
    static QString speakerSink() { return QStringLiteral("lu_speaker"); }
    static QString microphoneSink() { return QStringLiteral("lu_mic_sink"); }
    static QString microphoneSource() { return QStringLiteral("lu_mic"); }

    // True when the test script's daemon runs and answers; a test that needs sound skips otherwise.
    static bool available();

    // Signed 16-bit little-endian mono samples of a sine tone (amplitude 0..1 of full scale).
    static QByteArray sineTone(double hz, int milliseconds, int sampleRate = 16000, double amplitude = 0.5);
    static QByteArray silence(int milliseconds, int sampleRate = 16000);
    // Writes mono 16-bit PCM as a WAV file.
    static bool writeWav(const QString& path, const QByteArray& pcm, int sampleRate = 16000);

    // Plays mono 16-bit PCM into a sink (default: the microphone feed). Returns the running player,
    // owned by parent (deleted when it ends if parent is null); null when it could not start.
    static QProcess* play(const QByteArray& pcm, int sampleRate = 16000, const QString& sink = microphoneSink(),
        QObject* parent = nullptr);

    // Share of the signal's energy at one frequency (Goertzel), about 1.0 for a pure tone at hz and
    // near 0 for silence or other tones. Samples are mono 16-bit.
    static double toneShare(const QByteArray& pcm, int sampleRate, double hz);
    // Level of mono 16-bit samples in dB of full scale (-120 for digital silence).
    static double levelDbfs(const QByteArray& pcm);
    // Whether some 100 ms window of the samples holds the tone: at least -45 dBFS, share above 0.5.
    static bool containsTone(const QByteArray& pcm, int sampleRate, double hz);
};

// Records a sink's monitor (the speaker by default) as 16 kHz mono 16-bit samples while it runs.
class LuMonitorRecorder : public QObject {
    Q_OBJECT

public:
    explicit LuMonitorRecorder(QObject* parent = nullptr);
    ~LuMonitorRecorder() override;

    // Records the monitor of a sink.
    bool start(const QString& sink = LuTestAudio::speakerSink());
    // Records a source as it is (e.g. the microphone source, to see what the program would capture).
    bool startSource(const QString& source);
    void stop();
    QByteArray samples() const { return m_samples; }
    void clear() { m_samples.clear(); }
    static constexpr int s_sampleRate = 16000;

    // Processes events until the recording holds the tone (true) or the time is up (false).
    bool waitForTone(double hz, int timeoutMs = 5000);
    // Processes events for the given time and answers whether the tone was heard meanwhile; for the
    // tests that must show a sound was not played.
    bool heardToneWithin(double hz, int milliseconds);

private:
    QProcess* m_process = nullptr;
    QByteArray m_samples;
};

// A PulseAudio module loaded for the time of one test (a second speaker, a microphone plugged in),
// unloaded at the end or when asked, as a device is unplugged.
class LuPulseModule {
public:
    LuPulseModule(const QString& module, const QStringList& arguments);
    ~LuPulseModule() { unload(); }
    LuPulseModule(const LuPulseModule&) = delete;
    LuPulseModule& operator=(const LuPulseModule&) = delete;

    // Arguments of module-null-sink: a speaker with a name and a description.
    static QStringList sinkArguments(const QString& name, const QString& description);
    // Arguments of module-remap-source: a microphone with a name and a description that hears what
    // is played into the test script's microphone sink.
    static QStringList microphoneArguments(const QString& name, const QString& description);

    bool loaded() const { return !m_index.isEmpty(); }
    void unload();

private:
    QString m_index;
};

// Unplugs the test script's microphone (only the speakers' monitors stay inputs) until it is
// plugged back in, at the latest when the object goes out of scope; it comes back as the default
// input.
class LuMicrophoneUnplugged {
public:
    LuMicrophoneUnplugged();
    ~LuMicrophoneUnplugged() { plugIn(); }
    LuMicrophoneUnplugged(const LuMicrophoneUnplugged&) = delete;
    LuMicrophoneUnplugged& operator=(const LuMicrophoneUnplugged&) = delete;

    // False when the test script's microphone was not there to unplug.
    bool unplugged() const { return !m_module.isEmpty(); }
    // Plugs the microphone back in and waits until the program sees an input again; false when it
    // does not within a few seconds.
    bool plugIn();

private:
    QString m_module;
};
