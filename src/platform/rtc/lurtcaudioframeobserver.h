#pragma once

#include "platform/rtc/lurtctypes.h"

// Receiver of raw audio. The engine calls it on its audio thread; the frame's buffer is valid only
// during the call. Answers true to keep the frame.
class LuRtcAudioFrameObserver {
public:
    virtual ~LuRtcAudioFrameObserver() = default;
    // Microphone audio in the raw-audio format set on the engine (16 kHz mono, 320 samples a call).
    virtual bool onRecordAudioFrame(LuRtcAudioFrame& frame) = 0;
    virtual bool onPlaybackAudioFrame(LuRtcAudioFrame& frame) = 0;
    virtual bool onMixedAudioFrame(LuRtcAudioFrame& frame) = 0;
    virtual bool onPlaybackAudioFrameBeforeMixing(quint32 uid, LuRtcAudioFrame& frame) = 0;
};
