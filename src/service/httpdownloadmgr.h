#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/lusingleton.h"

class QNetworkAccessManager;
class HttpDownLoad;
class HttpDownloadInterface;

// Accepts resumable download tasks on the network thread. Every task is independent: tasks run side
// by side and do not queue behind each other. instance() creates it on the first call (GUI thread);
// it moves itself to the network thread and starts it. Destroying it ends every task that is still
// running, without a report; the partial files stay for a later task.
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
    ~HttpDownloadMgr() override;

    QNetworkAccessManager* m_manager = nullptr;
    // Tasks that have not ended yet (a task deletes itself at its end).
    QList<QPointer<HttpDownLoad>> m_tasks;
};
