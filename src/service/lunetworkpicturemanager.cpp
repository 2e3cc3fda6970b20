#include "service/lunetworkpicturemanager.h"

#include "service/lunetworkimagedownloader.h"

LuNetWorkPictureManager::LuNetWorkPictureManager()
{
    connect(LuNetWorkImageDownloader::instance(), &LuNetWorkImageDownloader::downLoadFinishedSignal, this,
        &LuNetWorkPictureManager::netWorkPictureDownLoadFinishedSlot, Qt::QueuedConnection);
}

LuNetWorkPictureManager* LuNetWorkPictureManager::instance()
{
    static LuNetWorkPictureManager manager;
    return &manager;
}

QString LuNetWorkPictureManager::netWorkPicturePath(const QString& url)
{
    const auto found = pictures.constFind(url);
    if (found != pictures.constEnd())
        return found.value();
    emit LuNetWorkImageDownloader::instance()->addImageDownLoadTaskSignal(url);
    return QString();
}

void LuNetWorkPictureManager::netWorkPictureDownLoadFinishedSlot(const QString& url, const QString& path)
{
    pictures[url] = path;
    emit netWorkPictureDownLoadFinishedSignal(url, path);
}
