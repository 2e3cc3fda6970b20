#pragma once

#include "connection/luwebsocketmessage.h"

// An award for a student, broadcast to the classroom (msgTag 6001).
class LuWebSokctAwardBroadcastMessage : public LuWebSocketMessage {
    Q_OBJECT

public:
    explicit LuWebSokctAwardBroadcastMessage(int dstUserId, int count, QObject* parent = nullptr);

    QString toJson() override;

private:
    int m_dstUserId = 0;
    int m_count = 0;
};
