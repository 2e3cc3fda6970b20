#pragma once

#include <QObject>
#include <QString>

#include "core/lusingleton.h"

class QNetworkAccessManager;
class HttpDownloadInterface;

// Accepts resumable download tasks on the network thread. Every task is independent: tasks run side
// by side and do not queue behind each other. instance() creates it on the first call (GUI thread);
// it moves itself to the network thread and starts it.
class HttpDownloadMgr : public QObject, public LuSingleton<HttpDownloadMgr> {
    Q_OBJECT

public:
    // Any thread: forwards to slot_addHttpDownTask by a queued call.
    void addHttpDownTask(
        const QString& url, const QString& saveDir, HttpDownloadInterface* downloadInterface = nullptr);

public slots:
    // Runs on the network thread. downloadInterface is not owned and may be null.
    void slot_addHttpDownTask(
        const QString& url, const QString& saveDir, HttpDownloadInterface* downloadInterface = nullptr);

private:
    friend class LuSingleton<HttpDownloadMgr>;

    HttpDownloadMgr();

    QNetworkAccessManager* m_manager = nullptr;
};
