/*
 * Fills the members common to the messages and turns them into text. The constructor takes the ids
 * and the time once; toJson() writes them into m_json, which derived classes then change and
 * serialise again through documentText(), so their edits must follow the base call.
 */
#include "connection/luwebsocketmessage.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include "model/lustudentdatamanager.h"

namespace {
QJsonArray toArray(const QVector<int>& ids)
{
    QJsonArray array;
    for (int id : ids)
        array.append(id);
    return array;
}
} // namespace

LuWebSocketMessage::LuWebSocketMessage(int msgTag, QObject* parent)
    : QObject(parent)
    , m_msgTag(msgTag)
    , m_source(QStringLiteral("CLIENT"))
    , m_platform(QStringLiteral("WIN"))
    , m_role(QStringLiteral("STUDENT"))
{
    const LuStudentDataManager* store = LuStudentDataManager::instance();
    m_userId = store->userData().id;
    m_roomId = store->currentCourseBriefInfo().id;
    m_timestamp = static_cast<uint>(QDateTime::currentSecsSinceEpoch());
}

QString LuWebSocketMessage::toJson()
{
    m_json.insert(QStringLiteral("msgTag"), m_msgTag);
    m_json.insert(QStringLiteral("userId"), m_userId);
    m_json.insert(QStringLiteral("roomId"), m_roomId);
    m_json.insert(QStringLiteral("platform"), m_platform);
    m_json.insert(QStringLiteral("role"), m_role);
    m_json.insert(QStringLiteral("source"), m_source);
    m_json.insert(QStringLiteral("h5Receivers"), toArray(m_h5Receivers));
    // Inserted anew on every call, so a repeated toJson() brings back what a derived class
    // removed.
    m_json.insert(QStringLiteral("clientReceivers"), toArray(m_clientReceivers));
    // Widened because QJsonValue has no constructor for uint and the conversion would be
    // ambiguous.
    m_json.insert(QStringLiteral("timestamp"), static_cast<qint64>(m_timestamp));
    // Id128 gives 32 hex digits without braces or hyphens.
    m_json.insert(QStringLiteral("uuid"), QUuid::createUuid().toString(QUuid::Id128));
    return documentText();
}

QString LuWebSocketMessage::documentText() const
{
    return QString::fromUtf8(QJsonDocument(m_json).toJson(QJsonDocument::Indented));
}
