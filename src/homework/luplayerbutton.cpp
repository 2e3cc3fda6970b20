/*
 * A round button that shows the remaining time of a playback as a ring running down over a given
 * number of milliseconds. The caller drives it: start, pause, resume and stop act on the QTimeLine
 * and set m_state, while a click only reports the current state through buttonClicked. Once
 * started, the timeline's frames 0 to 360 are the degrees already elapsed, which paintEvent()
 * leaves out of the ring.
 */
#include "homework/luplayerbutton.h"

#include <QPainter>
#include <QTimeLine>

#include "widgets/lunwidget.h"
#include "widgets/lupixmaplibrary.h"

LuPlayerButton::LuPlayerButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_playPixmap(LuPixmapLibrary::pixmap(QStringLiteral(":/images/animation/voice/ZY_Playing_normal.png")))
    , m_stopPixmap(LuPixmapLibrary::pixmap(QStringLiteral(":/images/animation/voice/ZY_stop_normall.png")))
{
    setObjectName(QStringLiteral("LuPlayerButton"));
    setBaseSize(56, 56);
    m_timeLine = new QTimeLine(m_duration, this);
    m_timeLine->setLoopCount(1);
    m_timeLine->setFrameRange(1, 360);
    connect(m_timeLine, &QTimeLine::frameChanged, this, &LuPlayerButton::frameChanged);
    // Reached only when the timeline runs out; QTimeLine::stop() does not emit finished, so
    // stopProgress() causes no playerFinished.
    connect(m_timeLine, &QTimeLine::finished, this, [this] {
        m_state = Luplayer_stopped;
        emit playerFinished();
    });
    connect(this, &QAbstractButton::clicked, this, [this] { emit buttonClicked(m_state); });
}

void LuPlayerButton::startProgress(int ms)
{
    m_frame = 0;
    m_timeLine->stop();
    // QTimeLine rejects a duration of 0 or less.
    m_timeLine->setDuration(qMax(1, ms));
    m_timeLine->setLoopCount(1);
    m_timeLine->setFrameRange(0, 360);
    m_timeLine->start();
    m_state = Luplayer_playing;
    repaint();
}

void LuPlayerButton::pauseProgress()
{
    // QTimeLine can be paused only while it runs; otherwise it just prints a warning.
    if (m_timeLine->state() == QTimeLine::Running)
        m_timeLine->setPaused(true);
    m_state = Luplayer_paused;
    repaint();
}

void LuPlayerButton::resumeProgress()
{
    if (m_timeLine->state() == QTimeLine::Paused)
        m_timeLine->resume();
    m_state = Luplayer_playing;
    repaint();
}

void LuPlayerButton::stopProgress()
{
    m_frame = 0;
    m_timeLine->stop();
    m_state = Luplayer_stopped;
    repaint();
}

void LuPlayerButton::frameChanged(int frame)
{
    m_frame = frame;
    update();
}

void LuPlayerButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    m_xScale = LuNWidget::desktopXScale();
    m_yScale = LuNWidget::desktopYScale();
    m_scale = qMin(m_xScale, m_yScale);
}

void LuPlayerButton::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double rx = width() / 2.0;
    const double ry = height() / 2.0;
    painter.setBrush(QColor(229, 229, 229));
    painter.drawEllipse(centre, rx, ry);
    if (m_state != Luplayer_stopped) {
        painter.setBrush(QColor(121, 183, 236));
        // Angles are sixteenths of a degree, counter-clockwise from three o'clock, so 90 * 16
        // starts at the top. At frame 90 the span is 270 degrees, leaving the top right quarter
        // empty.
        painter.drawPie(rect(), 90 * 16, (360 - m_frame) * 16);
    }
    const double ring = 5 * m_scale;
    // The white disc covers the middle of the pie and leaves a rim 5 scaled units wide.
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, rx - ring, ry - ring);

    // Paused and stopped share the play picture; a paused button differs by its coloured ring.
    if (m_state == Luplayer_playing) {
        const QSizeF size(21 * m_scale, 24 * m_scale);
        painter.drawPixmap(
            QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()),
            m_stopPixmap, m_stopPixmap.rect());
    } else {
        const QSizeF size(21 * m_scale, 29 * m_scale);
        painter.drawPixmap(QRectF(centre.x() - size.width() / 2 + 4 * m_scale, centre.y() - size.height() / 2,
                               size.width(), size.height()),
            m_playPixmap, m_playPixmap.rect());
    }
}
