#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVector>

// One message of the student client on the classroom socket: a JSON object in Qt's indented form.
// The base class is the heartbeat (msgTag 11); every other message derives from it, adds its own
// members and drops "clientReceivers". Messages are short-lived: built, serialised, sent, dropped.
class LuWebSocketMessage : public QObject {
    Q_OBJECT

public:
    // Reads the signed-in student's id and the id of the lesson chosen for class (the class
    // schedule id) from the data store, and takes the time.
    explicit LuWebSocketMessage(int msgTag, QObject* parent = nullptr);

    // Every call writes a fresh "uuid"; "timestamp" stays the construction time.
    virtual QString toJson();

protected:
    // The object in Qt's indented form, with a line feed after the closing brace.
    QString documentText() const;

    int m_msgTag = 0;
    int m_userId = -1;
    int m_roomId = -1;
    QString m_source;
    QString m_platform;
    QString m_role;
    QVector<int> m_h5Receivers;
    QVector<int> m_clientReceivers;
    uint m_timestamp = 0;
    QJsonObject m_json;
};
