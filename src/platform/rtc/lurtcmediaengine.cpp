/*
 * Forwards the observer registration to the engine and returns its answer.
 */
#include "platform/rtc/lurtcmediaengine.h"

#include "platform/rtc/lurtcengine.h"

int LuRtcMediaEngine::registerAudioFrameObserver(LuRtcAudioFrameObserver* observer)
{
    return m_engine->registerAudioFrameObserver(observer);
}
