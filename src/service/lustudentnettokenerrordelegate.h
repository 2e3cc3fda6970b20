#pragma once

#include "service/luhttperrordelegate.h"

// Reacts to code 102, the account's token no longer being valid because the account signed in on
// another device: tells the student, leaves any class, forgets the token and the student's records
// and shows the sign-in page. Several requests answered 102 together lead to one notice and one
// sign-out; a 102 that arrives after the token has been cleared is ignored.
class LuStudentNetTokenErrorDelegate : public LuHttpErrorDelegate {
    Q_OBJECT

public:
    explicit LuStudentNetTokenErrorDelegate(QObject* parent = nullptr);

    void onError(bool ok, int errorCode, const QString& errorMessage) override;

    static constexpr int s_tokenErrorCode = 102;
};
