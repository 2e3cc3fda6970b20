/*
 * Draws two stacked rows and maps a mouse release to one of them by its height alone. Painting and
 * hit testing repeat the same base offsets, 47 and 108, times m_scale, so a change to one must be
 * made in the other. The highlight moves only when setCurrentSex is called.
 */
#include "mine/lusexchoosewidget.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

LuSexChooseWidget::LuSexChooseWidget(QWidget* parent)
    : LuNRoundRectWidget(parent)
{
    setObjectName(QStringLiteral("LuSexChooseWidget"));
    setBaseSize(345, 223);
    setUseDesktopScale(false);
    setRadius(10);
    setBorder(QStringLiteral("solid"), 1, QColor(238, 238, 238));
}

void LuSexChooseWidget::setCurrentSex(int sex)
{
    m_currentSex = sex;
    update();
}

void LuSexChooseWidget::paintEvent(QPaintEvent* event)
{
    LuNRoundRectWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const float s = m_scale;
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(std::max(1, int(35 * s)));
    painter.setFont(font);
    const QRect male(0, int(47 * s), width(), int(62 * s));
    const QRect female(0, int(108 * s), width(), int(62 * s));
    // A value other than LuSexMale, 0 included, highlights the lower row.
    const QRect& current = m_currentSex == LuSexMale ? male : female;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(87, 165, 231));
    // The highlight is filled before the texts, or it would cover the chosen one.
    painter.drawRect(current);
    painter.setPen(m_currentSex == LuSexMale ? Qt::white : QColor(92, 98, 117));
    painter.drawText(male, Qt::AlignCenter, QStringLiteral("男"));
    painter.setPen(m_currentSex == LuSexMale ? QColor(92, 98, 117) : Qt::white);
    painter.drawText(female, Qt::AlignCenter, QStringLiteral("女"));
}

void LuSexChooseWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const float y = float(event->pos().y());
    const float s = m_scale;
    // At scale 0.5 the upper row takes 23.5 to 54 and the lower one 54 to 84.5; the shared edge
    // goes to the upper row because it is tested first.
    if (y >= 47 * s && y <= 108 * s)
        emit sigClicked(LuSexMale);
    else if (y >= 108 * s && y <= 169 * s)
        emit sigClicked(LuSexFemale);
}
