#include "service/luhttpuploadfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkRequest>
#include <QUrl>

#include "core/lulogger.h"
#include "core/luserversettings.h"
#include "core/lustudentsettings.h"
#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"
#include "service/luhttpclient.h"

LuHttpUploadFiles::LuHttpUploadFiles(QObject* parent)
    : LuHttpRequest(parent)
{
    connect(this, &LuHttpRequest::requestFinishedSignal, this, [this](bool ok, int code, const QString& message) {
        emit sigUploadFinished(ok, code, message, QStringList());
    });
}

void LuHttpUploadFiles::setFilePaths(const QStringList& paths)
{
    filePaths = paths;
}

void LuHttpUploadFiles::slotRequest()
{
    multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType, this);
    for (const QString& path : qAsConst(filePaths)) {
        auto* file = new QFile(path, multiPart);
        if (!file->open(QIODevice::ReadOnly)) {
            LuLogger::instance()->debugLog(QStringLiteral("file open failed!!!!") + path);
            // Sending fewer parts than paths would pass for a full upload: fail the call instead.
            delete multiPart;
            multiPart = nullptr;
            emit requestFinishedSignal(false, -1, QStringLiteral("网络异常"));
            finishRequest();
            return;
        }
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
            QStringLiteral("form-data;name=\"file\";filename=\"123.%1\"").arg(QFileInfo(path).suffix()));
        part.setBodyDevice(file);
        multiPart->append(part);
    }

    QNetworkRequest request(QUrl(LuServerSettings::serverApi() + QStringLiteral("/file/upload")));
    request.setRawHeader("access-token", LuStudentSettings::accessToken().toUtf8());
    client->postMultiPart(request, multiPart);
    logRequest(request.url());
}

void LuHttpUploadFiles::replyFinished()
{
    // The caller may delete or move the files as soon as it hears the answer: close them now. The
    // multipart object itself goes from the event loop, once the reply no longer refers to it.
    if (!multiPart)
        return;
    const QList<QFile*> files = multiPart->findChildren<QFile*>();
    for (QFile* file : files)
        file->close();
    multiPart->deleteLater();
    multiPart = nullptr;
}

void LuHttpUploadFiles::messageParsing(const QByteArray& body)
{
    LuReplyStatus status;
    QStringList urls;
    const bool ok = LuJsonCodec::jsonToUploadedUrlList(body, &urls, &status);
    logOutcome(QStringLiteral("LuHttpUploadFiles"), ok ? QStringLiteral("正常返回") : QStringLiteral("json解析异常"));
    emit sigUploadFinished(ok, status.errorCode, status.errorMessage, urls);
    finishRequest();
}
