/*
 * Puts a translucent veil with a turning picture over the page for as long as the user waits.
 * start() fits the picture, shows and raises the window and runs an endless property animation.
 * The animation calls setRotate() with step numbers, which stores an angle and asks for a repaint,
 * and paintEvent() draws the picture turned by that angle. stop() ends the animation before it
 * hides the window.
 */
#include "widgets/lupagewaitwidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPropertyAnimation>
#include <QStyleOption>

#include "widgets/ludialoghost.h"
#include "widgets/lupixmaplibrary.h"

LuPageWaitWidget* LuPageWaitWidget::createInstance()
{
    return new LuPageWaitWidget(LuDialogHost::window());
}

LuPageWaitWidget::LuPageWaitWidget(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool)
{
    setObjectName(QStringLiteral("LuPageWaitWidget"));
    setAttribute(Qt::WA_TranslucentBackground);

    // The animation finds its target by name, so this text must stay equal to the Q_PROPERTY name
    // in the header.
    m_animation = new QPropertyAnimation(this, QByteArrayLiteral("rotate"), this);
    m_animation->setDuration(1000);
    m_animation->setLoopCount(-1);
    m_animation->setStartValue(0);
    // Ending at 59 and not 60 keeps the turn even: step 59 is 354 degrees and the loop goes on at
    // 0, whereas step 60 would show the same position as step 0.
    m_animation->setEndValue(59);

    // The pictures of the screens are loaded from files on demand; keeping decoded copies around
    // application-wide only costs memory.
    QPixmapCache::setCacheLimit(1);

    m_picture = LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/wait.png"));
    setStyleSheet(QStringLiteral("QWidget{background-color:rgba(10,10,10,0.5);}"));
    hide();
}

void LuPageWaitWidget::start(const QRect& rect)
{
    if (!m_picture.isNull() && rect.size() != m_picture.size()) {
        m_picture = m_picture.scaled(rect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        ++m_scaleCount;
    }
    showNormal();
    raise();
    m_animation->start();
}

void LuPageWaitWidget::stop()
{
    m_animation->stop();
    hide();
}

int LuPageWaitWidget::rotate() const
{
    return m_angle;
}

void LuPageWaitWidget::setRotate(int step)
{
    m_angle = step * 6;
    update();
}

QSize LuPageWaitWidget::pictureSize() const
{
    return m_picture.size();
}

int LuPageWaitWidget::pictureScaleCount() const
{
    return m_scaleCount;
}

bool LuPageWaitWidget::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void LuPageWaitWidget::paintEvent(QPaintEvent* event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A plain QWidget subclass does not draw its style sheet background by itself; this call
    // paints the veil, under the picture.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);

    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.resetTransform();
    // With the origin moved to the middle of the window, the rotation turns the picture about its
    // own centre: a 200x100 picture is drawn from (-100, -50).
    painter.translate(width() / 2, height() / 2);
    painter.rotate(m_angle);
    painter.drawPixmap(-m_picture.width() / 2, -m_picture.height() / 2, m_picture);
    painter.resetTransform();
}

// The veil blocks the page beneath while a request runs: a left click must reach nothing, not
// even the overlay's own handling. Other buttons go the usual way.
void LuPageWaitWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void LuPageWaitWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void LuPageWaitWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}
