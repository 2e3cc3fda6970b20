/*
 * Fills the label with grey at alpha 100 of 255, then lets QLabel draw its content on top.
 */
#include "web/lupageinfolabel.h"

#include <QPainter>

LuPageInfoLabel::LuPageInfoLabel(QWidget* parent)
    : QLabel(parent)
{
}

void LuPageInfoLabel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(51, 51, 51, 100));
    painter.drawRect(rect());
    // QLabel opens its own painter on this widget, so this one must end first.
    painter.end();
    QLabel::paintEvent(event);
}
