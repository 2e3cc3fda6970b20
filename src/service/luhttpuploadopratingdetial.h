#pragma once

#include "model/luoperatingdetail.h"
#include "service/luhttprequest.h"

// Sends one operation report with the user id and the system report. Logs nothing.
class LuHttpUploadOpratingDetial : public LuHttpRequest {
    Q_OBJECT

public:
    explicit LuHttpUploadOpratingDetial(QObject* parent = nullptr);

    void setDetail(const LuOperatingDetail& detail);

public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;

private:
    LuOperatingDetail m_detail;
};
