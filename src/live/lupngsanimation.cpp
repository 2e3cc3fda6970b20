/*
 * Plays a list of pictures by letting a time line count through their indexes. start builds a new
 * time line for the run, its frames reach onAnimation, and paintEvent draws the fill, the current
 * frame and the still picture in that order. The frames should be set before start, since the time
 * line knows only indexes and not how many pictures there are.
 */
#include "live/lupngsanimation.h"

#include <QPainter>
#include <QTimeLine>
#include <QtDebug>

LuPngsAnimation::LuPngsAnimation(QWidget* parent, bool transparentForMouse)
    : QWidget(
        parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput | Qt::SubWindow)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents, transparentForMouse);
}

LuPngsAnimation::~LuPngsAnimation()
{
    // The time line is created without a parent, so it is owned and deleted here.
    delete m_timeLine;
}

void LuPngsAnimation::setPngs(const QVector<QPixmap>& pngs)
{
    m_frames = pngs;
    qDebug() << "pngs.size()" << pngs.size();
}

void LuPngsAnimation::start(int durationMs, int firstFrame, int lastFrame, int loops)
{
    // Deleting the old time line also drops its connections, so a run that is replaced announces
    // no end.
    delete m_timeLine;
    m_timeLine = new QTimeLine(durationMs);
    // QTimeLine takes a count of 0 as looping without end; finished then does not come by itself.
    m_timeLine->setLoopCount(loops);
    m_timeLine->setFrameRange(firstFrame, lastFrame);
    // Every frame gets the same share of the time.
    m_timeLine->setEasingCurve(QEasingCurve::Linear);
    connect(m_timeLine, &QTimeLine::frameChanged, this, &LuPngsAnimation::onAnimation);
    connect(m_timeLine, &QTimeLine::finished, this, &LuPngsAnimation::onFinishedSignal);
    m_currentFrame = 0;
    update();
    m_timeLine->start();
}

void LuPngsAnimation::stop()
{
    if (!m_timeLine)
        return;
    // The end signal is disconnected just for the stop, then connected again. The current frame is
    // kept, so the picture stays on show.
    disconnect(m_timeLine, &QTimeLine::finished, this, &LuPngsAnimation::onFinishedSignal);
    m_timeLine->stop();
    connect(m_timeLine, &QTimeLine::finished, this, &LuPngsAnimation::onFinishedSignal);
}

// Asks for no repaint, unlike setBackgroundColor; the picture appears with the next paint.
void LuPngsAnimation::setPixmap(const QPixmap& pixmap)
{
    m_pixmap = pixmap;
}

void LuPngsAnimation::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

bool LuPngsAnimation::isRunning() const
{
    return m_timeLine && m_timeLine->state() == QTimeLine::Running;
}

void LuPngsAnimation::onAnimation(int frame)
{
    m_currentFrame = frame;
    update();
}

void LuPngsAnimation::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_backgroundColor != QColor(Qt::transparent)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_backgroundColor);
        painter.drawRect(rect());
    }
    // An index outside the list, as with an empty or shorter list, draws no frame, but the still
    // picture is still drawn.
    if (m_currentFrame >= 0 && m_currentFrame < m_frames.size()) {
        const QPixmap& frame = m_frames.at(m_currentFrame);
        // Pictures keep their own size: in a width of 100, a frame of 40 starts at 30 and one of
        // 140 at -20, cut on both sides.
        painter.drawPixmap(width() / 2 - frame.width() / 2, height() / 2 - frame.height() / 2, frame);
    }
    if (!m_pixmap.isNull())
        painter.drawPixmap(width() / 2 - m_pixmap.width() / 2, height() / 2 - m_pixmap.height() / 2, m_pixmap);
}
