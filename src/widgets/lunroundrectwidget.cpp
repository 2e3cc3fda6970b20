/*
 * Turns the stored colours, border and radius into one style sheet, which each setter rebuilds in
 * full, and leaves the drawing of it to the base class's paint handler.
 */
#include "widgets/lunroundrectwidget.h"

#include "core/luutils.h"

LuNRoundRectWidget::LuNRoundRectWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setWindowFlags(Qt::FramelessWindowHint);
    // Without this call the member defaults (radius 20, border width 0, opaque white) would not
    // show until a setter ran.
    updateStyleSheet();
}

void LuNRoundRectWidget::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    updateStyleSheet();
}

void LuNRoundRectWidget::setBorder(const QString& style, int width, const QColor& color)
{
    m_borderStyle = style;
    m_borderWidth = width;
    m_borderColor = color;
    updateStyleSheet();
}

void LuNRoundRectWidget::setRadius(int value)
{
    m_radius = value;
    updateStyleSheet();
}

void LuNRoundRectWidget::updateStyleSheet()
{
    // All five values go into one arg call, so a percent sign in the border style is not taken for
    // a later placeholder.
    setStyleSheet(QStringLiteral("QWidget{background:%1;border-radius:%2;border-style:%3;border-width:%4;"
                                 "border-color:%5;}")
                      .arg(LuUtils::colorToRgbaText(m_backgroundColor), QString::number(m_radius), m_borderStyle,
                          QString::number(m_borderWidth), LuUtils::colorToRgbaText(m_borderColor)));
}

void LuNRoundRectWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
}

void LuNRoundRectWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
}
