#pragma once

#include "web/lujspromptgetdatadelegate.h"

// Answers "getClientDataSync" exactly as the page's own data delegate does. Nothing adds it.
class LuStudentWEGetDataDelegate : public LuJSPromptGetDataDelegate {
    Q_OBJECT

public:
    explicit LuStudentWEGetDataDelegate(QObject* parent = nullptr);
};
