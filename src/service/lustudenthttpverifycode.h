#pragma once

#include "service/lustudentrequestbase.h"

// Asks the service to send an SMS code to the telephone number of the stored code request.
class LuStudentHttpVerifyCode : public LuStudentRequestBase {
    Q_OBJECT

public:
    explicit LuStudentHttpVerifyCode(QObject* parent = nullptr);

public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;
};
