/*
 * Supplies the microphone side of the shared device manager and runs a microphone test that
 * borrows the wrapper's event receiver for as long as it lasts.
 */
#include "engine/agorarecordingdevicemanager.h"

#include "engine/agoraobject.h"
#include "platform/rtc/lurtcaudiodevicemanager.h"
#include "platform/rtc/lurtcengine.h"

namespace {
// Used for both the volume reports and the device test: 200 ms gives five reports a second.
constexpr int s_testReportMs = 200;
constexpr int s_testSmoothing = 10;
} // namespace

LuRtcDeviceCollection* AgoraRecordingDeviceManager::enumerate()
{
    return m_interface->enumerateRecordingDevices();
}

int AgoraRecordingDeviceManager::select(const QByteArray& id)
{
    return m_interface->setRecordingDevice(id);
}

QByteArray AgoraRecordingDeviceManager::current()
{
    QByteArray id;
    m_interface->getRecordingDevice(&id);
    return id;
}

int AgoraRecordingDeviceManager::GetVolume()
{
    int volume = 0;
    if (!m_interface || m_interface->getRecordingDeviceVolume(&volume) != 0)
        return 0;
    return volume;
}

bool AgoraRecordingDeviceManager::SetVolume(int volume)
{
    return m_interface && m_interface->setRecordingDeviceVolume(volume) == 0;
}

void AgoraRecordingDeviceManager::TestMicrophone(QObject* receiver, bool on)
{
    // Besides saving work, this protects the remembered receiver: a second "on" would overwrite it
    // with the test's own.
    if (!m_interface || on == m_testing)
        return;
    m_testing = on;
    AgoraObject* wrapper = AgoraObject::Instance();
    if (on) {
        // Must be read before the next line replaces it. The new receiver is in place before
        // reports and capture start.
        m_previousReceiver = wrapper->GetEventReceiver();
        wrapper->SetEventReceiver(receiver);
        wrapper->EnableAudioVolumeIndication(s_testReportMs, s_testSmoothing);
        m_interface->startRecordingDeviceTest(s_testReportMs);
    } else {
        // If the remembered receiver has been destroyed meanwhile, this passes null and later
        // reports are dropped.
        wrapper->SetEventReceiver(m_previousReceiver);
        m_interface->stopRecordingDeviceTest();
    }
}
