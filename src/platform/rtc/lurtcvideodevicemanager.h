/*
 * Declares a thin front to the engine that keeps nothing but a pointer to it.
 */
#pragma once

#include <QByteArray>

class LuRtcEngine;
class LuRtcDeviceCollection;

// The engine's camera interface, from queryInterface (2).
class LuRtcVideoDeviceManager {
public:
    explicit LuRtcVideoDeviceManager(LuRtcEngine* engine)
        : m_engine(engine)
    {
    }
    // The private destructor leaves this as the way to end an object.
    void release() { delete this; }
    LuRtcDeviceCollection* enumerateVideoDevices();
    int setDevice(const QByteArray& id);
    int getDevice(QByteArray* id);

private:
    ~LuRtcVideoDeviceManager() = default;
    LuRtcEngine* m_engine;
};
