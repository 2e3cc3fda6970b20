/*
 * Wraps the stored paragraphs to the current width at each painting and counts the lines, so the
 * design height is known only once a painting has run.
 */
#include "update/lutextlistwidget.h"

#include <QFont>
#include <QPainter>

#include "core/luutils.h"

LuTextListWidget::LuTextListWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setBaseSize(445, 165);
    setStyleSheet(QStringLiteral("background:transparent;"));
}

void LuTextListWidget::setTextList(const QStringList& list)
{
    m_texts = list;
    update();
}

void LuTextListWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);

    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(QColor(51, 51, 51));
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(scaled(22));
    painter.setFont(font);

    const int w = width();
    int n = 0;
    QStringList lines;
    for (const QString& paragraph : qAsConst(m_texts)) {
        LuUtils::splitTextToLines(&painter, paragraph, w, lines);
        for (const QString& line : qAsConst(lines)) {
            painter.drawText(
                QRect(0, int(float(39 * n) * m_scale), w, scaled(39)), Qt::AlignLeft | Qt::AlignBottom, line);
            ++n;
        }
    }
    setBaseSize(445, 39 * n + 14);
}
