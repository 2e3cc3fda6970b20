#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>

// A reply for a request that was never sent: it finishes (from the event loop, like a real reply)
// with QNetworkReply::ProtocolUnknownError and no data.
class LuRefusedNetworkReply : public QNetworkReply {
    Q_OBJECT

public:
    LuRefusedNetworkReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request, QObject* parent);

    void abort() override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    void fail();
};
