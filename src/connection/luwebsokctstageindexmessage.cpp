/*
 * Shares its msgTag with LuWebSokctAwardBroadcastMessage; the text differs by carrying
 * "stageIndex" instead of "dstUserId" and "count".
 */
#include "connection/luwebsokctstageindexmessage.h"

LuWebSokctStageIndexMessage::LuWebSokctStageIndexMessage(int stageIndex, QObject* parent)
    : LuWebSocketMessage(6001, parent)
    , m_stageIndex(stageIndex)
{
}

QString LuWebSokctStageIndexMessage::toJson()
{
    LuWebSocketMessage::toJson();
    m_json.insert(QStringLiteral("stageIndex"), m_stageIndex);
    m_json.remove(QStringLiteral("clientReceivers"));
    return documentText();
}
