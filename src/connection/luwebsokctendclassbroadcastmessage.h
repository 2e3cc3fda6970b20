#pragma once

#include "connection/luwebsocketmessage.h"

// The end of class (msgTag 2009); the student client never sends it.
class LuWebSokctEndClassBroadcastMessage : public LuWebSocketMessage {
    Q_OBJECT

public:
    explicit LuWebSokctEndClassBroadcastMessage(QObject* parent = nullptr);

    QString toJson() override;
};
