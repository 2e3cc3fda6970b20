#include "widgets/luchartletbutton.h"

#include <QPainter>
#include <QPen>

LuChartletButton::LuChartletButton(QWidget* parent)
    : QPushButton(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_textFont.setFamily(QStringLiteral("Microsoft YaHei"));
    m_textFont.setPixelSize(12);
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
    m_paintedText = text;
    m_textRect = rect;
    update();
}

void LuChartletButton::setText(const QString& text)
{
    m_paintedText = text;
    update();
}

void LuChartletButton::setTextRect(const QRect& rect)
{
    m_textRect = rect;
    update();
}

void LuChartletButton::setTextStyle(const QFont& font, const QColor& color)
{
    m_textFont = font;
    m_textColor = color;
    update();
}

void LuChartletButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_textColor));
    painter.setFont(m_textFont);
    painter.drawText(m_textRect, Qt::AlignCenter, m_paintedText);
}
