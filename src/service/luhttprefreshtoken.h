#pragma once

#include "service/luhttprequest.h"

// Signs in again with the saved access token; a success stores the refreshed user record (and with
// it the new token) in the data store. A failure leaves the stored record unchanged. The merged record
// is checked and saved as a sign-in's is (LuStudentHttpLogin::storeSignedInUser).
class LuHttpRefreshToken : public LuHttpRequest {
    Q_OBJECT

public:
    explicit LuHttpRefreshToken(QObject* parent = nullptr);

public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;
};
