#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QFile;
class QNetworkAccessManager;
class HttpDownloadInterface;

// One resumable download: a HEAD probe, then a GET that appends to "<target>.tmp", with a Range
// request when part of the file is already there. "<target>.cfg" (group "cfg", keys "size" and
// "stamp") records which version of the remote file the ".tmp" belongs to. Lives on the network
// thread and deletes itself once it has ended. Offsets are 64-bit: files beyond 2 GiB work.
// The probe is bounded by LuServerSettings::requestTimeoutMs(), the transfer by the same time
// without progress.
class HttpDownLoad : public QObject {
    Q_OBJECT

public:
    // manager is not owned.
    explicit HttpDownLoad(QNetworkAccessManager* manager);
    ~HttpDownLoad() override;

    void setUrl(const QUrl& url);
    QUrl url() const;
    // Creates the folder when missing; keeps it with native separators and a trailing separator.
    void setSaveDir(const QString& path);
    // Not owned; null when nobody listens.
    void setInterface(HttpDownloadInterface* downloadInterface);

    void startDownload();
    // Ends the task at once without a report, as at shut-down: its probe or transfer is aborted and
    // the partial files stay for a later task. A task waiting for its probe ends as that wait
    // returns; any other goes with its next turn of the event loop.
    void stop();

    // The target's file name from a URL: the last segment of the decoded path without separators
    // and control characters; empty when nothing usable is left ("", "." or "..").
    static QString targetFileName(const QUrl& url);
    // Percent of the whole file when offset bytes were present before this reply; -1 when it
    // cannot be computed.
    static int progressPercent(qint64 received, qint64 total, qint64 offset);
    // Seconds since 1970 of a Last-Modified value; 4294967295 when missing or out of range.
    static qint64 stampFromDateTime(const QVariant& lastModified);

private slots:
    void slot_downloadReadyRead();
    void slot_downloadProgress(qint64 received, qint64 total);
    void slot_downloadFinished();
    void slot_downloadError(QNetworkReply::NetworkError code);

private:
    bool isCfgValid(qint64 size, qint64 stamp) const;
    void writeCfg(qint64 size, qint64 stamp) const;
    void requestFrom(qint64 offset);
    // Accepts the status of the running reply once. A resumed request must be answered 206 with a
    // Content-Range that starts at the offset; a full answer (200) restarts the ".tmp" in place,
    // any other partial answer restarts the request from zero. False when the reply was replaced.
    bool acceptResponse();
    void restartFromZero();
    void report(bool ok, const QString& text);
    void releaseReply();
    void closeTempFile();
    bool claimTarget();
    void releaseTarget();
    // The end of a task that reports nothing more.
    void endQuietly();

    // Guarded: the manager, and the replies that are its children, may go first at shut-down.
    QPointer<QNetworkReply> m_reply;
    QPointer<QNetworkReply> m_probe;
    QPointer<QNetworkAccessManager> m_manager;
    QUrl m_downloadUrl;
    QString m_saveDir;
    QString m_tempPath;
    QString m_cfgPath;
    QString m_targetPath;
    QPointer<HttpDownloadInterface> m_downloadInterface;
    QFile* m_tempFile = nullptr;
    qint64 m_startOffset = 0;
    qint64 m_remoteSize = 0;
    bool m_responseChecked = false;
    bool m_discardBody = false;
    bool m_ended = false;
    bool m_targetClaimed = false;
};
