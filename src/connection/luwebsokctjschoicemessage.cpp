/*
 * Adds the stored choice as "select", without a range check, and returns text serialised after
 * that edit.
 */
#include "connection/luwebsokctjschoicemessage.h"

LuWebSokctJSChoiceMessage::LuWebSokctJSChoiceMessage(int select, QObject* parent)
    : LuWebSocketMessage(2008, parent)
    , m_select(select)
{
}

QString LuWebSokctJSChoiceMessage::toJson()
{
    LuWebSocketMessage::toJson();
    m_json.insert(QStringLiteral("select"), m_select);
    m_json.remove(QStringLiteral("clientReceivers"));
    return documentText();
}
