#pragma once

#include "service/lustudentrequestbase.h"

// Saves the stored profile edit on the service. Merging it into the stored user record is the caller's.
class LuStudentHttpUploadUserInformation : public LuStudentRequestBase {
    Q_OBJECT

public:
    explicit LuStudentHttpUploadUserInformation(QObject* parent = nullptr);

public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;
};
