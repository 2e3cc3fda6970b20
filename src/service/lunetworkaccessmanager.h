#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>

#include "core/lusingleton.h"
#include "service/luhttpoperation.h"

class QNetworkReply;
class QNetworkRequest;

// The access manager of every sender in the program. Sends by operation (LuHttpOperation: HEAD,
// GET, PUT, POST, DELETE). Every reply it creates allows HTTP pipelining and leaves
// redirects to its caller. A URL that may not carry secrets (neither https nor a loopback host) is
// never contacted: its reply fails at once with QNetworkReply::ProtocolUnknownError. Every HTTP
// client has a manager of its own; instance() is the process-wide one of the file downloader (GUI
// thread only).
class LuNetworkAccessManager : public QNetworkAccessManager, public LuSingleton<LuNetworkAccessManager> {
    Q_OBJECT

public:
    explicit LuNetworkAccessManager(QObject* parent = nullptr);
    ~LuNetworkAccessManager() override;

    // The body goes with PUT and POST only. Null for a value outside the enumeration.
    virtual QNetworkReply* request(LuHttpOperation operation, const QNetworkRequest& request, const QByteArray& body);

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;
};
