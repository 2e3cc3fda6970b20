#pragma once

#include <QStringList>

#include "service/luhttprequest.h"

class QHttpMultiPart;

// Uploads local files as one multipart POST, one form-data part "file" per path, and answers with
// the addresses of the stored files. Every file is closed before the answer, so the caller may
// delete or move it then. When a file cannot be opened nothing is sent and the call fails.
// The call runs as long as the upload moves: it fails (-1, "网络异常") once nothing was sent or
// received for the request time-out.
class LuHttpUploadFiles : public LuHttpRequest {
    Q_OBJECT

public:
    explicit LuHttpUploadFiles(QObject* parent = nullptr);

    void setFilePaths(const QStringList& paths);
    // The file's suffix as the upload names it: ASCII letters and digits only, at most 8.
    static QString uploadSuffix(const QString& path);

signals:
    // Also carries the transport failure (false, -1, "网络异常") with an empty list.
    void sigUploadFinished(bool ok, int code, const QString& message, const QStringList& urls);

public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;
    void replyFinished() override;

private:
    QStringList m_filePaths;
    QHttpMultiPart* m_multiPart = nullptr;
};
