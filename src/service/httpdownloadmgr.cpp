#include "service/httpdownloadmgr.h"

#include <QMetaType>
#include <QNetworkAccessManager>
#include <QThread>
#include <QUrl>

#include "core/threadmanager.h"
#include "service/httpdownload.h"
#include "service/httpdownloadinterface.h"

HttpDownloadMgr::HttpDownloadMgr()
    : m_manager(new QNetworkAccessManager(this))
{
    QThread* thread = ThreadManager::httpThread();
    moveToThread(thread);
    ThreadManager::ensureStarted(thread);
    qRegisterMetaType<HttpDownloadInterface*>("HttpDownloadInterface*");
}

HttpDownloadMgr::~HttpDownloadMgr()
{
    // The tasks send through the manager's network access manager, which goes with this object:
    // each ends first, also one that waits for its probe further down this thread's stack.
    for (const QPointer<HttpDownLoad>& task : qAsConst(m_tasks)) {
        if (task)
            task->stop();
    }
}

void HttpDownloadMgr::addHttpDownTask(
    const QString& url, const QString& saveDir, HttpDownloadInterface* downloadInterface)
{
    QMetaObject::invokeMethod(
        this, [this, url, saveDir, downloadInterface] { slot_addHttpDownTask(url, saveDir, downloadInterface); },
        Qt::QueuedConnection);
}

void HttpDownloadMgr::slot_addHttpDownTask(
    const QString& url, const QString& saveDir, HttpDownloadInterface* downloadInterface)
{
    m_tasks.removeAll(nullptr);
    auto* task = new HttpDownLoad(m_manager);
    m_tasks.append(task);
    task->setUrl(QUrl::fromEncoded(url.toLocal8Bit(), QUrl::TolerantMode));
    task->setSaveDir(saveDir);
    task->setInterface(downloadInterface);
    task->startDownload();
}
