/*
 * Holds the engine's device interface and device list for one kind of device, and leaves the
 * engine calls to the virtual methods of its subclasses. Create has to succeed before devices can
 * be listed or selected, and Close undoes it.
 */
#include "engine/agoradevicemanager.h"

#include "platform/rtc/lurtcdevicecollection.h"
#include "platform/rtc/lurtcengine.h"
#include "platform/rtc/lurtctypes.h"

namespace {
// The engine's buffer for a selected device id holds 127 bytes and the terminating zero.
constexpr int s_maxIdBytes = 127;
} // namespace

AgoraDeviceManager::~AgoraDeviceManager()
{
    // Subclasses close in their own destructors, while their interfaces still exist.
}

bool AgoraDeviceManager::Create(LuRtcEngine* engine)
{
    Close();
    if (!engine || !acquire(engine))
        return false;
    m_collection = enumerate();
    if (!m_collection) {
        releaseInterface();
        return false;
    }
    return true;
}

void AgoraDeviceManager::Close()
{
    // Both parts are checked, so Close may be called twice or without a Create.
    if (m_collection) {
        m_collection->release();
        m_collection = nullptr;
    }
    if (hasInterface())
        releaseInterface();
}

int AgoraDeviceManager::GetDeviceCount() const
{
    return m_collection ? m_collection->getCount() : 0;
}

bool AgoraDeviceManager::GetDevice(int index, QString& name, QString& id) const
{
    if (!m_collection || index < 0 || index >= m_collection->getCount())
        return false;
    // The engine writes into local buffers, and the caller's strings change only after it reports
    // success.
    char nameBuffer[LuRtc::DeviceTextSize] = {};
    char idBuffer[LuRtc::DeviceTextSize] = {};
    if (m_collection->getDevice(index, nameBuffer, idBuffer) != 0)
        return false;
    name = QString::fromUtf8(nameBuffer);
    id = QString::fromUtf8(idBuffer);
    return true;
}

bool AgoraDeviceManager::SetCurDevice(const QString& id)
{
    if (!hasInterface())
        return false;
    const QByteArray encoded = encodeId(id);
    // The limit counts encoded bytes, not characters: 127 ASCII characters fit, while 64 two-byte
    // characters make 128 and are refused.
    if (encoded.isEmpty() || encoded.size() > s_maxIdBytes)
        return false;
    return select(encoded) == 0;
}

QString AgoraDeviceManager::GetCurDeviceId()
{
    if (!hasInterface())
        return QString();
    return decodeId(current());
}

int queryEngineInterface(LuRtcEngine* engine, int id, void** result)
{
    return engine->queryInterface(id, result);
}
