/*
 * Adds the page index and step, kept as the constructor received them, to the base members.
 */
#include "connection/luwebsocketteacherpagetobroadcastmessage.h"

LuWebSocketTeacherPageToBroadcastMessage::LuWebSocketTeacherPageToBroadcastMessage(
    int pageIndex, int pageStep, QObject* parent)
    : LuWebSocketMessage(2007, parent)
    , m_pageIndex(pageIndex)
    , m_pageStep(pageStep)
{
}

QString LuWebSocketTeacherPageToBroadcastMessage::toJson()
{
    // Must come first: it inserts "clientReceivers", which is taken out again below.
    LuWebSocketMessage::toJson();
    m_json.insert(QStringLiteral("pageIndex"), m_pageIndex);
    m_json.insert(QStringLiteral("pageStep"), m_pageStep);
    m_json.remove(QStringLiteral("clientReceivers"));
    return documentText();
}
