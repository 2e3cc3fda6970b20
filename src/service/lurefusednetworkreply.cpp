#include "service/lurefusednetworkreply.h"

#include <QTimer>

LuRefusedNetworkReply::LuRefusedNetworkReply(
    QNetworkAccessManager::Operation operation, const QNetworkRequest& request, QObject* parent)
    : QNetworkReply(parent)
{
    setOperation(operation);
    setRequest(request);
    setUrl(request.url());
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QTimer::singleShot(0, this, &LuRefusedNetworkReply::fail);
}

void LuRefusedNetworkReply::abort()
{
    // Nothing was sent; finishing early keeps the "finished exactly once" contract of a reply.
    fail();
}

qint64 LuRefusedNetworkReply::readData(char*, qint64)
{
    return -1;
}

void LuRefusedNetworkReply::fail()
{
    if (isFinished())
        return;
    setError(QNetworkReply::ProtocolUnknownError,
        QStringLiteral("Refused: the endpoint is neither https nor a loopback host"));
    setFinished(true);
    emit errorOccurred(QNetworkReply::ProtocolUnknownError);
    emit finished();
}
