/*
 * Keeps a download's task number and cancel flag on the network thread; cancel() just sets the
 * atomic flag, which has no effect until someone reads it through isCancelled().
 */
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
    m_id = taskId;
}

int HttpDownloadInterface::taskId() const
{
    return m_id;
}

void HttpDownloadInterface::cancel()
{
    m_cancelled = true;
}

bool HttpDownloadInterface::isCancelled() const
{
    return m_cancelled;
}
