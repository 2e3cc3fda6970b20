#pragma once

#include "web/lujspromptdelegate.h"

// "errorOccuredInH5" from the service's H5 pages: code 102 (signed in elsewhere) with a saved
// token shows the notice, clears the token and shows the sign-in page. Always answers false.
class LuStudentWECodeErrorDelegate : public LuJSPromptDelegate {
    Q_OBJECT

public:
    explicit LuStudentWECodeErrorDelegate(QObject* parent = nullptr);

    bool handlePrompt(const QString& msgTag, const QJsonObject& request, QString* result) override;
};
