/*
 * Paints the teacher's tile, with her name and a state picture, and keeps a native video surface
 * over that picture. setVideoState chooses the picture and shows the surface for states 1 and 4,
 * and paintEvent draws what was stored. Nothing here lends the surface out, so resizeEvent places
 * it without a check.
 */
#include "live/luteachervideowidget.h"

#include <QPainter>

#include "widgets/lupixmaplibrary.h"
#include "widgets/luvideosurface.h"

namespace {
QString statePicture(int state)
{
    switch (state) {
    case 0:
        return QStringLiteral(":/images/student/liveClass/teacherDefault.png");
    case 1:
        return QStringLiteral(":/images/student/liveClass/cameraAboving.png");
    case 2:
    case 4:
        return QStringLiteral(":/images/student/liveClass/teacherConnecting.png");
    case 3:
        return QStringLiteral(":/images/student/liveClass/teacherNotOnline.png");
    default:
        return QString();
    }
}
} // namespace

LuTeacherVideoWidget::LuTeacherVideoWidget(QWidget* parent)
    : LuNRoundRectWidget(parent)
{
    setObjectName(QStringLiteral("LuTeacherVideoWidget"));
    setUseDesktopScale(false);
    setBaseSize(408, 507);
    auto* surface = new LuVideoSurface(this);
    surface->setObjectName(QStringLiteral("teacherVideoSurface"));
    // Where the engine has no picture of the teacher (her video gone), the teacher is waited for.
    surface->setBackdrop(LuPixmapLibrary::pixmap(statePicture(2)));
    // Hidden, and given its picture below, by hand: m_videoState starts at 0, so setVideoState(0)
    // would return without doing anything.
    surface->hide();
    m_videoSurface = surface;
    m_statePixmap = LuPixmapLibrary::pixmap(statePicture(0));
}

void LuTeacherVideoWidget::setTeacherName(const QString& name)
{
    if (name == m_teacherName)
        return;
    m_teacherName = name;
    update();
}

void LuTeacherVideoWidget::setVideoState(int state)
{
    if (state == m_videoState)
        return;
    m_videoState = state;
    // A state outside 0 to 4 is recorded and returned by videoState(), but picture and surface
    // stay as they were.
    if (state >= 0 && state <= 4) {
        m_statePixmap = LuPixmapLibrary::pixmap(statePicture(state));
        // The surface keeps its updates: the engine's picture is a window of its own above it.
        const bool video = state == 1 || state == 4;
        m_videoSurface->setVisible(video);
    }
    update();
}

void LuTeacherVideoWidget::paintEvent(QPaintEvent* event)
{
    LuNRoundRectWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(47, 51, 63));
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setBold(true);
    font.setPixelSize(qMax(1, scaled(32)));
    painter.setFont(font);
    // The picture ends at 14 + 285 = 299 in design pixels, so the name's box from 386 to 431 stays
    // clear of it.
    painter.drawText(QRect(scaled(0), scaled(386), scaled(400), scaled(45)), Qt::AlignCenter, m_teacherName);
    if (!m_statePixmap.isNull())
        painter.drawPixmap(scaled(15), scaled(14),
            m_statePixmap.scaled(scaled(380), scaled(285), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void LuTeacherVideoWidget::resizeEvent(QResizeEvent* event)
{
    LuNRoundRectWidget::resizeEvent(event);
    // The same rectangle as the state picture's in paintEvent, so the surface covers the picture
    // exactly; change both together.
    m_videoSurface->setGeometry(scaled(15), scaled(14), scaled(380), scaled(285));
    m_videoSurface->raise();
}
