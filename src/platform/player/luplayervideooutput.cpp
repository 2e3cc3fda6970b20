#include "platform/player/luplayervideooutput.h"

#include <functional>

#include <QEvent>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSurfaceFormat>

namespace {
// Hands every presented frame, as a picture, to a callback on the GUI thread.
class FrameSurface : public QAbstractVideoSurface {
public:
    using Sink = std::function<void(const QImage&)>;

    FrameSurface(QObject* parent, Sink sink)
        : QAbstractVideoSurface(parent)
        , m_sink(std::move(sink))
    {
    }

    QList<QVideoFrame::PixelFormat> supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override
    {
        if (type != QAbstractVideoBuffer::NoHandle)
            return {};
        return { QVideoFrame::Format_RGB32, QVideoFrame::Format_ARGB32, QVideoFrame::Format_BGR32 };
    }

    bool present(const QVideoFrame& frame) override
    {
        QVideoFrame copy(frame);
        if (!copy.map(QAbstractVideoBuffer::ReadOnly))
            return false;
        QImage::Format format = QVideoFrame::imageFormatFromPixelFormat(copy.pixelFormat());
        if (copy.pixelFormat() == QVideoFrame::Format_BGR32)
            format = QImage::Format_RGB32;
        QImage image;
        if (format != QImage::Format_Invalid)
            image = QImage(copy.bits(), copy.width(), copy.height(), copy.bytesPerLine(), format).copy();
        if (copy.pixelFormat() == QVideoFrame::Format_BGR32)
            image = image.rgbSwapped();
        copy.unmap();
        if (image.isNull())
            return false;
        m_sink(image);
        return true;
    }

private:
    Sink m_sink;
};
} // namespace

LuPlayerVideoOutput::LuPlayerVideoOutput(QWidget* window)
    : QWidget(window->parentWidget() ? window->parentWidget() : window)
    , m_window(window)
{
    setObjectName(QStringLiteral("LuPlayerVideoOutput"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A window of its own, stacked over the given one: a native window below would hide a plain widget.
    setAttribute(Qt::WA_NativeWindow);
    m_surface = new FrameSurface(this, [this](const QImage& frame) { showFrame(frame); });
    window->installEventFilter(this);
    if (parentWidget() != window) {
        stackUnder(window);
        window->stackUnder(this);
    }
    followWindow();
}

LuPlayerVideoOutput::~LuPlayerVideoOutput()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

bool LuPlayerVideoOutput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            followWindow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LuPlayerVideoOutput::followWindow()
{
    if (!m_window)
        return;
    if (parentWidget() == m_window)
        setGeometry(m_window->rect());
    else
        setGeometry(m_window->geometry());
    setVisible(!m_window->isHidden());
}

void LuPlayerVideoOutput::showFrame(const QImage& frame)
{
    m_frame = frame;
    ++m_frameCount;
    update();
}

void LuPlayerVideoOutput::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_frame.isNull())
        return;
    const QSize fitted = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_frame);
}
