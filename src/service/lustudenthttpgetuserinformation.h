#pragma once

#include "service/lustudentrequestbase.h"

// Reloads the signed-in student's user record and merges it into the stored one; the saved id and
// access token are kept whatever the reply holds.
class LuStudentHttpGetUserInformation : public LuStudentRequestBase {
    Q_OBJECT

public:
    explicit LuStudentHttpGetUserInformation(QObject* parent = nullptr);

public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;
};
