#include "service/luhttpclient.h"

#include <QHttpMultiPart>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QUrl>
#include <QtDebug>

#include "core/lulogger.h"
#include "service/lulogmasker.h"
#include "service/lunetworkaccessmanager.h"

namespace {
const int kMaxRedirects = 10;

int effectivePort(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}
} // namespace

LuHttpClient::LuHttpClient(QObject* parent)
    : QObject(parent)
    , manager(new LuNetworkAccessManager(this))
{
}

LuHttpClient::~LuHttpClient()
{
    if (reply) {
        aborted = true;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        reply = nullptr;
    }
}

QNetworkReply* LuHttpClient::sendRequest(int operation, const QNetworkRequest& request, const QByteArray& body)
{
    this->operation = operation;
    if (reply) {
        reply->disconnect(this);
        reply->deleteLater();
        reply = nullptr;
    }
    requestBody = body;
    this->request = request;
    multiPartReply = false;
    QNetworkReply* newReply = manager->request(operation, request, body);
    watchReply(newReply);
    return newReply;
}

QNetworkReply* LuHttpClient::get(const QUrl& url)
{
    return sendRequest(2, QNetworkRequest(url), QByteArray());
}

QNetworkReply* LuHttpClient::postMultiPart(const QNetworkRequest& request, QHttpMultiPart* multiPart)
{
    if (reply) {
        reply->disconnect(this);
        reply->deleteLater();
        reply = nullptr;
    }
    multiPartReply = true;
    QNetworkReply* newReply = manager->post(request, multiPart);
    watchReply(newReply);
    return newReply;
}

void LuHttpClient::watchReply(QNetworkReply* newReply)
{
    reply = newReply;
    receivedData.clear();
    if (!reply)
        return;
    connect(reply, &QNetworkReply::finished, this, qOverload<>(&LuHttpClient::requestFinished));
    connect(reply, &QNetworkReply::readyRead, this, &LuHttpClient::readyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, &LuHttpClient::downloadProgressed);
}

void LuHttpClient::abort()
{
    if (reply) {
        reply->abort();
        aborted = true;
    }
}

QString LuHttpClient::url() const
{
    return request.url().toString();
}

bool LuHttpClient::isHttpUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool LuHttpClient::isRedirectAllowed(const QUrl& from, const QUrl& to)
{
    if (!from.isValid() || !to.isValid())
        return false;
    // Same origin only; this also rules out https to http.
    return from.scheme().compare(to.scheme(), Qt::CaseInsensitive) == 0
        && from.host().compare(to.host(), Qt::CaseInsensitive) == 0 && effectivePort(from) == effectivePort(to);
}

void LuHttpClient::readyRead()
{
    if (reply)
        receivedData += reply->readAll();
}

void LuHttpClient::downloadProgressed(qint64 bytesReceived, qint64 bytesTotal)
{
    if (bytesTotal != -1)
        emit downloadProgress(bytesReceived, bytesTotal);
}

void LuHttpClient::fail(const QString& text)
{
    receivedData.clear();
    redirectCount = 0;
    emit requestFinished(false, text, QByteArray());
}

void LuHttpClient::requestFinished()
{
    if (!reply || aborted)
        return;
    // Only the reply that is open now may report; a replaced one has been disconnected.
    if (sender() && sender() != reply)
        return;

    if (reply->error() != QNetworkReply::NoError) {
        const QNetworkReply::NetworkError error = reply->error();
        LuLogger::instance()->errorLog(LuLogMasker::mask(reply->url().toString())
            + QStringLiteral("http request finished with error : ") + QString::number(int(error)));
        qWarning() << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
        fail(reply->errorString());
        return;
    }
    receivedData += reply->readAll();

    // The raw header: Qt's parsed LocationHeader drops relative addresses.
    const QByteArray locationText = reply->rawHeader("Location").trimmed();
    const QUrl location = QUrl::fromEncoded(locationText);
    if (!locationText.isEmpty() && location.isValid() && redirectCount < kMaxRedirects) {
        const QUrl from = reply->url();
        const QUrl target = from.resolved(location);
        const bool resendsBody = multiPartReply || operation == 3 || operation == 4;
        if (resendsBody || !isRedirectAllowed(from, target)) {
            LuLogger::instance()->errorLog(LuLogMasker::mask(from.toString())
                + QStringLiteral(" redirect not followed: ") + LuLogMasker::mask(target.toString()));
            fail(QStringLiteral("Redirect not followed"));
            return;
        }
        ++redirectCount;
        QNetworkRequest next(request);
        next.setUrl(target);
        sendRequest(operation, next, requestBody);
        return;
    }

    redirectCount = 0;
    emit requestFinished(true, reply->header(QNetworkRequest::ContentTypeHeader).toString(), receivedData);
}
