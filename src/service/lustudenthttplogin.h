#pragma once

#include "service/lustudentrequestbase.h"

// Signs in with the telephone number and SMS code of the stored sign-in form; a success stores the
// user record (and with it the saved id and access token) in the data store.
class LuStudentHttpLogin : public LuStudentRequestBase {
    Q_OBJECT

public:
    explicit LuStudentHttpLogin(QObject* parent = nullptr);

public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;
};
