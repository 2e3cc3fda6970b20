/*
 * Forwards microphone and speaker calls to the engine with the matching device type and keeps no
 * device state of its own, so two managers of one engine see the same selection and volumes.
 * Setters return the engine's result; getters write through their pointer and return ErrOk.
 */
#include "platform/rtc/lurtcaudiodevicemanager.h"

#include "platform/rtc/lurtcdevicecollection.h"
#include "platform/rtc/lurtcengine.h"

namespace {
// A failed listing becomes null, while a machine without devices gives a collection whose count is
// 0. The caller owns the collection and ends it with release().
LuRtcDeviceCollection* collectionOf(const std::optional<QList<LuRtcEngine::Device>>& devices)
{
    return devices ? new LuRtcDeviceCollection(*devices) : nullptr;
}
} // namespace

LuRtcDeviceCollection* LuRtcAudioDeviceManager::enumerateRecordingDevices()
{
    return collectionOf(m_engine->devices(LuRtc::RecordingDevice));
}

LuRtcDeviceCollection* LuRtcAudioDeviceManager::enumeratePlaybackDevices()
{
    return collectionOf(m_engine->devices(LuRtc::PlayoutDevice));
}

// The id must be in the engine's last read device list, or ErrInvalidArgument comes back.
int LuRtcAudioDeviceManager::setRecordingDevice(const QByteArray& id)
{
    return m_engine->setDevice(LuRtc::RecordingDevice, id);
}

int LuRtcAudioDeviceManager::setPlaybackDevice(const QByteArray& id)
{
    return m_engine->setDevice(LuRtc::PlayoutDevice, id);
}

// ErrOk does not mean that a device exists: with none selected and no default listed, id becomes
// empty.
int LuRtcAudioDeviceManager::getRecordingDevice(QByteArray* id)
{
    *id = m_engine->currentDevice(LuRtc::RecordingDevice);
    return LuRtc::ErrOk;
}

int LuRtcAudioDeviceManager::getPlaybackDevice(QByteArray* id)
{
    *id = m_engine->currentDevice(LuRtc::PlayoutDevice);
    return LuRtc::ErrOk;
}

int LuRtcAudioDeviceManager::setRecordingDeviceVolume(int volume)
{
    return m_engine->setDeviceVolume(LuRtc::RecordingDevice, volume);
}

int LuRtcAudioDeviceManager::getRecordingDeviceVolume(int* volume)
{
    *volume = m_engine->deviceVolume(LuRtc::RecordingDevice);
    return LuRtc::ErrOk;
}

int LuRtcAudioDeviceManager::setPlaybackDeviceVolume(int volume)
{
    return m_engine->setDeviceVolume(LuRtc::PlayoutDevice, volume);
}

int LuRtcAudioDeviceManager::getPlaybackDeviceVolume(int* volume)
{
    *volume = m_engine->deviceVolume(LuRtc::PlayoutDevice);
    return LuRtc::ErrOk;
}

int LuRtcAudioDeviceManager::startPlaybackDeviceTest(const QByteArray& path)
{
    return m_engine->startPlaybackDeviceTest(path);
}

int LuRtcAudioDeviceManager::stopPlaybackDeviceTest()
{
    return m_engine->stopPlaybackDeviceTest();
}

int LuRtcAudioDeviceManager::startRecordingDeviceTest(int intervalMs)
{
    return m_engine->startRecordingDeviceTest(intervalMs);
}

int LuRtcAudioDeviceManager::stopRecordingDeviceTest()
{
    return m_engine->stopRecordingDeviceTest();
}
