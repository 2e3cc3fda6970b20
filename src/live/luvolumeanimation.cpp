#include "live/luvolumeanimation.h"

#include <QPainter>

LuVolumeAnimation::LuVolumeAnimation(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LuVolumeAnimation::onVolumeChanged(int level)
{
    m_level = level;
    if (isVisible())
        update();
}

void LuVolumeAnimation::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width() / 9.0;
    const int step = int((height() - w) / 5);
    const double bottom = height() - w / 2;
    const auto drawBar = [&](int k, const QColor& color) {
        painter.setPen(QPen(color, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const double x = w / 2 + 2 * w * k;
        painter.drawLine(QPointF(x, bottom), QPointF(x, bottom - (k + 1) * step));
    };
    for (int k = 0; k < 5; ++k)
        drawBar(k, QColor(122, 122, 122));
    // One bar over for each multiple of 36 up to the level; from 180 on all five are lit and any
    // further bar lies outside the widget.
    for (int k = 0; (k + 1) * 36 <= m_level; ++k)
        drawBar(k, Qt::yellow);
}
