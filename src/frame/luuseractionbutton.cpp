/*
 * Draws a navigation button by hand and reports clicks together with the area it stands for. The
 * look comes from two places: the style sheet built in updateStyle gives background and corners,
 * while paintEvent picks picture and caption colour from the selected flag. A change of the flag
 * therefore needs updateStyle to show fully. Sizes follow the scale that resizeEvent derives from
 * the base size.
 */
#include "frame/luuseractionbutton.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

LuUserActionButton::LuUserActionButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setBaseSize(255, 147);
    setAutoFillBackground(true);
    setObjectName(QStringLiteral("actionButton"));
    setAttribute(Qt::WA_TranslucentBackground);
    updateStyle();
    // Mouse clicks and calls of click() both arrive through clicked, so sigClick goes out for
    // either, carrying the stored action.
    connect(this, &QAbstractButton::clicked, this, &LuUserActionButton::slot_click);
}

void LuUserActionButton::setAction(LuUserActionButtonEnum action)
{
    m_action = action;
}

LuUserActionButtonEnum LuUserActionButton::action() const
{
    return m_action;
}

void LuUserActionButton::setText(const QString& text)
{
    m_text = text;
    update();
}

void LuUserActionButton::setNormalPixmap(const QPixmap& pixmap)
{
    m_normalPixmap = pixmap;
    update();
}

void LuUserActionButton::setSelectedPixmap(const QPixmap& pixmap)
{
    m_selectedPixmap = pixmap;
    update();
}

void LuUserActionButton::setSelected(bool selected)
{
    m_selected = selected;
}

bool LuUserActionButton::isSelected() const
{
    return m_selected;
}

void LuUserActionButton::setCornerRadii(int topLeft, int topRight, int bottomRight, int bottomLeft)
{
    m_topLeftRadius = topLeft;
    m_topRightRadius = topRight;
    m_bottomRightRadius = bottomRight;
    m_bottomLeftRadius = bottomLeft;
    updateStyle();
}

void LuUserActionButton::updateStyle()
{
    // Each arg fills the lowest marker left, so the order follows the sheet: bottom left comes
    // before bottom right here, the reverse of setCornerRadii.
    setStyleSheet(QStringLiteral("QWidget{background:%1;border-top-left-radius:%2px;border-top-right-radius:%3px;"
                                 "border-bottom-left-radius:%4px;border-bottom-right-radius:%5px;}")
                      .arg(m_selected ? QStringLiteral("rgb(233,248,255)") : QStringLiteral("rgb(255,255,255)"))
                      .arg(m_topLeftRadius)
                      .arg(m_topRightRadius)
                      .arg(m_bottomLeftRadius)
                      .arg(m_bottomRightRadius));
    repaint();
}

void LuUserActionButton::slot_click()
{
    emit sigClick(m_action);
}

void LuUserActionButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    m_xScale = float(double(width()) / baseSize().width());
    m_yScale = float(double(height()) / baseSize().height());
    // The smaller factor lets picture and caption fit both ways: 255x147 on a base of 255x149
    // gives 1 and about 0.987, so 0.987 is used.
    m_scale = qMin(m_xScale, m_yScale);
}

void LuUserActionButton::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    QStyleOption option;
    option.initFrom(this);
    // A widget with its own paintEvent gets its style sheet background only by drawing this
    // primitive, and it must come before the picture and caption.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setBold(true);
    // Below a scale of 0.05 the product truncates to 0, which setPixelSize does not accept.
    font.setPixelSize(qMax(1, int(20 * m_scale)));
    painter.setFont(font);
    painter.setPen(m_selected ? QColor(32, 200, 242) : QColor(135, 141, 160));
    painter.drawText(QRect(0, int(113 * m_scale), width(), int(23 * m_scale)), Qt::AlignCenter, m_text);
    // At scale 1 and width 255 the picture spans x 74 to 180 and y 0 to 106, above the caption at
    // y 113 to 136.
    const int side = int(106 * m_scale);
    painter.drawPixmap(
        int((width() - 106 * m_scale) / 2), 0, side, side, m_selected ? m_selectedPixmap : m_normalPixmap);
}
