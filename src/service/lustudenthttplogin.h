#pragma once

#include "service/lustudentrequestbase.h"

struct UserData;

// Signs in with the telephone number and SMS code of the stored sign-in form; a success stores the
// user record (and with it the saved id and access token) in the data store. A reply without an
// access token or without a whole-number id above 0 is a failed sign-in (code 0); a record whose id
// or token cannot be saved answers LuLocalStorage::s_writeFailedCode.
class LuStudentHttpLogin : public LuStudentRequestBase {
    Q_OBJECT

public:
    explicit LuStudentHttpLogin(QObject* parent = nullptr);

    // The checks and the storing of a signed-in student's record, shared with the token refresh:
    // false for a record that cannot sign in (an error-log line with label) or that could not be
    // saved (notSaved set).
    static bool storeSignedInUser(const QString& label, const UserData& user, bool* notSaved);

public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;
};
