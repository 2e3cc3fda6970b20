#include "service/httpdownloadinterface.h"

#include <QThread>

#include "core/threadmanager.h"

HttpDownloadInterface::HttpDownloadInterface(QObject* parent)
    : QObject(parent)
{
    QThread* thread = ThreadManager::httpThread();
    moveToThread(thread);
    ThreadManager::ensureStarted(thread);
}

void HttpDownloadInterface::setTaskId(int taskId)
{
    id = taskId;
}

int HttpDownloadInterface::taskId() const
{
    return id;
}

void HttpDownloadInterface::cancel()
{
    cancelled = true;
}

bool HttpDownloadInterface::isCancelled() const
{
    return cancelled;
}
