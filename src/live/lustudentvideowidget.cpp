/*
 * Paints one student seat and moves its video surface between the tile and the stage. The setters
 * store a value and ask for a repaint, and paintEvent draws from what is stored. setVideoState
 * also decides whether the surface shows. The surface's parent widget is the only record of its
 * being lent, and goOnStage, leaveStage and resizeEvent all depend on it. Both ways of the move go
 * through placeVideoSurface, which restores the surface's place in the tile.
 */
#include "live/lustudentvideowidget.h"

#include <QPainter>
#include <QPixmapCache>
#include <QPropertyAnimation>
#include <QtDebug>

#include "widgets/lupixmaplibrary.h"
#include "widgets/luvideosurface.h"

namespace {
// States 2 and 4 share a picture, so a seat whose video plays has the connecting picture painted
// beneath the surface. The callers ask only for 0 to 4; another value would give an empty path.
QString statePicture(int state)
{
    switch (state) {
    case 0:
        return QStringLiteral(":/images/student/liveClass/cameraDefault.png");
    case 1:
        return QStringLiteral(":/images/student/liveClass/cameraAboving.png");
    case 2:
    case 4:
        return QStringLiteral(":/images/student/liveClass/cameraConnecting.png");
    case 3:
        return QStringLiteral(":/images/student/liveClass/cameraNotOnline.png");
    default:
        return QString();
    }
}
} // namespace

LuStudentVideoWidget::LuStudentVideoWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentVideoWidget"));
    setUseDesktopScale(false);
    setBaseSize(316, 319);
    setStyleSheet(QStringLiteral("QWidget{background:white;border-radius:10px}"));
    // The limit is in kilobytes and holds for the whole application, not for this tile alone; at 1
    // KB practically no picture stays cached.
    QPixmapCache::setCacheLimit(1);

    auto* surface = new LuVideoSurface(this);
    surface->setObjectName(QStringLiteral("studentVideoSurface"));
    surface->setStyleSheet(QStringLiteral("QWidget{background:white;border-radius:0px}"));
    // The surface is shown while the seat plays video or is on the stage; until the engine's first
    // picture, and for good without a camera, it shows the camera waiting.
    surface->setBackdrop(LuPixmapLibrary::pixmap(statePicture(2)));
    m_videoSurface = surface;
    m_diamondPixmap = LuPixmapLibrary::pixmap(QStringLiteral(":/images/student/liveClass/diamond.png"));
    // The animation is bound to the surface itself, so it keeps working when the surface changes
    // its parent.
    m_stageAnimation = new QPropertyAnimation(m_videoSurface, "geometry", this);
    m_stageAnimation->setDuration(500);
    setVideoState(0);
}

void LuStudentVideoWidget::setVideoState(int state)
{
    qDebug() << "setVideoState videoState:" << state;
    // Empties the cache of the whole application; pixmaps held in members keep their data.
    QPixmapCache::clear();
    m_videoState = state;
    // A state outside 0 to 4, such as 7, is stored but leaves picture and surface as they were;
    // paintEvent then still draws name and count, as for any state but 0.
    if (state >= 0 && state <= 4) {
        m_statePixmap = LuPixmapLibrary::pixmap(statePicture(state));
        // The engine's picture is a window of its own above the surface, out of reach of what the
        // surface paints, so the surface keeps its updates: it paints its backdrop and the shade.
        const bool video = state == 1 || state == 4;
        m_videoSurface->setVisible(video);
        if (state == 4) {
            m_videoSurface->raise();
            m_videoSurface->show();
        }
    }
    update();
}

void LuStudentVideoWidget::setStudentName(const QString& name)
{
    m_studentName = name;
    update();
}

void LuStudentVideoWidget::setAwardCount(int count)
{
    m_awardCount = count;
    update();
}

