/*
 * Writes the classroom login by letting the base fill the shared members, then adding the token
 * captured at construction; a token changed afterwards is not picked up.
 */
#include "connection/luwebsocketloginmessage.h"

#include "model/lustudentdatamanager.h"

LuWebSocketLoginMessage::LuWebSocketLoginMessage(QObject* parent)
    : LuWebSocketMessage(101, parent)
{
    m_accessToken = LuStudentDataManager::instance()->userData().accessToken;
}

QString LuWebSocketLoginMessage::toJson()
{
    LuWebSocketMessage::toJson();
    m_json.insert(QStringLiteral("accessToken"), m_accessToken);
    m_json.remove(QStringLiteral("clientReceivers"));
    return documentText();
}
