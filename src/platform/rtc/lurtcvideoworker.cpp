/*
 * Draws the pattern pictures and turns pictures into small JPEGs for the publisher. A timer drives
 * drawPattern, which copies a ready-made base into one of three reusable frames, adds the moving
 * bar and emits the result. Sending is separate from that path: send scales, encodes, counts and
 * publishes the picture it is given. The user id and the counters are atomic because other threads
 * set or take them.
 */
#include "platform/rtc/lurtcvideoworker.h"

#include <QBuffer>
#include <QColor>
#include <QPainter>
#include <QTimer>

#include <cstring>

namespace {
constexpr int s_patternWidth = 640;
constexpr int s_patternHeight = 360;
constexpr int s_bandHeight = 60;
constexpr int s_barWidth = 80;
constexpr int s_sentWidth = 320;
constexpr int s_sentHeight = 180;
constexpr int s_jpegQuality = 70;
} // namespace

LuRtcVideoWorker::LuRtcVideoWorker(std::function<void(const QByteArray&)> publisher)
    : m_publisher(std::move(publisher))
{
    m_clock.start();
}

QImage LuRtcVideoWorker::patternBase(quint32 uid)
{
    QImage image(s_patternWidth, s_patternHeight, QImage::Format_RGB32);
    // The colour says whose camera it is: one hue per user id.
    const QColor background = QColor::fromHsv(int((uid * 47u) % 360u), 200, 220);
    image.fill(background);
    QPainter painter(&image);
    const QRect band(0, s_patternHeight - s_bandHeight, s_patternWidth, s_bandHeight);
    painter.fillRect(band, background.darker(160));
    QFont font = painter.font();
    font.setPixelSize(36);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignCenter, QStringLiteral("uid %1").arg(uid));
    return image;
}

// The bar moves one pixel every 10 ms from x = -80 to 639, so it slides in from beyond the left
// edge and begins again after 7200 ms.
void LuRtcVideoWorker::drawMovingBar(QImage* image, qint64 ms)
{
    // The bar passes over the picture above the name band.
    const int barX = int((ms / 10) % (s_patternWidth + s_barWidth)) - s_barWidth;
    QPainter painter(image);
    painter.fillRect(barX, 0, s_barWidth, s_patternHeight - s_bandHeight, QColor(255, 255, 255, 140));
}

QImage LuRtcVideoWorker::testPattern(quint32 uid, qint64 ms)
{
    QImage image = patternBase(uid);
    drawMovingBar(&image, ms);
    return image;
}

void LuRtcVideoWorker::startPattern(int intervalMs)
{
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &LuRtcVideoWorker::drawPattern);
    }
    m_timer->start(intervalMs);
}

void LuRtcVideoWorker::stopPattern()
{
    if (m_timer)
        m_timer->stop();
    m_base = QImage();
    for (QImage& frame : m_frames)
        frame = QImage();
}

void LuRtcVideoWorker::drawPattern()
{
    // Read once, since the id can change on another thread between the test and the drawing.
    const quint32 uid = m_uid;
    if (m_base.isNull() || uid != m_baseUid) {
        m_base = patternBase(uid);
        m_baseUid = uid;
    }
    QImage& frame = m_frames[m_nextFrame];
    m_nextFrame = (m_nextFrame + 1) % m_frames.size();
    // A picture still shown or queued is left alone and a new one takes its place.
    if (frame.isNull() || !frame.isDetached())
        frame = QImage(m_base.size(), m_base.format());
    // Both images have the same size and format, so one copy takes over every row; bits() makes no
    // copy of its own here, as the frame is not shared.
    std::memcpy(frame.bits(), m_base.constBits(), std::size_t(m_base.sizeInBytes()));
    drawMovingBar(&frame, m_clock.elapsed());
    emit picture(frame);
}

void LuRtcVideoWorker::send(const QImage& picture)
{
    if (!m_publisher || picture.isNull())
        return;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // The aspect ratio is kept: 640x360 becomes 320x180, but 640x480 becomes 240x180.
    picture.scaled(s_sentWidth, s_sentHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .save(&buffer, "JPEG", s_jpegQuality);
    m_sentBytes += jpeg.size();
    ++m_sentPictures;
    m_publisher(jpeg);
}
