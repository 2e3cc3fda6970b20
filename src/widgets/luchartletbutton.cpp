#include "widgets/luchartletbutton.h"

#include <QPainter>
#include <QPen>

LuChartletButton::LuChartletButton(QWidget* parent)
    : QPushButton(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    textFont.setFamily(QStringLiteral("Microsoft YaHei"));
    textFont.setPixelSize(12);
}

void LuChartletButton::setImages(const QString& normal, const QString& pressed, const QString& disabled)
{
    setStyleSheet(QStringLiteral("QPushButton{background:transparent;border-image:url(%1)}"
                                 "QPushButton:pressed{background:transparent;border-image:url(%2)}"
                                 "QPushButton:!enabled{background:transparent;border-image:url(%3)}")
                      .arg(normal, pressed, disabled));
}

void LuChartletButton::setTextAndRect(const QString& text, const QRect& rect)
{
    paintedText = text;
    textRect = rect;
    update();
}

void LuChartletButton::setText(const QString& text)
{
    paintedText = text;
    update();
}

void LuChartletButton::setTextRect(const QRect& rect)
{
    textRect = rect;
    update();
}

void LuChartletButton::setTextStyle(const QFont& font, const QColor& color)
{
    textFont = font;
    textColor = color;
    update();
}

void LuChartletButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(textColor));
    painter.setFont(textFont);
    painter.drawText(textRect, Qt::AlignCenter, paintedText);
}
