/*
 * Passes both calls straight to the engine, whose answers reach the caller unchanged.
 */
#include "platform/rtc/lurtcparameters.h"

#include "platform/rtc/lurtcengine.h"

int LuRtcParameters::setParameters(const QByteArray& json)
{
    return m_engine->setParameters(json);
}

int LuRtcParameters::convertPath(const QByteArray& path, QByteArray* converted) const
{
    return m_engine->convertPath(path, converted);
}
