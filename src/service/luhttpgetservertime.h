#pragma once

#include "service/luhttprequest.h"

// Reads the service's clock and sets the data store's server clock from it. A time text that does
// not parse fails the call; the clock is then left as it was.
class LuHttpGetServerTime : public LuHttpRequest {
    Q_OBJECT

public:
    explicit LuHttpGetServerTime(QObject* parent = nullptr);

public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;
};
