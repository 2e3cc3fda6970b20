/*
 * Supplies the playback side of the shared device manager, forwarding each request to m_interface,
 * and adds volume control and a speaker test that is started and stopped once per change of state.
 */
#include "engine/agoraplayoutdevicemanager.h"

#include "platform/rtc/lurtcaudiodevicemanager.h"
#include "platform/rtc/lurtcengine.h"

// This and the two overrides below use m_interface without testing it, so it must be set before
// they are called.
LuRtcDeviceCollection* AgoraPlayoutDeviceManager::enumerate()
{
    return m_interface->enumeratePlaybackDevices();
}

int AgoraPlayoutDeviceManager::select(const QByteArray& id)
{
    return m_interface->setPlaybackDevice(id);
}

QByteArray AgoraPlayoutDeviceManager::current()
{
    QByteArray id;
    m_interface->getPlaybackDevice(&id);
    return id;
}

int AgoraPlayoutDeviceManager::GetVolume()
{
    int volume = 0;
    // A volume of 0 can also mean that there is no interface or that the engine refused.
    if (!m_interface || m_interface->getPlaybackDeviceVolume(&volume) != 0)
        return 0;
    return volume;
}

bool AgoraPlayoutDeviceManager::SetVolume(int volume)
{
    return m_interface && m_interface->setPlaybackDeviceVolume(volume) == 0;
}

void AgoraPlayoutDeviceManager::TestSpeaker(const QString& filePath, bool on)
{
    // Calls of on, on, off give one start and one stop.
    if (!m_interface || on == m_testing)
        return;
    m_testing = on;
    if (on)
        m_interface->startPlaybackDeviceTest(filePath.toLocal8Bit());
    else
        m_interface->stopPlaybackDeviceTest();
}
