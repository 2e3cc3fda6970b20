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

void LuNetWorkPictureManager::netWorkPictureDownLoadFinishedSlot(const QString& url, const QString& path)
{
    m_pictures[url] = path;
    emit netWorkPictureDownLoadFinishedSignal(url, path);
}
