#pragma once

#include "connection/luwebsocketmessage.h"

// The teacher's page turn (msgTag 2007); the student client never sends it.
class LuWebSocketTeacherPageToBroadcastMessage : public LuWebSocketMessage {
    Q_OBJECT

public:
    explicit LuWebSocketTeacherPageToBroadcastMessage(int pageIndex, int pageStep, QObject* parent = nullptr);

    QString toJson() override;

private:
    int m_pageIndex = 0;
    int m_pageStep = 0;
};
