/*
 * Draws a rounded push button through a style sheet, with a dot added on checkable ones. The
 * setters fill the members, resizeEvent() works out the scale from the height and writes the
 * members into the sheet, and paintEvent() lets QPushButton draw that sheet before it paints the
 * dot on top.
 */
#include "widgets/luroundbutton.h"

#include <QPainter>

#include "core/luutils.h"
#include "widgets/lunwidget.h"

LuRoundButton::LuRoundButton(QWidget* parent)
    : QPushButton(parent)
    , m_scale(LuNWidget::desktopYScale())
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(int(24 * m_scale));
    setFont(font);
    setFocusPolicy(Qt::NoFocus);
}

void LuRoundButton::setBackgroundColors(const QColor& normal, const QColor& pressed)
{
    m_backgroundColor = normal;
    m_pressedColor = pressed;
    update();
}

void LuRoundButton::setDisabledColor(const QColor& color)
{
    m_disabledColor = color;
}

void LuRoundButton::setBorderColor(const QColor& color)
{
    m_borderColor = color;
    update();
}

void LuRoundButton::setBorderWidth(int width)
{
    m_borderWidth = width;
    update();
}

void LuRoundButton::setTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

void LuRoundButton::setFontSize(int size)
{
    m_fontSize = size;
}

void LuRoundButton::setBold(bool on)
{
    m_bold = on;
}

void LuRoundButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize design = baseSize();
    // Without a design size the scale set in the constructor stays, which also avoids a division
    // by zero.
    if (design.width() != 0 && design.height() != 0)
        m_scale = float(double(height()) / double(design.height()));
    // The nine arguments are numbered by their place in the arg() call, not in the text: the
    // weight is %9 although it stands in the first rule. A font size of 24 on a button 90 high
    // with a design height of 60 gives 24 * 1.5 = 36 px. The disabled colour goes in through
    // name(), which carries no alpha.
    setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;font-family:Microsoft YaHei;font-Size:%3px;"
                                 "border-radius:%4;border:%5px solid %6;font-weight:%9}"
                                 "QPushButton:pressed{background:%7;}QPushButton:!enabled{background:%8;}")
                      .arg(LuUtils::colorToRgbaText(m_backgroundColor), LuUtils::colorToRgbaText(m_textColor),
                          QString::number(int(float(m_fontSize) * m_scale)), QString::number(height() / 2),
                          QString::number(m_borderWidth), LuUtils::colorToRgbaText(m_borderColor),
                          LuUtils::colorToRgbaText(m_pressedColor), m_disabledColor.name(),
                          m_bold ? QStringLiteral("bold") : QStringLiteral("normal")));
}

void LuRoundButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (!isCheckable())
        return;
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    // The dot's centre lies one button height from the right edge: at 200x60 it is (140, 30), with
    // a white disc of radius 15 and, when checked, a green one of radius 10 inside.
    const QPoint centre(w - h, h / 2);
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, h / 4, h / 4);
    if (isChecked()) {
        painter.setBrush(Qt::green);
        painter.drawEllipse(centre, h / 6, h / 6);
    }
}
