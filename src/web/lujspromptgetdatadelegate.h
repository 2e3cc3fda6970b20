#pragma once

#include "web/lujspromptdelegate.h"

// Answers "getClientDataSync": the keys listed in the request's "data" that the client knows
// ("token": the saved access token), as a JSON object; unknown keys are left out.
class LuJSPromptGetDataDelegate : public LuJSPromptDelegate {
    Q_OBJECT

public:
    explicit LuJSPromptGetDataDelegate(QObject* parent = nullptr);

    bool handlePrompt(const QString& msgTag, const QJsonObject& request, QString* result) override;
};
