#pragma once

#include <QByteArray>
#include <QObject>

#include <atomic>

#include "platform/rtc/lurtcaudioframeobserver.h"

// Hands the channel's recorded microphone audio, between a reset and a stop, to whoever listens
// to onRecordAudioSignal: 640-byte blocks (16 kHz mono 16-bit, 320 samples) emitted on the
// engine's audio thread, the first with state 1, the next ones with 2, and an empty block with 4
// at the end. Listeners on other threads get the blocks queued, in order.
class LuAudioFrameObserver : public QObject, public LuRtcAudioFrameObserver {
    Q_OBJECT

public:
    explicit LuAudioFrameObserver(QObject* parent = nullptr);

    // GUI thread: the next recorded block is a first block.
    void resetRecording();
    // GUI thread: when recording, ends it with one empty block of state 4; otherwise nothing.
    void stopRecording();

    bool onRecordAudioFrame(LuRtcAudioFrame& frame) override;
    bool onPlaybackAudioFrame(LuRtcAudioFrame& frame) override;
    bool onMixedAudioFrame(LuRtcAudioFrame& frame) override;
    bool onPlaybackAudioFrameBeforeMixing(quint32 uid, LuRtcAudioFrame& frame) override;

signals:
    void onRecordAudioSignal(const QByteArray& block, int state);

private:
    std::atomic<bool> m_recording { false };
    std::atomic<int> m_state { 1 };
};
