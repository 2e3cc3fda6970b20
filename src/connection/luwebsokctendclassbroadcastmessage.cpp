/*
 * Carries only the base members under its tag, less "clientReceivers", removed once the base call
 * has inserted it.
 */
#include "connection/luwebsokctendclassbroadcastmessage.h"

LuWebSokctEndClassBroadcastMessage::LuWebSokctEndClassBroadcastMessage(QObject* parent)
    : LuWebSocketMessage(2009, parent)
{
}

QString LuWebSokctEndClassBroadcastMessage::toJson()
{
    LuWebSocketMessage::toJson();
    m_json.remove(QStringLiteral("clientReceivers"));
    return documentText();
}
