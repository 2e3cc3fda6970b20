/*
 * Returns true for a key-down of one of three keys, which makes Qt drop the message before it
 * becomes a key event; everything else returns false and goes on.
 */
#include "connection/webengineshortcuteventfilter.h"

#include "platform/system/lukeysource.h"
#include "platform/system/lunativemessage.h"

WebEngineShortCutEventFilter::WebEngineShortCutEventFilter(QObject* parent)
    : QObject(parent)
{
    LuKeySource::install();
}

bool WebEngineShortCutEventFilter::nativeEventFilter(const QByteArray& eventType, void* message, long* result)
{
    Q_UNUSED(result)
    if (eventType != LuNativeMessage::eventType || !message)
        return false;
    const auto* msg = static_cast<const LuNativeMessage*>(message);
    if (msg->message != LuNativeMessage::KeyDown)
        return false;
    // The key code alone decides; modifiers are not looked at.
    return msg->wParam == LuNativeMessage::VirtualKeyBack || msg->wParam == LuNativeMessage::VirtualKeyReturn
        || msg->wParam == LuNativeMessage::VirtualKeySpace;
}
