#pragma once

#include "web/lujspromptdelegate.h"

// "payResult": refreshes the stored user record. Always answers false. Nothing adds it.
class LuStudentWEPayFinishedDelegate : public LuJSPromptDelegate {
    Q_OBJECT

public:
    explicit LuStudentWEPayFinishedDelegate(QObject* parent = nullptr);

    bool handlePrompt(const QString& msgTag, const QJsonObject& request, QString* result) override;
};
