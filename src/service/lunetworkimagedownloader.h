#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

#include "core/lusingleton.h"

class QTimer;
class LuHttpClient;

// Fetches pictures into the web cache folder, one at a time, on the picture thread
// (ThreadManager::imageDownloadThread). Files are named "LuNetWorkImage<N>.<suffix>", N counting
// from 0 per run in the order the downloads succeed, and are the user's alone (mode 0600). Only
// http(s) URLs are fetched; the suffix is the URL path's picture suffix (png, jpg, jpeg, gif, bmp,
// webp) or none. Each download has a time limit, so that a picture that never arrives does not hold
// up the ones behind it. A picture that fails (refused, not answered in time, over the bounds below,
// not saved) is answered with downLoadFailedSignal; one over the bounds or not saved also writes an
// error-log line.
// instance() creates it on the GUI thread; the start-up moves it to the picture thread.
class LuNetWorkImageDownloader : public QObject, public LuSingleton<LuNetWorkImageDownloader> {
    Q_OBJECT

public:
    // The lower-case picture suffix of the URL's path (never its query), or "" when the path has
    // none of the known picture suffixes.
    static QString pictureSuffix(const QString& url);
    // False for a picture whose header announces more pixels than may be decoded.
    static bool isDecodable(const QByteArray& body);

    // Bounds of a picture: a larger body, or a picture of more pixels, is refused with an error-log
    // line and not saved.
    static constexpr qint64 s_maxPictureBytes = 20 * 1024 * 1024;
    static constexpr int s_maxPictureSide = 10000;
    static constexpr qint64 s_maxPicturePixels = 40 * 1000 * 1000;
    // Time limit of one picture, from its request to the end of its body.
    static constexpr int s_defaultTimeoutMs = 30000;
    // Takes effect from the next picture; callable from any thread.
    void setTimeout(int ms);

signals:
    void downLoadFinishedSignal(QString url, QString path);
    // Other threads ask for a picture through this signal; it runs addImageDownLoadTask queued.
    void addImageDownLoadTaskSignal(QString url);
    void downLoadFailedSignal(QString url);

public slots:
    void downLoadFinished(bool ok, const QString& text, const QByteArray& body);
    void addImageDownLoadTask(const QString& url);

private:
    friend class LuSingleton<LuNetWorkImageDownloader>;

    LuNetWorkImageDownloader();
    void makeClient();
    void startNext();
    void timedOut();
    // Ends the current picture as failed and goes on with the queue.
    void fail(const QString& reason);

    LuHttpClient* m_client = nullptr;
    QTimer* m_timer = nullptr;
    std::atomic<int> m_timeoutMs { s_defaultTimeoutMs };
    QStringList m_pendingUrls;
    QString m_currentUrl;
    bool m_busy = false;
    int m_fileCount = 0;
};
