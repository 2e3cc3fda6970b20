#pragma once

#include <QPointer>

#include "engine/agoradevicemanager.h"
#include "platform/rtc/lurtctypes.h"

class QObject;
#include "platform/rtc/lurtcaudiodevicemanager.h"

// The engine's microphones: list, select, volume and the microphone test.
class AgoraRecordingDeviceManager
    : public AgoraDeviceManagerOf<LuRtcAudioDeviceManager, LuRtc::AudioDeviceManagerInterface> {
public:
    AgoraRecordingDeviceManager() = default;

    int GetVolume();
    bool SetVolume(int volume);
    // On: the receiver gets the engine's reports (the one before is remembered), volume reports
    // every 200 ms, and the microphone is captured. Off: the remembered receiver is put back and the
    // capture stops. Acts only when it changes the test state, and only with an interface.
    void TestMicrophone(QObject* receiver, bool on);

protected:
    LuRtcDeviceCollection* enumerate() override;
    int select(const QByteArray& id) override;
    QByteArray current() override;
    QByteArray encodeId(const QString& id) const override { return id.toLocal8Bit(); }
    QString decodeId(const QByteArray& id) const override { return QString::fromLocal8Bit(id); }

private:
    QPointer<QObject> m_previousReceiver;
};
