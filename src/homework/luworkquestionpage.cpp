/*
 * Paints the title and the dividing line that question pages have in common, on top of the rounded
 * panel drawn by the base class.
 */
#include "homework/luworkquestionpage.h"

#include <QPainter>

#include "core/luutils.h"

LuWorkQuestionPage::LuWorkQuestionPage(QWidget* parent)
    : LuNRoundRectWidget(parent)
{
    setBaseSize(943, 781);
}

void LuWorkQuestionPage::paintEvent(QPaintEvent* event)
{
    LuNRoundRectWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(qMax(1, scaled(35)));
    painter.setFont(font);
    painter.setPen(QColor(92, 98, 117));
    painter.drawText(QRect(scaled(398), scaled(41), scaled(106), scaled(34)), Qt::AlignCenter,
        QStringLiteral("第%1题").arg(LuUtils::chineseNumeral(m_questionNumber)));
    painter.setPen(QPen(QColor(229, 229, 229), 4));
    // The line reaches 234 design pixels to either side of the real middle. Its pen width of 4 is
    // not scaled.
    const float middle = width() / 2.0f;
    painter.drawLine(QPointF(middle - 234 * m_scale, 116 * m_scale), QPointF(middle + 234 * m_scale, 116 * m_scale));
}
