#pragma once

#include "web/lujspromptdelegate.h"

// Relays the courseware's broadcast prompts (msgTag "3000" to "4999") to the classroom socket as
// the page wrote them, "msgTag" included. Always answers false, so the other delegates still see
// the prompt.
class LuStudentWEBroadcastDelegate : public LuJSPromptDelegate {
    Q_OBJECT

public:
    explicit LuStudentWEBroadcastDelegate(QObject* parent = nullptr);

    bool handlePrompt(const QString& msgTag, const QJsonObject& request, QString* result) override;
};
