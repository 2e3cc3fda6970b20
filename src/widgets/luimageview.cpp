#include "widgets/luimageview.h"

#include <QDebug>
#include <QPixmap>

#include "service/lunetworkpicturemanager.h"

LuImageView::LuImageView(QWidget* parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    connect(LuNetWorkPictureManager::instance(), &LuNetWorkPictureManager::netWorkPictureDownLoadFinishedSignal, this,
        &LuImageView::netWorkPictureDownLoadFinished);
}

void LuImageView::setNetUrl(const QString& url)
{
    if (url == currentNetUrl) {
        return;
    }
    currentNetUrl = url;
    currentImagePath.clear();
    if (!url.isEmpty()) {
        const QString path = cachedPicturePath(url);
        if (!path.isEmpty()) {
            setImagePath(path);
            return;
        }
    }
    showDefaultImage();
}

void LuImageView::setDefaultImage(const QString& path, int width, int height)
{
    defaultImagePath = path;
    defaultImageSize = QSize(width, height);
    if (path.isEmpty() || !currentImagePath.isEmpty()) {
        return;
    }
    showDefaultImage();
}

QString LuImageView::imagePath() const
{
    return currentImagePath;
}

QString LuImageView::netUrl() const
{
    return currentNetUrl;
}

bool LuImageView::setImagePath(const QString& path)
{
    if (path == currentImagePath) {
        return true;
    }
    QPixmap pixmap;
    if (!pixmap.load(path)) {
        // The label keeps its picture, so the path of that picture stays the current one.
        return false;
    }
    currentImagePath = path;
    setPixmap(pixmap.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return true;
}

void LuImageView::netWorkPictureDownLoadFinished(const QString& url, const QString& localPath)
{
    if (currentNetUrl.isEmpty() || currentNetUrl != url) {
        return;
    }
    qDebug() << "LuImageView::netWorkPictureDownLoadFinished:"
             << "netUrl:" << url << " filePath:" << localPath;
    setImagePath(localPath);
    emit netPictureDownLoadFinished(url, localPath);
}

void LuImageView::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
}

void LuImageView::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    if (!currentImagePath.isEmpty()) {
        QPixmap pixmap;
        if (pixmap.load(currentImagePath)) {
            setPixmap(pixmap.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            return;
        }
    }
    showDefaultImage();
}

QString LuImageView::cachedPicturePath(const QString& url) const
{
    return LuNetWorkPictureManager::instance()->netWorkPicturePath(url);
}

bool LuImageView::showDefaultImage()
{
    if (defaultImagePath.isEmpty()) {
        return false;
    }
    QPixmap pixmap;
    if (!pixmap.load(defaultImagePath)) {
        return false;
    }
    setPixmap(pixmap.scaled(defaultImageSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return true;
}