void LuStudentVideoWidget::reset()
{
    m_studentName.clear();
    m_userId = -1;
    m_awardCount = 0;
    // State 0 hides the surface but does not fetch it: one lent to the stage stays there, hidden,
    // until leaveStage().
    setVideoState(0);
    update();
}

bool LuStudentVideoWidget::isOnStage() const
{
    return m_videoSurface->parentWidget() != this;
}

void LuStudentVideoWidget::goOnStage(QWidget* stageParent, const QRect& target)
{
    // A repeated call for the same stage changes nothing: a running move goes on and a different
    // target is not taken over.
    if (!stageParent || m_videoSurface->parentWidget() == stageParent)
        return;
    setVideoState(1);
    // The move starts from the seat, so the surface must be at its place in the tile before its
    // global position is measured, even when it comes from another stage.
    placeVideoSurface();
    // Both ends of the move in the stage's own coordinates, wherever the window stands.
    const QPoint start = stageParent->mapFromGlobal(m_videoSurface->mapToGlobal(QPoint(0, 0)));
    m_stageAnimation->stop();
    m_stageAnimation->setStartValue(QRect(start, m_videoSurface->size()));
    m_stageAnimation->setEndValue(target);
    // setParent hides the widget and moves it to (0, 0) of the new parent, so geometry, visibility
    // and stacking are set again after it.
    m_videoSurface->setParent(stageParent);
    m_videoSurface->setGeometry(QRect(start, m_videoSurface->size()));
    m_videoSurface->show();
    m_videoSurface->raise();
    m_stageAnimation->start();
}

void LuStudentVideoWidget::leaveStage()
{
    // Stopped first, as a running move would go on writing stage coordinates into a surface
    // already back in the tile.
    m_stageAnimation->stop();
    placeVideoSurface();
    // Only state 1 turns into 4; a seat set to 3 while on the stage stays at 3, with its surface
    // hidden.
    if (m_videoState == 1)
        setVideoState(4);
}

void LuStudentVideoWidget::placeVideoSurface()
{
    if (m_videoSurface->parentWidget() != this) {
        // Read before setParent, which hides the surface. isVisibleTo gives the surface's own
        // setting even while the stage itself is hidden, where isVisible would say false.
        const bool visible = m_videoSurface->isVisibleTo(m_videoSurface->parentWidget());
        m_videoSurface->setParent(this);
        m_videoSurface->setVisible(visible);
    }
    m_videoSurface->setGeometry(scaled(14), scaled(90), scaled(288), scaled(216));
    m_videoSurface->raise();
}

void LuStudentVideoWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QColor(255, 173, 31));
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setBold(true);
    // A font's pixel size must be above 0, which scaled() may not give for a very small tile.
    font.setPixelSize(qMax(1, scaled(25)));
    painter.setFont(font);
    if (m_videoState != 0) {
        painter.drawText(QRect(scaled(254), scaled(34), scaled(72), scaled(26)), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("x%1").arg(m_awardCount));
        font.setPixelSize(qMax(1, scaled(23)));
        painter.setFont(font);
        painter.drawText(
            QRect(scaled(13), scaled(36), scaled(174), scaled(32)), Qt::AlignLeft | Qt::AlignVCenter, m_studentName);
        painter.drawPixmap(scaled(189), scaled(23),
            m_diamondPixmap.scaled(scaled(56), scaled(45), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    // Must match the diamond's position above; it is also set for an empty seat, where no diamond
    // is drawn.
    m_awardAnchor = QPoint(scaled(189), scaled(23));
    if (!m_statePixmap.isNull())
        painter.drawPixmap(scaled(14), scaled(90),
            m_statePixmap.scaled(scaled(288), scaled(216), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void LuStudentVideoWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    // On the stage the geometry is in the stage's coordinates, so a resize of the tile leaves it
    // alone; placeVideoSurface applies the new scale on the return.
    if (m_videoSurface->parentWidget() == this)
        placeVideoSurface();
}
