#pragma once

#include <QByteArray>
#include <QtGlobal>

// A window message as the program's native event filters read it: the fields of a Windows MSG that
// they look at, with the message numbers they know. This platform has no such messages; its power
// and keyboard sources (LuSleepSource, LuKeySource) build them from what they see and hand them to
// the application's native event filters, as the system's dispatcher would.
struct LuNativeMessage {
    // The event type under which the messages reach QAbstractNativeEventFilter::nativeEventFilter.
    static const QByteArray eventType;

    enum : quint32 {
        KeyDown = 0x100, // WM_KEYDOWN; wParam: the virtual key
        KeyUp = 0x101, // WM_KEYUP
        PowerBroadcast = 0x218, // WM_POWERBROADCAST; wParam: the power event
    };
    enum : quintptr {
        PowerSuspend = 4, // PBT_APMSUSPEND
        PowerResumeAutomatic = 18, // PBT_APMRESUMEAUTOMATIC
    };
    enum : quintptr {
        VirtualKeyBack = 0x08,
        VirtualKeyTab = 0x09,
        VirtualKeyReturn = 0x0d,
        VirtualKeyEscape = 0x1b,
        VirtualKeySpace = 0x20,
    };

    void* window = nullptr;
    quint32 message = 0;
    quintptr wParam = 0;
    qintptr lParam = 0;

    // Passes the message through the native event filters installed on the application (GUI
    // thread); true when one of them stopped it.
    static bool deliver(LuNativeMessage message);
};
