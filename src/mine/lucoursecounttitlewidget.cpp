/*
 * Paints a strip of three columns from three stored numbers. The setters store a number and call
 * update(), so several of them in a row end in one repaint; paintEvent draws the whole strip each
 * time. Its positions belong to a grid of 943 by 80 and are multiplied by m_scale.
 */
#include "mine/lucoursecounttitlewidget.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>

#include "mine/luminefont.h"
#include "widgets/lupixmaplibrary.h"

LuCourseCountTitleWidget::LuCourseCountTitleWidget(QWidget* parent)
    : LuNRoundRectWidget(parent)
    , m_diamondPixmap(LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/mine_record_diamond.png")))
    , m_mvpPixmap(LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/mine_record_MVP.png")))
{
    setBaseSize(943, 80);
    setUseDesktopScale(false);
    setRadius(20);
}

void LuCourseCountTitleWidget::setCompletedCount(int count)
{
    m_completedCount = count;
    update();
}

void LuCourseCountTitleWidget::setDiamondCount(int count)
{
    m_diamondCount = count;
    update();
}

void LuCourseCountTitleWidget::setMvpCount(int count)
{
    m_mvpCount = count;
    update();
}

void LuCourseCountTitleWidget::paintEvent(QPaintEvent* event)
{
    LuNRoundRectWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const float s = m_scale;
    // A full-height box from grid units: at a scale of 0.5, box(180, 122) starts at 90 and is 61
    // wide and 40 high.
    const auto box = [s](float x, float width) { return QRect(int(x * s), 0, int(width * s), int(80 * s)); };
    const QColor gray(92, 98, 117);
    const QColor orange(255, 173, 31);

    painter.setPen(gray);
    painter.setFont(luMineFont(21 * s));
    painter.drawText(box(0, 166), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("已完成课程"));

    const QString completed = QString::number(m_completedCount);
    const QFont numberFont = luMineFont(32 * s);
    painter.setPen(orange);
    painter.setFont(numberFont);
    painter.drawText(box(180, 122), Qt::AlignLeft | Qt::AlignVCenter, completed);
    // The unit sign follows the number, however long it is: at scale 1 a number 40 pixels wide
    // puts it at 180 + 40 + 15 = 235. The width is already in scaled pixels and is not multiplied
    // again.
    const int numberWidth = QFontMetrics(numberFont).horizontalAdvance(completed);

    painter.setPen(gray);
    painter.setFont(luMineFont(21 * s));
    painter.drawText(QRect(int(180 * s) + numberWidth + int(15 * s), 0, int(40 * s), int(80 * s)),
        Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("节"));
    painter.drawText(box(314, 101), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("总计"));

    painter.drawPixmap(QRect(int(421 * s), int(19 * s), int(53 * s), int(41 * s)), m_diamondPixmap);
    painter.setPen(orange);
    painter.setFont(numberFont);
    painter.drawText(box(475, 153), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("x %1").arg(m_diamondCount));

    painter.drawPixmap(QRect(int(708 * s), int(13 * s), int(80 * s), int(53 * s)), m_mvpPixmap);
    // Pen and font are still those of the diamond count.
    painter.drawText(box(807, 136), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("x%1").arg(m_mvpCount));

    painter.setPen(QColor(191, 191, 191));
    painter.drawLine(int(314 * s), int(12 * s), int(314 * s), int(70 * s));
    painter.drawLine(int(628 * s), int(12 * s), int(628 * s), int(70 * s));
}
