#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class LuHttpClient;

// Fetches pictures into the web cache folder, one at a time, on the picture thread
// (ThreadManager::imageDownloadThread). Files are named "LuNetWorkImage<N>.<suffix>", N counting
// from 0 per run in the order the downloads succeed. Only http(s) URLs are fetched; the suffix is
// the URL path's picture suffix (png, jpg, jpeg, gif, bmp, webp) or none. Failures are silent.
class LuNetWorkImageDownloader : public QObject {
    Q_OBJECT

public:
    static LuNetWorkImageDownloader* instance();

    // The lower-case picture suffix of the URL's path (never its query), or "" when the path has
    // none of the known picture suffixes.
    static QString pictureSuffix(const QString& url);

signals:
    void downLoadFinishedSignal(QString url, QString path);
    // Other threads ask for a picture through this signal; it runs addImageDownLoadTask queued.
    void addImageDownLoadTaskSignal(QString url);

public slots:
    void downLoadFinished(bool ok, const QString& text, const QByteArray& body);
    void addImageDownLoadTask(const QString& url);

private:
    LuNetWorkImageDownloader();
    void startNext();

    LuHttpClient* client = nullptr;
    QStringList pendingUrls;
    QString currentUrl;
    bool busy = false;
    int fileCount = 0;
};
