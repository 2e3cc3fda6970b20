/*
 * Thin heap-only handle over an engine it does not own: release deletes just the handle, so it
 * must be the last call.
 */
#pragma once

#include <QByteArray>

class LuRtcEngine;

// The engine's parameter interface, from queryInterface (3).
class LuRtcParameters {
public:
    explicit LuRtcParameters(LuRtcEngine* engine)
        : m_engine(engine)
    {
    }
    void release() { delete this; }
    int setParameters(const QByteArray& json);
    int convertPath(const QByteArray& path, QByteArray* converted) const;

private:
    ~LuRtcParameters() = default;
    LuRtcEngine* m_engine;
};
