/*
 * Passes camera listing and selection on to the engine, with the video capture device as the kind.
 */
#include "platform/rtc/lurtcvideodevicemanager.h"

#include "platform/rtc/lurtcdevicecollection.h"
#include "platform/rtc/lurtcengine.h"

// Null when the engine gives no list; otherwise a new collection.
LuRtcDeviceCollection* LuRtcVideoDeviceManager::enumerateVideoDevices()
{
    const auto devices = m_engine->devices(LuRtc::VideoCaptureDevice);
    return devices ? new LuRtcDeviceCollection(*devices) : nullptr;
}

int LuRtcVideoDeviceManager::setDevice(const QByteArray& id)
{
    return m_engine->setDevice(LuRtc::VideoCaptureDevice, id);
}

int LuRtcVideoDeviceManager::getDevice(QByteArray* id)
{
    *id = m_engine->currentDevice(LuRtc::VideoCaptureDevice);
    return LuRtc::ErrOk;
}
