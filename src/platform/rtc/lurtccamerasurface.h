#pragma once

#include <QAbstractVideoSurface>
#include <QImage>

// Receives a camera's frames and hands each one on as a picture. GUI thread.
class LuRtcCameraSurface : public QAbstractVideoSurface {
    Q_OBJECT

public:
    using QAbstractVideoSurface::QAbstractVideoSurface;

    QList<QVideoFrame::PixelFormat> supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override;
    bool present(const QVideoFrame& frame) override;

signals:
    void picture(const QImage& picture);
};
