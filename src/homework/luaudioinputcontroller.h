#pragma once

#include <QAudio>
#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/lusingleton.h"

class AudioInfo;
class LuMp3Encoder;
class LuSkegnEvaluation;
class QAudioInput;
class QThread;
class QTimer;
class QWidget;

// The one owner of the microphone for homework recordings. openInput opens the current default input
// as 16 kHz mono 16-bit PCM; startCapture pushes the captured audio through the tap (AudioInfo), which
// hands every block to this recording's MP3 encoder (worker thread 4) and speech evaluator (worker
// thread 5); the count-down ends the capture. Every signal carries the owner widget.
//
// Each recording has workers of its own, created by the enable calls and destroyed on their thread
// after their one result; a worker thread is ended once no worker is left on it. Results of a
// cancelled recording, or of one that a newer recording has replaced, are dropped. Destroying the
// controller ends a running capture silently; its workers go as their threads end. GUI thread only.
class LuAudioInputController : public QObject, public LuSingleton<LuAudioInputController> {
    Q_OBJECT

public:
    // True when the system has a microphone: an input of the sound server that is not the monitor of
    // an output.
    static bool hasAudioInputDevice();

    bool openInput();
    void setOwnerWidget(QWidget* owner);
    QWidget* ownerWidget() const { return m_owner; }
    // questionType 3 (word) evaluates as a word, 4 (sentence) as a sentence, others as a paragraph.
    void setEvaluationEnabled(bool enabled, int questionType, const QString& referenceText);
    void setMp3FilePath(const QString& path);
    QString mp3FilePath() const { return m_mp3FilePath; }
    void setMp3Enabled(bool enabled);
    // 0 or less counts as 1.
    void setCountdownSeconds(int seconds);
    bool startCapture();
    void stopCapture();
    void cancelCapture();
    void releaseInput();

    // The workers of the recording being set up or captured; null between recordings.
    LuMp3Encoder* encoder() const { return m_encoder; }
    LuSkegnEvaluation* evaluator() const { return m_evaluator; }
    // The format the input captures in (the device's nearest when it lacks 16 kHz mono 16-bit).
    QAudioFormat captureFormat() const { return m_format; }

signals:
    void audioCaptureStopped(QWidget* owner);
    void audioVolumeChanged(QWidget* owner, int level);
    void signalEvaluationScore(QWidget* owner, bool ok, float score);
    void signalEncoderComplete(QWidget* owner, bool ok);

public slots:
    void slotaudioVolumeChanged(int level);
    void slotEvaluationScore(bool ok, float score);
    void slotEncoderComplete(bool ok);
    void slotCountdownTimeOut();
    void slotAudioInputStateChanged(QAudio::State state);

private:
    friend class LuSingleton<LuAudioInputController>;
    LuAudioInputController();
    ~LuAudioInputController() override;

    // Ends both streams (each consumer gets its end block) and stops the input; the recording's
    // workers then finish on their own.
    void endStreams();
    // Ends the streams of the current workers, who then only finish: through the tap, or directly
    // when there is no tap.
    void endWorkerStreams();
    // The current worker (encoder or evaluator) leaves the tap; with sendEndBlock it gets its end
    // block (an empty block of status 4) directly, on its own thread.
    template <typename Worker> void detachWorker(Worker*& worker, bool sendEndBlock);
    void beginRecordingIfNeeded();
    // The worker finished: destroyed on its own thread, and the thread ended when it has no worker left.
    void retireWorker(QObject* worker, QHash<QObject*, quint64>& pending, QThread* thread);
    bool shouldReport(quint64 recording) const;

    LuSkegnEvaluation* m_evaluator = nullptr;
    LuMp3Encoder* m_encoder = nullptr;
    QAudioDeviceInfo m_device;
    AudioInfo* m_tap = nullptr;
    QAudioFormat m_format;
    QAudioInput* m_input = nullptr;
    int m_countdownSeconds = 1;
    QTimer* m_countdownTimer = nullptr;
    QString m_mp3FilePath;
    bool m_evaluationEnabled = false;
    bool m_mp3Enabled = false;
    QPointer<QWidget> m_owner;
    bool m_silent = false;
    bool m_capturing = false;
    bool m_devicePresent = false;

    // The recording whose workers are (or were last) current, and whether it was cancelled.
    quint64 m_recording = 0;
    bool m_recordingCancelled = false;
    // Workers that have not yet given their result, with their recording.
    QHash<QObject*, quint64> m_pendingEncoders;
    QHash<QObject*, quint64> m_pendingEvaluators;
};
