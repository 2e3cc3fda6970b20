#include "engine/luaudioframeobserver.h"

namespace {
// The raw-audio format set on the engine: 320 samples of 16-bit mono a call.
constexpr int s_blockBytes = 640;
} // namespace

LuAudioFrameObserver::LuAudioFrameObserver(QObject* parent)
    : QObject(parent)
{
}

void LuAudioFrameObserver::resetRecording()
{
    m_state = 1;
    m_recording = true;
}

void LuAudioFrameObserver::stopRecording()
{
    if (!m_recording.exchange(false))
        return;
    m_state = 4;
    emit onRecordAudioSignal(QByteArray(), 4);
}

bool LuAudioFrameObserver::onRecordAudioFrame(LuRtcAudioFrame& frame)
{
    if (!m_recording || !frame.buffer)
        return true;
    const int bytes = frame.samples * frame.bytesPerSample * frame.channels;
    // Only blocks of the agreed format go on; anything else would mislead the evaluator.
    if (bytes != s_blockBytes)
        return true;
    const int state = m_state.exchange(2);
    emit onRecordAudioSignal(QByteArray(static_cast<const char*>(frame.buffer), bytes), state == 4 ? 2 : state);
    return true;
}

bool LuAudioFrameObserver::onPlaybackAudioFrame(LuRtcAudioFrame&)
{
    return true;
}

bool LuAudioFrameObserver::onMixedAudioFrame(LuRtcAudioFrame&)
{
    return true;
}

bool LuAudioFrameObserver::onPlaybackAudioFrameBeforeMixing(quint32, LuRtcAudioFrame&)
{
    return true;
}
