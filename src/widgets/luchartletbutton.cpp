/*
 * Paints a button from the picture of its current state and puts its own text on top. The setters
 * only store values and request a repaint; paintEvent() makes the choices from the stored paths,
 * pictures and text style.
 */
#include "widgets/luchartletbutton.h"

#include <QPainter>
#include <QPen>

#include "widgets/lupixmaplibrary.h"

LuChartletButton::LuChartletButton(QWidget* parent)
    : QPushButton(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_textFont.setFamily(QStringLiteral("Microsoft YaHei"));
    m_textFont.setPixelSize(12);
}

void LuChartletButton::setImages(const QString& normal, const QString& pressed, const QString& disabled)
{
    // The paths decide whether the button counts as pictured, not the pixmaps: a path that fails
    // to load leaves its state without a picture instead of bringing back the plain style.
    m_normalPath = normal;
    m_pressedPath = pressed;
    m_disabledPath = disabled;
    m_normal = LuPixmapLibrary::pixmap(normal);
    m_pressed = LuPixmapLibrary::pixmap(pressed);
    m_disabled = LuPixmapLibrary::pixmap(disabled);
    update();
}

void LuChartletButton::setTextAndRect(const QString& text, const QRect& rect)
{
    m_paintedText = text;
    m_textRect = rect;
    update();
}

// Hides QAbstractButton::setText(), which is not virtual: a call through a QPushButton pointer
// sets Qt's own text instead.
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
    // Without pictures the button is drawn as its style (sheet) says, as a plain push button.
    const bool pictured = !(m_normalPath.isEmpty() && m_pressedPath.isEmpty() && m_disabledPath.isEmpty());
    if (!pictured)
        QPushButton::paintEvent(event);
    // Opened only after the base class has painted, as a widget takes one active painter at a
    // time.
    QPainter painter(this);
    if (pictured) {
        // Disabled wins over pressed, and pressed over normal.
        const QPixmap& picture = !isEnabled() ? m_disabled : isDown() ? m_pressed : m_normal;
        if (!picture.isNull())
            painter.drawPixmap(rect(), picture);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_textColor));
    painter.setFont(m_textFont);
    painter.drawText(m_textRect, Qt::AlignCenter, m_paintedText);
}
