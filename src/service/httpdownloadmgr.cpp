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
    auto* task = new HttpDownLoad(m_manager);
    task->setUrl(QUrl::fromEncoded(url.toLocal8Bit(), QUrl::TolerantMode));
    task->setSaveDir(saveDir);
    task->setInterface(downloadInterface);
    task->startDownload();
}
