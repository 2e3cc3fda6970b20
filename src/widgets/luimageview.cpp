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
    if (url == m_currentNetUrl) {
        return;
    }
    m_currentNetUrl = url;
    m_currentImagePath.clear();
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
    m_defaultImagePath = path;
    m_defaultImageSize = QSize(width, height);
    if (path.isEmpty() || !m_currentImagePath.isEmpty()) {
        return;
    }
    showDefaultImage();
}

QString LuImageView::imagePath() const
{
    return m_currentImagePath;
}

QString LuImageView::netUrl() const
{
    return m_currentNetUrl;
}

bool LuImageView::setImagePath(const QString& path)
{
    if (path == m_currentImagePath) {
        return true;
    }
    // The new path is kept even when it does not load: the label keeps what it showed until the next
    // resize, which falls back to the default picture.
    m_currentImagePath = path;
    QPixmap pixmap;
    if (!pixmap.load(path)) {
        return false;
    }
    setPixmap(pixmap.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return true;
}

void LuImageView::netWorkPictureDownLoadFinished(const QString& url, const QString& localPath)
{
    if (m_currentNetUrl.isEmpty() || m_currentNetUrl != url) {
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
    if (!m_currentImagePath.isEmpty()) {
        QPixmap pixmap;
        if (pixmap.load(m_currentImagePath)) {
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
    if (m_defaultImagePath.isEmpty()) {
        return false;
    }
    QPixmap pixmap;
    if (!pixmap.load(m_defaultImagePath)) {
        return false;
    }
    setPixmap(pixmap.scaled(m_defaultImageSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return true;
}
