/*
 * Paints a backdrop, or white without one, and lays a veil over the part that a shared screen
 * rectangle covers. The veil is one value for the process; the constructor and destructor keep a
 * list of the living surfaces, through which setVeil() repaints them all.
 */
#include "widgets/luvideosurface.h"

#include <QList>
#include <QPainter>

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

QList<LuVideoSurface*>& surfaces()
{
    static QList<LuVideoSurface*> s_surfaces;
    return s_surfaces;
}
} // namespace

LuVideoSurface::LuVideoSurface(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NativeWindow);
    // The backdrop covers the whole surface.
    setAttribute(Qt::WA_OpaquePaintEvent);
    surfaces().append(this);
}

LuVideoSurface::~LuVideoSurface()
{
    surfaces().removeAll(this);
}

void LuVideoSurface::setBackdrop(const QPixmap& picture)
{
    m_backdrop = picture;
    update();
}

void LuVideoSurface::setVeil(const QRect& screenArea, const QColor& colour)
{
    veil() = Veil { screenArea, colour };
    for (LuVideoSurface* surface : qAsConst(surfaces()))
        surface->update();
}

void LuVideoSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_backdrop.isNull()) {
        painter.fillRect(rect(), Qt::white);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect(), m_backdrop);
    }
    if (!veil().area.isEmpty()) {
        // The veil is kept in screen coordinates. For a surface at (100, 50) a veil at (80, 40)
        // moves to (-20, -10), and the intersection cuts off what lies outside.
        const QRect veiled = veil().area.translated(-mapToGlobal(QPoint(0, 0))).intersected(rect());
        if (!veiled.isEmpty())
            painter.fillRect(veiled, veil().colour);
    }
}
