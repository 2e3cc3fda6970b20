#pragma once

class LuRtcEngine;
class LuRtcAudioFrameObserver;

// The engine's media interface, from queryInterface (4).
class LuRtcMediaEngine {
public:
    explicit LuRtcMediaEngine(LuRtcEngine* engine)
        : m_engine(engine)
    {
    }
    void release() { delete this; }
    // Null removes the observer; once this returns the old observer is no longer called.
    int registerAudioFrameObserver(LuRtcAudioFrameObserver* observer);

private:
    ~LuRtcMediaEngine() = default;
    LuRtcEngine* m_engine;
};
