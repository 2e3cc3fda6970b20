/*
 * Puts "dstUserId" and "count" beside the base members; "userId" in the same object stays the id
 * of the signed-in student.
 */
#include "connection/luwebsokctawardbroadcastmessage.h"

LuWebSokctAwardBroadcastMessage::LuWebSokctAwardBroadcastMessage(int dstUserId, int count, QObject* parent)
    : LuWebSocketMessage(6001, parent)
    , m_dstUserId(dstUserId)
    , m_count(count)
{
}

QString LuWebSokctAwardBroadcastMessage::toJson()
{
    LuWebSocketMessage::toJson();
    m_json.insert(QStringLiteral("dstUserId"), m_dstUserId);
    m_json.insert(QStringLiteral("count"), m_count);
    m_json.remove(QStringLiteral("clientReceivers"));
    return documentText();
}
