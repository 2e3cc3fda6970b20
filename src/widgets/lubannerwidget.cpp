#include "widgets/lubannerwidget.h"

#include <QLabel>
#include <QMouseEvent>

LuBannerWidget::LuBannerWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuBannerWidget"));
    setWindowFlags(Qt::FramelessWindowHint);
    captionLabel = new QLabel(this);
    captionLabel->setObjectName(QStringLiteral("captionLabel"));
    captionLabel->setAlignment(Qt::AlignCenter);
    captionLabel->setText(QStringLiteral("Hello world"));
    captionLabel->hide();
}

void LuBannerWidget::mousePressEvent(QMouseEvent* event)
{
    pressPosition = event->pos();
}

void LuBannerWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->pos() == pressPosition) {
        emit sigBannerClicked();
    }
}

void LuBannerWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
}

void LuBannerWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    captionLabel->setGeometry(scaled(263), scaled(100), scaled(430), scaled(50));
}
