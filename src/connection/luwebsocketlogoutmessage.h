/*
 * Declares a message without members of its own; only its tag and serialisation differ.
 */
#pragma once

#include "connection/luwebsocketmessage.h"

// The classroom logout (msgTag 102).
class LuWebSocketLogoutMessage : public LuWebSocketMessage {
    Q_OBJECT

public:
    explicit LuWebSocketLogoutMessage(QObject* parent = nullptr);

    QString toJson() override;
};
