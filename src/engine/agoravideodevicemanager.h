#pragma once

#include <QtGui/qwindowdefs.h>

#include "engine/agoradevicemanager.h"
#include "platform/rtc/lurtctypes.h"

#include "platform/rtc/lurtcvideodevicemanager.h"

// The engine's cameras: list, select and the camera test.
class AgoraVideoDeviceManager
    : public AgoraDeviceManagerOf<LuRtcVideoDeviceManager, LuRtc::VideoDeviceManagerInterface> {
public:
    AgoraVideoDeviceManager() = default;

    // On: the window shows the camera's preview; off: the preview stops. Acts only when it changes
    // the test state; needs no interface.
    void TestCamera(WId window, bool on);

protected:
    LuRtcDeviceCollection* enumerate() override;
    int select(const QByteArray& id) override;
    QByteArray current() override;
    QByteArray encodeId(const QString& id) const override { return id.toUtf8(); }
    QString decodeId(const QByteArray& id) const override { return QString::fromUtf8(id); }
};
