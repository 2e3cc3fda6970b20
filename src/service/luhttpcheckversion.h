#pragma once

#include "model/versiondata.h"
#include "service/luhttprequest.h"

// Asks the service for the newest version of this client. Sent without the access token.
class LuHttpCheckVersion : public LuHttpRequest {
    Q_OBJECT

public:
    explicit LuHttpCheckVersion(QObject* parent = nullptr);

signals:
    // Also carries the transport failure (false, -1, "网络异常") with a default record.
    void httpRequestFinished(bool ok, int code, const QString& message, const VersionData& version);

public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;
};
