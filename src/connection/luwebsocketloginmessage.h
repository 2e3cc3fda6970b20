#pragma once

#include "connection/luwebsocketmessage.h"

// The classroom login (msgTag 101): carries the signed-in student's access token, read from the data
// store at construction.
class LuWebSocketLoginMessage : public LuWebSocketMessage {
    Q_OBJECT

public:
    explicit LuWebSocketLoginMessage(QObject* parent = nullptr);

    QString toJson() override;

private:
    QString m_accessToken;
};
