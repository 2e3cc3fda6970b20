/*
 * Edits the base object and serialises it again, because the text the base call returns still
 * holds "clientReceivers".
 */
#include "connection/luwebsocketlogoutmessage.h"

LuWebSocketLogoutMessage::LuWebSocketLogoutMessage(QObject* parent)
    : LuWebSocketMessage(102, parent)
{
}

QString LuWebSocketLogoutMessage::toJson()
{
    LuWebSocketMessage::toJson();
    m_json.remove(QStringLiteral("clientReceivers"));
    return documentText();
}
