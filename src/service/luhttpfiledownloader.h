#pragma once

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QUrl>

class QFile;
class QTimer;

// Downloads URLs into files that the caller names, one at a time, through the shared
// LuNetworkAccessManager. Lives on the GUI thread; each user owns one instance. A run ends with
// exactly one downloadFinished(bool). Only http(s) URLs are fetched. A file receives only the body of
// a successful (2xx) answer: an error page or a redirect is never written into it. Same-origin
// redirects are followed, at most 10 per file; any other redirect fails the file. A file fails when it
// receives nothing for its time-out, or, whatever the time-out, for the request time-out
// (Classroom/requestTimeoutMs); the clock starts again with every piece received, so a slow file
// takes as long as it needs while its bytes keep coming.
class LuHttpFileDownloader : public QObject {
    Q_OBJECT

public:
    explicit LuHttpFileDownloader(QObject* parent = nullptr);

    // Queues one file and starts a run. An empty or non-http URL, or a null file, answers
    // downloadFinished(false) at once when idle. While a run is busy every call is dropped with a
    // debug line and emits nothing, so it never ends the busy run. timeoutSeconds: the longest a
    // file may receive nothing; -1 for none.
    void download(const QUrl& url, QFile* file, int timeoutSeconds);
    // The list form keeps the current time-out. Lists of unequal length are refused with
    // downloadFinished(false) when idle.
    void download(const QList<QUrl>& urls, const QList<QFile*>& files);
    void setTimeout(int seconds);
    // Largest body written into a file; a longer body fails that file and is not read further.
    // 0 (the default) sets no bound.
    void setMaxFileSize(qint64 bytes);
    // Aborts the open reply; its file fails and the run goes on.
    void abort();
    // Whether the last run lost a file to the local disk: a file that could not be opened, written or
    // flushed (a full or read-only disk), as against a download that failed.
    bool writeFailed() const { return m_writeFailed; }

signals:
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void downloadFinished(bool success);
    void fileDownloadFinished(QFile* file);
    void abortReply();

public slots:
    void error(QNetworkReply::NetworkError code);
    void finished();
    void readyRead();

private:
    void startRun(const QList<QUrl>& newUrls, const QList<QFile*>& newFiles);
    void next();
    void sendGet(const QUrl& url);
    bool followRedirect();
    bool bodyIsWanted() const;
    void failWrite();
    void stopTimers();

    QList<QUrl> m_urls;
    QList<QFile*> m_files;
    QNetworkReply* m_reply = nullptr;
    QFile* m_currentFile = nullptr;
    bool m_success = false;
    bool m_busy = false;
    int m_timeoutSeconds = -1;
    QTimer* m_timeoutTimer = nullptr;
    QTimer* m_stallTimer = nullptr;
    int m_redirectCount = 0;
    qint64 m_maxFileSize = 0;
    bool m_writeFailed = false;
};
