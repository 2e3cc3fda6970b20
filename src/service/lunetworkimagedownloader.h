#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/lusingleton.h"

class LuHttpClient;

// Fetches pictures into the web cache folder on the picture thread
// (ThreadManager::imageDownloadThread), a few side by side (s_maxAtOnce), the rest queued in the order
// asked. Files are named "LuNetWorkImage<N>.<suffix>", N counting from 0 per run in the order the
// downloads succeed, and are the user's alone (mode 0600). Only http(s) URLs are fetched; the suffix
// is the URL path's picture suffix (png, jpg, jpeg, gif, bmp, webp) or none. A picture fails once
// nothing of it arrived for the request time-out (Classroom/requestTimeoutMs, read when it starts), so
// a picture that never arrives holds up neither the others in flight nor the ones behind them. A
// picture that fails (refused, stalled, over the bounds below, not saved) is answered with
// downLoadFailedSignal; one over the bounds or not saved also writes an error-log line.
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
    // Pictures fetched at the same time.
    static constexpr int s_maxAtOnce = 4;

signals:
    void downLoadFinishedSignal(QString url, QString path);
    // Other threads ask for a picture through this signal; it runs addImageDownLoadTask queued.
    void addImageDownLoadTaskSignal(QString url);
    void downLoadFailedSignal(QString url);

public slots:
    void addImageDownLoadTask(const QString& url);

private:
    friend class LuSingleton<LuNetWorkImageDownloader>;

    LuNetWorkImageDownloader();
    // Starts queued pictures while fewer than s_maxAtOnce are in flight.
    void startQueued();
    void finished(LuHttpClient* client, bool ok, const QString& text, const QByteArray& body);
    void fail(const QString& url, const QString& reason);

    // The clients that are idle, and the URL each busy one is fetching.
    QList<LuHttpClient*> m_idleClients;
    QHash<LuHttpClient*, QString> m_running;
    QStringList m_pendingUrls;
    // The picture most recently started; it is not asked for again while it stays so.
    QString m_currentUrl;
    int m_fileCount = 0;
};
