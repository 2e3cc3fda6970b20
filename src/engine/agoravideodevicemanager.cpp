/*
 * Supplies the camera side of the shared device manager and tests a camera through the wrapper's
 * local preview.
 */
#include "engine/agoravideodevicemanager.h"

#include "engine/agoraobject.h"
#include "platform/rtc/lurtcengine.h"
#include "platform/rtc/lurtcvideodevicemanager.h"

LuRtcDeviceCollection* AgoraVideoDeviceManager::enumerate()
{
    return m_interface->enumerateVideoDevices();
}

int AgoraVideoDeviceManager::select(const QByteArray& id)
{
    return m_interface->setDevice(id);
}

QByteArray AgoraVideoDeviceManager::current()
{
    QByteArray id;
    m_interface->getDevice(&id);
    return id;
}

void AgoraVideoDeviceManager::TestCamera(WId window, bool on)
{
    if (on == m_testing)
        return;
    m_testing = on;
    // The preview belongs to the wrapper, not to m_interface; when switching off, the window is
    // not used.
    AgoraObject::Instance()->LocalVideoPreview(on ? window : 0, on);
}
