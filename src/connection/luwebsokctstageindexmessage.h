#pragma once

#include "connection/luwebsocketmessage.h"

// The courseware's stage, broadcast to the classroom (msgTag 6001).
class LuWebSokctStageIndexMessage : public LuWebSocketMessage {
    Q_OBJECT

public:
    explicit LuWebSokctStageIndexMessage(int stageIndex, QObject* parent = nullptr);

    QString toJson() override;

private:
    int m_stageIndex = 0;
};
