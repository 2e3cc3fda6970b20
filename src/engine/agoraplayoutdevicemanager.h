#pragma once

#include "engine/agoradevicemanager.h"
#include "platform/rtc/lurtctypes.h"

#include "platform/rtc/lurtcaudiodevicemanager.h"

// The engine's speakers and headphones: list, select, volume and the speaker test.
class AgoraPlayoutDeviceManager
    : public AgoraDeviceManagerOf<LuRtcAudioDeviceManager, LuRtc::AudioDeviceManagerInterface> {
public:
    AgoraPlayoutDeviceManager() = default;

    int GetVolume();
    bool SetVolume(int volume);
    // On: the file plays on the selected speaker, over and over; off: it stops. Acts only when it
    // changes the test state, and only with an interface.
    void TestSpeaker(const QString& filePath, bool on);

protected:
    LuRtcDeviceCollection* enumerate() override;
    int select(const QByteArray& id) override;
    QByteArray current() override;
    QByteArray encodeId(const QString& id) const override { return id.toLocal8Bit(); }
    QString decodeId(const QByteArray& id) const override { return QString::fromLocal8Bit(id); }
};
