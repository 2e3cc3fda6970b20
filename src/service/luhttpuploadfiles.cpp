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
#include "service/luhttpclient.h"

QString LuHttpUploadFiles::uploadSuffix(const QString& path)
{
    // The suffix goes into a header: letters and digits only, so a file name can neither end the
    // quoted name nor add parameters to it.
    QString suffix;
    for (const QChar c : QFileInfo(path).suffix()) {
        if (c.unicode() < 128 && c.isLetterOrNumber())
            suffix.append(c);
    }
    return suffix.left(8);
}

LuHttpUploadFiles::LuHttpUploadFiles(QObject* parent)
    : LuHttpRequest(parent)
{
    // An upload on a slow line takes as long as its bytes take: only a stall ends it.
    m_client->setTimeout(LuServerSettings::requestTimeoutMs(), LuHttpClient::Bound::Stall);
    forwardFailureTo<QStringList>(&LuHttpUploadFiles::sigUploadFinished);
}

void LuHttpUploadFiles::setFilePaths(const QStringList& paths)
{
    m_filePaths = paths;
}

void LuHttpUploadFiles::slotRequest()
{
    m_multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType, this);
    for (const QString& path : qAsConst(m_filePaths)) {
        auto* file = new QFile(path, m_multiPart);
        if (!file->open(QIODevice::ReadOnly)) {
            LuLogger::instance()->debugLog(QStringLiteral("file open failed!!!!") + path);
            // Sending fewer parts than paths would pass for a full upload: fail the call instead.
            delete m_multiPart;
            m_multiPart = nullptr;
            emit requestFinishedSignal(false, -1, QStringLiteral("网络异常"));
            finishRequest();
            return;
        }
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
            QStringLiteral("form-data;name=\"file\";filename=\"123.%1\"").arg(uploadSuffix(path)));
        part.setBodyDevice(file);
        m_multiPart->append(part);
    }

    QNetworkRequest request(QUrl(LuServerSettings::serverApi() + QStringLiteral("/file/upload")));
    request.setRawHeader("access-token", LuStudentSettings::accessToken().toUtf8());
    m_client->postMultiPart(request, m_multiPart);
    logRequest(request.url());
}

void LuHttpUploadFiles::replyFinished()
{
    // The caller may delete or move the files as soon as it hears the answer: close them now. The
    // multipart object itself goes from the event loop, once the reply no longer refers to it.
    if (!m_multiPart)
        return;
    const QList<QFile*> files = m_multiPart->findChildren<QFile*>();
    for (QFile* file : files)
        file->close();
    m_multiPart->deleteLater();
    m_multiPart = nullptr;
}

void LuHttpUploadFiles::messageParsing(const QByteArray& body)
{
    answerReply(body, &LuJsonCodec::jsonToUploadedUrlList, { QStringLiteral("LuHttpUploadFiles"), JsonError }, nullptr,
        &LuHttpUploadFiles::sigUploadFinished);
}
