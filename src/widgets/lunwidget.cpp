/*
 * Keeps the scale factors that subclasses lay out with, and paints the style-sheet panel and an
 * optional background picture. The constructor takes the factors from the desktop; a resize
 * replaces them only when the desktop scale is off and a base size is set, and then refits the
 * picture. An override of the resize or paint handler has to call this one first to see the new
 * factors and to draw on top.
 */
#include "widgets/lunwidget.h"

#include <algorithm>

#include <QApplication>
#include <QDesktopWidget>
#include <QPainter>
#include <QScreen>
#include <QStyleOption>

LuNWidget::LuNWidget(QWidget* parent)
    : QWidget(parent)
{
    const Factors f = desktopFactors();
    m_xScale = f.x;
    m_yScale = f.y;
    m_scale = f.scale;
}

QSize LuNWidget::desktopSize()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->geometry().size();
    // QApplication::desktop() needs a full QApplication, hence the cast; with neither source the
    // design size makes all factors 1.
    if (qApp && qobject_cast<QApplication*>(qApp))
        return QApplication::desktop()->size();
    return QSize(s_designWidth, s_designHeight);
}

LuNWidget::Factors LuNWidget::scaleFactors(const QSize& size, const QSize& design)
{
    const float x = float(double(size.width()) / double(design.width()));
    const float y = float(double(size.height()) / double(design.height()));
    // 1366 x 768 against 1920 x 1020 gives x 0.711, y 0.753 and scale 0.711, so a design length of
    // 40 becomes 28 pixels.
    return Factors { x, y, std::min(x, y) };
}

LuNWidget::Factors LuNWidget::desktopFactors()
{
    return scaleFactors(desktopSize(), QSize(s_designWidth, s_designHeight));
}

float LuNWidget::desktopXScale()
{
    return desktopFactors().x;
}

float LuNWidget::desktopYScale()
{
    return desktopFactors().y;
}

void LuNWidget::setUseDesktopScale(bool on)
{
    m_useDesktopScale = on;
}

void LuNWidget::setScale(float x, float y)
{
    m_xScale = x;
    m_yScale = y;
    m_scale = std::min(x, y);
}

void LuNWidget::setBackgroundPixmap(const QPixmap& pixmap)
{
    m_backgroundPixmap = pixmap;
    makeScaledBackground();
    update();
}

void LuNWidget::makeScaledBackground()
{
    if (m_backgroundPixmap.isNull()) {
        m_scaledBackgroundPixmap = QPixmap();
        return;
    }
    // Expanding keeps the proportions and covers the whole widget: a 1000 x 500 picture in a 400 x
    // 400 widget becomes 800 x 400.
    m_scaledBackgroundPixmap
        = m_backgroundPixmap.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
}

void LuNWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize design = baseSize();
    // The base size is 0 x 0 until it is set, so the test also prevents a division by zero; such a
    // widget keeps its factors.
    if (!m_useDesktopScale && design.width() != 0 && design.height() != 0) {
        const Factors f = scaleFactors(size(), design);
        m_xScale = f.x;
        m_yScale = f.y;
        m_scale = f.scale;
    }
    if (!m_backgroundPixmap.isNull())
        makeScaledBackground();
}

void LuNWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    // Paints the style-sheet background, border and radius of this widget and of every subclass.
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    QWidget::paintEvent(event);

    if (m_scaledBackgroundPixmap.isNull())
        return;
    const int w = width();
    const int h = height();
    const int pw = m_scaledBackgroundPixmap.width();
    const int ph = m_scaledBackgroundPixmap.height();
    QRect source(0, 0, w, h);
    // Trims the overhang evenly on both sides: a picture 800 wide in a widget 400 wide is read
    // from 400 - 200 = 200.
    if (pw > w)
        source = QRect(pw / 2 - w / 2, source.y(), w, source.height());
    if (ph > h)
        source = QRect(source.x(), ph / 2 - h / 2, source.width(), h);
    painter.drawPixmap(QRect(0, 0, w, h), m_scaledBackgroundPixmap, source);
}
