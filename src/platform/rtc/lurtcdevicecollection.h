#pragma once

#include <QList>

#include "platform/rtc/lurtcengine.h"

// A list of devices as the engine read it, from the device managers' enumerate calls.
class LuRtcDeviceCollection {
public:
    explicit LuRtcDeviceCollection(const QList<LuRtcEngine::Device>& devices)
        : m_devices(devices)
    {
    }
    void release() { delete this; }
    int getCount() const { return m_devices.size(); }
    // Copies the name and id as zero-terminated UTF-8 into buffers of LuRtc::DeviceTextSize bytes
    // (cut at a character boundary). 0 on success, 2 for an index out of range.
    int getDevice(int index, char* name, char* id) const;

private:
    ~LuRtcDeviceCollection() = default;
    QList<LuRtcEngine::Device> m_devices;
};
