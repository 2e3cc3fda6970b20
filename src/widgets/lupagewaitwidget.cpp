#include "widgets/lupagewaitwidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStyleOption>

#include "app/lumainwindow.h"

namespace {
QPointer<LuPageWaitWidget> waitWidget;
}

LuPageWaitWidget* LuPageWaitWidget::instance()
{
    if (!waitWidget) {
        waitWidget = new LuPageWaitWidget(LuMainWindow::instance());
    }
    return waitWidget;
}

LuPageWaitWidget::LuPageWaitWidget(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool)
{
    setObjectName(QStringLiteral("LuPageWaitWidget"));
    setAttribute(Qt::WA_TranslucentBackground);

    animation = new QPropertyAnimation(this, QByteArrayLiteral("rotate"), this);
    animation->setDuration(1000);
    animation->setLoopCount(-1);
    animation->setStartValue(0);
    animation->setEndValue(59);

    // The pictures of the screens are loaded from files on demand; keeping decoded copies around
    // application-wide only costs memory.
    QPixmapCache::setCacheLimit(1);

    picture.load(QStringLiteral(":/images/common/wait.png"));
    setStyleSheet(QStringLiteral("QWidget{background-color:rgba(10,10,10,0.5);}"));
    hide();
}

void LuPageWaitWidget::start(const QRect& rect)
{
    if (!picture.isNull() && rect.size() != picture.size()) {
        picture = picture.scaled(rect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        ++scaleCount;
    }
    showNormal();
    raise();
    animation->start();
}

void LuPageWaitWidget::stop()
{
    animation->stop();
    hide();
}

int LuPageWaitWidget::rotate() const
{
    return angle;
}

void LuPageWaitWidget::setRotate(int step)
{
    angle = step * 6;
    update();
}

QSize LuPageWaitWidget::pictureSize() const
{
    return picture.size();
}

int LuPageWaitWidget::pictureScaleCount() const
{
    return scaleCount;
}

bool LuPageWaitWidget::isAnimating() const
{
    return animation->state() == QAbstractAnimation::Running;
}

void LuPageWaitWidget::paintEvent(QPaintEvent* event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);

    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.resetTransform();
    painter.translate(width() / 2, height() / 2);
    painter.rotate(angle);
    painter.drawPixmap(-picture.width() / 2, -picture.height() / 2, picture);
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
