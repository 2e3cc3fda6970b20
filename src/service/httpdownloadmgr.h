#pragma once

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class HttpDownloadInterface;

// Accepts resumable download tasks on the network thread. Every task is independent: tasks run side
// by side and do not queue behind each other.
class HttpDownloadMgr : public QObject {
    Q_OBJECT

public:
    // Created on the first call (GUI thread); moves itself to the network thread and starts it.
    static HttpDownloadMgr* instance();

    // Any thread: forwards to slot_addHttpDownTask by a queued call.
    void addHttpDownTask(
        const QString& url, const QString& saveDir, HttpDownloadInterface* downloadInterface = nullptr);

public slots:
    // Runs on the network thread. downloadInterface is not owned and may be null.
    void slot_addHttpDownTask(
        const QString& url, const QString& saveDir, HttpDownloadInterface* downloadInterface = nullptr);

private:
    HttpDownloadMgr();

    QNetworkAccessManager* manager = nullptr;
};
