/*
 * Draws an icon with an arc growing around it, driven by a time line that counts degrees.
 * startAnimation sets up the time line and scales the icon, frameChanged stores the angle and asks
 * for a repaint, and paintEvent derives the ring from the space that the icon leaves in the
 * widget.
 */
#include "live/lumicrophoneanimation.h"

#include <QPainter>
#include <QTimeLine>

LuMicrophoneAnimation::LuMicrophoneAnimation(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput)
    , m_sourceIcon(QStringLiteral(":/images/animation/voice/KJ_Voice icon_normal.png"))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_icon = m_sourceIcon;
}

void LuMicrophoneAnimation::startAnimation(int durationMs, int radius)
{
    if (!m_timeLine) {
        m_timeLine = new QTimeLine(1000, this);
        m_timeLine->setFrameRange(0, 360);
        m_timeLine->setLoopCount(1);
        connect(m_timeLine, &QTimeLine::frameChanged, this, &LuMicrophoneAnimation::frameChanged);
        connect(m_timeLine, &QTimeLine::finished, this, &LuMicrophoneAnimation::onFinished);
    }
    // QTimeLine ignores start() while it is running, so an earlier sweep has to be stopped first.
    m_timeLine->stop();
    m_timeLine->setDuration(qMax(1, durationMs));
    m_timeLine->setLoopCount(1);
    m_timeLine->setFrameRange(0, 360);
    m_icon = m_sourceIcon.scaled(2 * radius, 2 * radius, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_timeLine->start();
    m_frame = 0;
    repaint();
}

// Scales from the untouched source, so repeated changes don't add up their losses. A running sweep
// goes on.
void LuMicrophoneAnimation::setRadius(int radius)
{
    m_icon = m_sourceIcon.scaled(2 * radius, 2 * radius, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    update();
}

void LuMicrophoneAnimation::frameChanged(int frame)
{
    m_frame = frame;
    update();
}

void LuMicrophoneAnimation::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring fills the gap between icon and edge: width 100 and icon 60 give a pen of 20, and
    // the arc is inset by 10 because the pen is centred on its path.
    const int ring = width() / 2 - m_icon.width() / 2;
    QPen pen(QColor(QStringLiteral("#5CACEE")));
    pen.setWidth(ring);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Angles count in sixteenths of a degree, from 12 o'clock counter-clockwise; frame 90 ends at
    // 9 o'clock.
    if (ring > 0 && m_frame != 0)
        painter.drawArc(QRectF(ring / 2.0, ring / 2.0, width() - ring, height() - ring), 90 * 16, m_frame * 16);
    painter.drawPixmap(width() / 2 - m_icon.width() / 2, height() / 2 - m_icon.height() / 2, m_icon);
}
