#include "platform/rtc/lurtcvideowindow.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include "platform/rtc/lurtctypes.h"

namespace {
struct Veil {
    QRect area;
    QColor colour;
};

Veil& veil()
{
    static Veil s_veil;
    return s_veil;
}

// Every video window of the process, GUI thread only.
QList<LuRtcVideoWindow*>& videoWindows()
{
    static QList<LuRtcVideoWindow*> s_windows;
    return s_windows;
}
} // namespace

LuRtcVideoWindow::LuRtcVideoWindow(WId host, int renderMode)
    : m_host(host)
    , m_renderMode(renderMode)
{
    videoWindows().append(this);
    setFlag(Qt::WindowTransparentForInput);
    attach(host);
}

void LuRtcVideoWindow::setVeil(const QRect& screenArea, const QColor& colour)
{
    veil() = Veil { screenArea, colour };
    for (LuRtcVideoWindow* window : qAsConst(videoWindows()))
        window->update();
}

LuRtcVideoWindow::~LuRtcVideoWindow()
{
    videoWindows().removeAll(this);
    if (m_hostWidget)
        m_hostWidget->removeEventFilter(this);
    setParent(nullptr);
    delete m_foreignHost;
}

void LuRtcVideoWindow::attach(WId host)
{
    m_host = host;
    QWindow* previous = m_foreignHost;
    if (m_hostWidget) {
        m_hostWidget->removeEventFilter(this);
        disconnect(m_hostWidget, nullptr, this, nullptr);
    }
    // The window lives in a wrapper of the host's native window that this object owns, so that it
    // is never deleted along with a window of the host's. A host widget of this process is
    // followed: its size, its new native window when it moves to another parent, its end.
    m_hostWidget = QWidget::find(host);
    if (m_hostWidget) {
        m_hostWidget->installEventFilter(this);
        connect(m_hostWidget, &QObject::destroyed, this, [this] {
            hide();
            destroy();
            emit hostGone();
        });
    }
    m_foreignHost = QWindow::fromWinId(host);
    if (previous) {
        destroy();
        setParent(m_foreignHost);
        delete previous;
    } else {
        setParent(m_foreignHost);
    }
    followHost();
    if (!m_picture.isNull()) {
        show();
        raise();
    }
}

void LuRtcVideoWindow::showWhilePicture()
{
    // Without a picture the window keeps out of the way, so that the host shows what it paints
    // itself (an engine draws nothing over a window until it has a frame for it).
    if (m_picture.isNull()) {
        hide();
    } else if (!isVisible()) {
        show();
        raise();
    }
}

void LuRtcVideoWindow::followHost()
{
    const QSize size = m_hostWidget ? m_hostWidget->size() : (m_foreignHost ? m_foreignHost->size() : QSize());
    if (size.isValid() && !size.isEmpty())
        setGeometry(0, 0, size.width(), size.height());
}

bool LuRtcVideoWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_hostWidget) {
        switch (event->type()) {
        case QEvent::Resize:
            followHost();
            break;
        case QEvent::WinIdChange:
            // The host got a new native window (moved to another parent): live on inside it.
            if (m_hostWidget->internalWinId())
                attach(m_hostWidget->internalWinId());
            break;
        default:
            break;
        }
    }
    return QRasterWindow::eventFilter(watched, event);
}

void LuRtcVideoWindow::setRenderMode(int mode)
{
    m_renderMode = mode;
    update();
}

void LuRtcVideoWindow::setPicture(const QImage& picture)
{
    m_picture = picture;
    showWhilePicture();
    if (isVisible())
        update();
}

void LuRtcVideoWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect whole(QPoint(), size());
    if (m_picture.isNull()) {
        painter.fillRect(whole, Qt::black);
        return;
    }
    const QSize target = size();
    QSize scaled = m_picture.size();
    scaled.scale(target, m_renderMode == LuRtc::RenderHidden ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRect rect((target.width() - scaled.width()) / 2, (target.height() - scaled.height()) / 2, scaled.width(),
        scaled.height());
    // Black only where an opaque picture leaves the window bare: bars of a fitted picture.
    if (m_picture.hasAlphaChannel()) {
        painter.fillRect(whole, Qt::black);
    } else {
        for (const QRect& bare : QRegion(whole).subtracted(QRegion(rect)))
            painter.fillRect(bare, Qt::black);
    }
    // A picture shown at its own size needs no filtering.
    if (scaled != m_picture.size())
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, m_picture);
    if (!veil().area.isEmpty()) {
        // Where the window stands on the screen: through its host when that is a widget of ours.
        const QPoint origin = m_hostWidget ? m_hostWidget->mapToGlobal(QPoint(0, 0)) : mapToGlobal(QPoint(0, 0));
        const QRect veiled = veil().area.translated(-origin).intersected(QRect(QPoint(), target));
        if (!veiled.isEmpty())
            painter.fillRect(veiled, veil().colour);
    }
    if (!m_shown) {
        m_shown = true;
        emit firstPictureShown(m_picture.size());
    }
}
