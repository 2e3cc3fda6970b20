#include "service/lunetworkpicturemanager.h"

#include "service/lunetworkimagedownloader.h"

LuNetWorkPictureManager::LuNetWorkPictureManager()
{
    connect(LuNetWorkImageDownloader::instance(), &LuNetWorkImageDownloader::downLoadFinishedSignal, this,
        &LuNetWorkPictureManager::netWorkPictureDownLoadFinishedSlot, Qt::QueuedConnection);
}

QString LuNetWorkPictureManager::netWorkPicturePath(const QString& url)
{
    const auto found = m_pictures.constFind(url);
    if (found != m_pictures.constEnd())
        return found.value();
    emit LuNetWorkImageDownloader::instance()->addImageDownLoadTaskSignal(url);
    return QString();
}

void LuNetWorkPictureManager::unwatchPicture(const QString& url, QObject* receiver)
{
    const auto found = m_watchers.find(url);
    if (found == m_watchers.end())
        return;
    QVector<Watcher>& watchers = found.value();
    for (int i = 0; i < watchers.size(); ++i) {
        if (watchers.at(i).receiver == receiver) {
            watchers.remove(i);
            break;
        }
    }
    if (watchers.isEmpty())
        m_watchers.erase(found);
}

bool LuNetWorkPictureManager::isWatching(const QString& url, const QObject* receiver) const
{
    const auto found = m_watchers.constFind(url);
    if (found == m_watchers.constEnd())
        return false;
    for (const Watcher& watcher : found.value()) {
        if (watcher.receiver == receiver)
            return true;
    }
    return false;
}

void LuNetWorkPictureManager::netWorkPictureDownLoadFinishedSlot(const QString& url, const QString& path)
{
    m_pictures[url] = path;
    // A receiver may watch another URL, or go, while it takes its picture: each one is served from a
    // copy of the list and only while it still watches this URL.
    const QVector<Watcher> watchers = m_watchers.value(url);
    for (const Watcher& watcher : watchers) {
        if (isWatching(url, watcher.receiver))
            watcher.deliver(watcher.receiver, url, path);
    }
    emit netWorkPictureDownLoadFinishedSignal(url, path);
}
