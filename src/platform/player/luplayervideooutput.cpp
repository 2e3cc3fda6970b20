#include "platform/player/luplayervideooutput.h"

#include <functional>

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSurfaceFormat>
#include <QWindow>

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
    // Moves without a button must reach the widget too, to be handed on (see event()).
    setMouseTracking(true);
    // A window of its own, stacked over the given one: a native window below would hide a plain widget.
    setAttribute(Qt::WA_NativeWindow);
    m_surface = new FrameSurface(this, [this](const QImage& frame) { showFrame(frame); });
    window->installEventFilter(this);
    if (parentWidget() != window) {
        stackUnder(window);
        window->stackUnder(this);
        restackNativeSiblings();
    }
    followWindow();
}

LuPlayerVideoOutput::~LuPlayerVideoOutput()
{
    if (m_window)
        m_window->removeEventFilter(this);
    for (const QPointer<QWidget>& sibling : qAsConst(m_above)) {
        if (sibling)
            sibling->removeEventFilter(this);
    }
}

bool LuPlayerVideoOutput::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched != m_window) {
        for (const QPointer<QWidget>& sibling : qAsConst(m_above)) {
            if (sibling == watched) {
                QMetaObject::invokeMethod(
                    this,
                    [this, sibling] {
                        if (sibling && sibling->isVisible())
                            raiseNative(sibling);
                    },
                    Qt::QueuedConnection);
            }
        }
    }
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

void LuPlayerVideoOutput::restackNativeSiblings()
{
    // The X server puts a new native window above all its siblings, whatever their order among the
    // parent's children says, and Qt does not restack native windows when that order changes. So the
    // native siblings that belong above this picture (the controls over the video) are raised again:
    // those shown now at once, lowest first, and the others when they are shown, once their window
    // has taken its place (raising a window that was never shown upsets its geometry).
    const QObjectList& siblings = parentWidget()->children();
    for (int i = siblings.indexOf(this) + 1; i < siblings.size(); ++i) {
        auto* sibling = qobject_cast<QWidget*>(siblings.at(i));
        if (!sibling || sibling->isWindow() || !sibling->testAttribute(Qt::WA_NativeWindow))
            continue;
        m_above.append(sibling);
        sibling->installEventFilter(this);
        if (sibling->isVisible())
            raiseNative(sibling);
    }
}

void LuPlayerVideoOutput::raiseNative(QWidget* sibling)
{
    if (sibling->internalWinId() && sibling->windowHandle())
        sibling->windowHandle()->raise();
}

bool LuPlayerVideoOutput::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        // The picture stands for what the player draws into the given window: the pointer over it is
        // over that window, and what that window does not take goes on to its parents.
        if (m_window) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPointF local = mouse->screenPos() - QPointF(m_window->mapToGlobal(QPoint()));
            QMouseEvent handedOn(mouse->type(), local, mouse->windowPos(), mouse->screenPos(), mouse->button(),
                mouse->buttons(), mouse->modifiers(), mouse->source());
            QCoreApplication::sendEvent(m_window, &handedOn);
        }
        event->accept();
        return true;
    }
    default:
        return QWidget::event(event);
    }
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
