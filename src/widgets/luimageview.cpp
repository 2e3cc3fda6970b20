#include "widgets/luimageview.h"

#include <QDebug>

#include "service/lunetworkpicturemanager.h"
#include "widgets/lupixmaplibrary.h"

LuImageView::LuImageView(QWidget* parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

LuImageView::~LuImageView()
{
    unwatch(m_currentNetUrl);
}

void LuImageView::setNetUrl(const QString& url)
{
    if (url == m_currentNetUrl) {
        return;
    }
    unwatch(m_currentNetUrl);
    m_currentNetUrl = url;
    m_currentImagePath.clear();
    if (!url.isEmpty()) {
        // Watched also when the cache has it: a later download of the same URL is shown as well.
        watch(url);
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

void LuImageView::setCropToFill(bool crop)
{
    m_cropToFill = crop;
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
    if (!scaledPicture(path, size(), m_cropToFill, &pixmap)) {
        return false;
    }
    setPixmap(pixmap);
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
        if (scaledPicture(m_currentImagePath, size(), m_cropToFill, &pixmap)) {
            setPixmap(pixmap);
            return;
        }
    }
    showDefaultImage();
}

QString LuImageView::cachedPicturePath(const QString& url) const
{
    return LuNetWorkPictureManager::instance()->netWorkPicturePath(url);
}

void LuImageView::watch(const QString& url)
{
    LuNetWorkPictureManager::instance()->watchPicture(url, this);
}

void LuImageView::unwatch(const QString& url)
{
    // At the end of the program the cache may already be gone, with every watch it held.
    if (!url.isEmpty() && LuNetWorkPictureManager::hasInstance())
        LuNetWorkPictureManager::instance()->unwatchPicture(url, this);
}

bool LuImageView::showDefaultImage()
{
    if (m_defaultImagePath.isEmpty()) {
        return false;
    }
    QPixmap pixmap;
    if (!scaledPicture(m_defaultImagePath, m_defaultImageSize, m_cropToFill, &pixmap)) {
        return false;
    }
    setPixmap(pixmap);
    return true;
}

bool LuImageView::scaledPicture(const QString& path, const QSize& size, bool crop, QPixmap* scaled)
{
    // A picture built into the program never changes, so one scaled copy serves every view that shows
    // it at this size (a page of tiles with one default cover scales it once). Files are read again.
    if (size.isEmpty()) {
        // Nothing to show at no size, though the picture loads.
        *scaled = QPixmap();
        return !LuPixmapLibrary::pixmap(path).isNull();
    }
    *scaled = LuPixmapLibrary::scaled(path, size, crop ? LuPixmapLibrary::Fit::Crop : LuPixmapLibrary::Fit::Stretch);
    return !scaled->isNull();
}
