/*
 * Offers the camera three RGB formats in main memory and turns each mapped frame of a known format
 * into an independent QImage for the picture signal.
 */
#include "platform/rtc/lurtccamerasurface.h"

QList<QVideoFrame::PixelFormat> LuRtcCameraSurface::supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const
{
    if (type != QAbstractVideoBuffer::NoHandle)
        return {};
    return { QVideoFrame::Format_RGB32, QVideoFrame::Format_ARGB32, QVideoFrame::Format_RGB24 };
}

bool LuRtcCameraSurface::present(const QVideoFrame& frame)
{
    QVideoFrame copy(frame);
    if (!copy.map(QAbstractVideoBuffer::ReadOnly))
        return false;
    const QImage::Format format = QVideoFrame::imageFormatFromPixelFormat(copy.pixelFormat());
    // QImage only wraps the mapped bytes, so copy() must run before unmap().
    if (format != QImage::Format_Invalid)
        emit picture(QImage(copy.bits(), copy.width(), copy.height(), copy.bytesPerLine(), format).copy());
    copy.unmap();
    return true;
}
