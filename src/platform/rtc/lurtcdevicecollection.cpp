/*
 * Hands out device names and ids by index, cut to fit the caller's fixed-size buffers.
 */
#include "platform/rtc/lurtcdevicecollection.h"

#include <cstring>

namespace {
void copyText(const QString& text, char* buffer)
{
    QByteArray utf8 = text.toUtf8();
    if (utf8.size() > LuRtc::DeviceTextSize - 1) {
        // utf8.at(cut) is the first byte dropped: if it is a continuation byte, the cut moves back
        // to its character's lead byte, which is then dropped too.
        int cut = LuRtc::DeviceTextSize - 1;
        // Never end inside a character.
        while (cut > 0 && (quint8(utf8.at(cut)) & 0xC0) == 0x80)
            --cut;
        utf8.truncate(cut);
    }
    std::memcpy(buffer, utf8.constData(), size_t(utf8.size()));
    buffer[utf8.size()] = '\0';
}
} // namespace

int LuRtcDeviceCollection::getDevice(int index, char* name, char* id) const
{
    if (index < 0 || index >= m_devices.size() || !name || !id)
        return LuRtc::ErrInvalidArgument;
    copyText(m_devices.at(index).name, name);
    copyText(m_devices.at(index).id, id);
    return LuRtc::ErrOk;
}
