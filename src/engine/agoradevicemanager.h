#pragma once

#include <QByteArray>
#include <QString>

class LuRtcEngine;
class LuRtcDeviceCollection;

// What the camera, microphone and speaker managers share: a device interface of the engine and
// the list it gave. A plain value object of its owner: Create lists the devices, Close (or the
// destructor) releases the list and then the interface. Without an interface or a list every
// question answers false, 0 or an empty text. GUI thread.
class AgoraDeviceManager {
public:
    AgoraDeviceManager(const AgoraDeviceManager&) = delete;
    AgoraDeviceManager& operator=(const AgoraDeviceManager&) = delete;
    virtual ~AgoraDeviceManager();

    // Obtains the interface and lists the devices; true only when both worked (the interface is
    // released again when the listing fails). Whatever the manager held before is released first.
    bool Create(LuRtcEngine* engine);
    void Close();
    int GetDeviceCount() const;
    // False when the index is not below the count, there is no list or the engine refuses; name and
    // id are then untouched.
    bool GetDevice(int index, QString& name, QString& id) const;
    bool SetCurDevice(const QString& id);
    QString GetCurDeviceId();

protected:
    AgoraDeviceManager() = default;

    virtual bool acquire(LuRtcEngine* engine) = 0;
    virtual LuRtcDeviceCollection* enumerate() = 0;
    virtual void releaseInterface() = 0;
    virtual bool hasInterface() const = 0;
    virtual int select(const QByteArray& id) = 0;
    virtual QByteArray current() = 0;
    // The id as the engine takes it (the system's code page for audio devices, UTF-8 for cameras).
    virtual QByteArray encodeId(const QString& id) const = 0;
    virtual QString decodeId(const QByteArray& id) const = 0;

    bool m_testing = false;

private:
    LuRtcDeviceCollection* m_collection = nullptr;
};

// A manager over one kind of the engine's device interfaces (queryInterface id).
template <typename Interface, int InterfaceId> class AgoraDeviceManagerOf : public AgoraDeviceManager {
protected:
    ~AgoraDeviceManagerOf() override { Close(); }

    bool acquire(LuRtcEngine* engine) override
    {
        void* result = nullptr;
        if (queryDeviceInterface(engine, InterfaceId, &result) != 0 || !result)
            return false;
        m_interface = static_cast<Interface*>(result);
        return true;
    }
    void releaseInterface() override
    {
        m_interface->release();
        m_interface = nullptr;
    }
    bool hasInterface() const override { return m_interface != nullptr; }

    Interface* m_interface = nullptr;

private:
    static int queryDeviceInterface(LuRtcEngine* engine, int id, void** result);
};

int queryEngineInterface(LuRtcEngine* engine, int id, void** result);

template <typename Interface, int InterfaceId>
int AgoraDeviceManagerOf<Interface, InterfaceId>::queryDeviceInterface(LuRtcEngine* engine, int id, void** result)
{
    return queryEngineInterface(engine, id, result);
}
