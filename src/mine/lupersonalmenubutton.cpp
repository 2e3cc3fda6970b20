/*
 * Paints the whole tile itself and turns the inherited click into a signal that carries the stored
 * id. The setters for caption, icon and number store their value and ask for a repaint. Sizes in
 * paintEvent are written for a 292 x 250 tile and multiplied by m_scale, which resizeEvent
 * refreshes beforehand.
 */
#include "mine/lupersonalmenubutton.h"

#include <algorithm>

#include <QPainter>
#include <QStyleOption>

LuPersonalMenuButton::LuPersonalMenuButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setBaseSize(292, 250);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QWidget{background:rgb(255,255,255);;border-radius:20px;}"));
    connect(this, &QAbstractButton::clicked, this, &LuPersonalMenuButton::slot_clicked);
}

void LuPersonalMenuButton::setButtonId(int id)
{
    m_id = id;
}

void LuPersonalMenuButton::setText(const QString& text)
{
    m_caption = text;
    update();
}

void LuPersonalMenuButton::setIcon(int top, const QPixmap& icon)
{
    m_iconTop = top;
    m_icon = icon;
    update();
}

void LuPersonalMenuButton::setNumber(int number)
{
    m_number = number;
    update();
}

void LuPersonalMenuButton::slot_clicked()
{
    // The cast does no range check, and a tile whose id was never set reports 0.
    emit sigButtonClicked(LuMineMenuButtonEnum(m_id));
}

void LuPersonalMenuButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // The smaller factor wins so that content keeps its proportions: at 584 x 250 the factors are
    // 2 and 1, and m_scale is 1.
    m_xScale = float(width()) / float(baseSize().width());
    m_yScale = float(height()) / float(baseSize().height());
    m_scale = std::min(m_xScale, m_yScale);
}

void LuPersonalMenuButton::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A QWidget subclass with its own paintEvent must draw this primitive itself, or the style
    // sheet's background and rounded corners do not appear.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);

    const int w = width();
    const float s = m_scale;
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setBold(true);
    font.setWeight(63);
    // QFont rejects a pixel size of zero, which int(30 * s) would give below a scale of 1/30.
    font.setPixelSize(std::max(1, int(30 * s)));
    painter.setFont(font);
    painter.setPen(QColor(92, 98, 117));
    painter.drawText(QRect(0, int(193 * s), w, int(33 * s)), Qt::AlignCenter, m_caption);

    // Only -1 hides the number; 0 is drawn like other values.
    if (m_number != -1) {
        QFont numberFont(QStringLiteral("Microsoft YaHei"));
        numberFont.setPixelSize(std::max(1, int(40 * s)));
        numberFont.setWeight(75);
        painter.setFont(numberFont);
        painter.setPen(QColor(255, 173, 31));
        painter.drawText(QRect(0, int(135 * s), w, int(41 * s)), Qt::AlignCenter, QString::number(m_number));
    }

    if (!m_icon.isNull()) {
        const int iconWidth = int(m_icon.width() * s);
        const int iconHeight = int(m_icon.height() * s);
        painter.drawPixmap(QRect((w - iconWidth) / 2, int(m_iconTop * s), iconWidth, iconHeight), m_icon);
    }
}
