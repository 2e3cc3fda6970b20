#pragma once

#include "connection/luwebsocketmessage.h"

// The student's choice in the courseware (msgTag 2008).
class LuWebSokctJSChoiceMessage : public LuWebSocketMessage {
    Q_OBJECT

public:
    explicit LuWebSokctJSChoiceMessage(int select, QObject* parent = nullptr);

    QString toJson() override;

private:
    int m_select = 0;
};
