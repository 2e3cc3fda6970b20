#include "widgets/lunroundrectwidget.h"

#include "core/luutils.h"

LuNRoundRectWidget::LuNRoundRectWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setWindowFlags(Qt::FramelessWindowHint);
    updateStyleSheet();
}

void LuNRoundRectWidget::setBackgroundColor(const QColor& color)
{
    backgroundColor = color;
    updateStyleSheet();
}

void LuNRoundRectWidget::setBorder(const QString& style, int width, const QColor& color)
{
    borderStyle = style;
    borderWidth = width;
    borderColor = color;
    updateStyleSheet();
}

void LuNRoundRectWidget::setRadius(int value)
{
    radius = value;
    updateStyleSheet();
}

void LuNRoundRectWidget::updateStyleSheet()
{
    setStyleSheet(QStringLiteral("QWidget{background:%1;border-radius:%2;border-style:%3;border-width:%4;"
                                 "border-color:%5;}")
                      .arg(LuUtils::colorToRgbaText(backgroundColor), QString::number(radius), borderStyle,
                          QString::number(borderWidth), LuUtils::colorToRgbaText(borderColor)));
}

void LuNRoundRectWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
}

void LuNRoundRectWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
}
