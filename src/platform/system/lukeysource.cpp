/*
 * Filters the application's events and turns key events into native messages. eventFilter maps the
 * key, hands the message to LuNativeMessage::deliver and swallows the event when a native filter
 * stops it.
 */
#include "platform/system/lukeysource.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

#include "platform/system/lunativemessage.h"

namespace {
// Becomes null by itself when the application deletes its child, so install can then serve a new
// application.
QPointer<LuKeySource> g_source;
} // namespace

void LuKeySource::install()
{
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application there is nothing to filter, so the call does nothing and may be
    // repeated later.
    if (g_source || !application)
        return;
    g_source = new LuKeySource(application);
    application->installEventFilter(g_source);
}

bool LuKeySource::isInstalled()
{
    return !g_source.isNull();
}

LuKeySource::LuKeySource(QObject* parent)
    : QObject(parent)
{
}

quintptr LuKeySource::virtualKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Backspace:
        return LuNativeMessage::VirtualKeyBack;
    case Qt::Key_Tab:
        return LuNativeMessage::VirtualKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return LuNativeMessage::VirtualKeyReturn;
    case Qt::Key_Escape:
        return LuNativeMessage::VirtualKeyEscape;
    case Qt::Key_Space:
        return LuNativeMessage::VirtualKeySpace;
    default:
        break;
    }
    // Letters and digits have their upper-case character as virtual key.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return static_cast<quintptr>(qtKey);
    return 0;
}

bool LuKeySource::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        LuNativeMessage message;
        // Qt sends ShortcutOverride ahead of the key press and both become KeyDown, so native
        // filters can see more than one KeyDown for a single press.
        message.message = type == QEvent::KeyRelease ? LuNativeMessage::KeyUp : LuNativeMessage::KeyDown;
        // A key without a mapping, such as F1, is still delivered, with wParam 0.
        message.wParam = virtualKey(key->key());
        if (LuNativeMessage::deliver(message)) {
            // A stopped key must not reach a shortcut either: claiming the override keeps the
            // shortcut map out, and the key press that follows is dropped here.
            if (type == QEvent::ShortcutOverride)
                key->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
