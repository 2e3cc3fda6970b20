#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>

class QNetworkReply;
class QNetworkRequest;

// The access manager of every sender in the program. Sends by operation code:
// 1 HEAD, 2 GET, 3 PUT, 4 POST, 5 DELETE. Every reply it creates allows HTTP pipelining and leaves
// redirects to its caller. A URL that may not carry secrets (neither https nor a loopback host) is
// never contacted: its reply fails at once with QNetworkReply::ProtocolUnknownError.
class LuNetworkAccessManager : public QNetworkAccessManager {
    Q_OBJECT

public:
    explicit LuNetworkAccessManager(QObject* parent = nullptr);
    ~LuNetworkAccessManager() override;

    // The process-wide instance of the file downloader; GUI thread only.
    static LuNetworkAccessManager* instance();
    static void destroyInstance();

    // Null for an unknown operation code.
    virtual QNetworkReply* request(int operation, const QNetworkRequest& request, const QByteArray& body);

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;
};
