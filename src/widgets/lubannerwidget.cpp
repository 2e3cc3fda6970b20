/*
 * Turns a press and release on the banner into sigBannerClicked() and keeps a hidden caption label
 * placed in scaled design coordinates.
 */
#include "widgets/lubannerwidget.h"

#include <QLabel>
#include <QMouseEvent>

LuBannerWidget::LuBannerWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuBannerWidget"));
    setWindowFlags(Qt::FramelessWindowHint);
    m_captionLabel = new QLabel(this);
    m_captionLabel->setObjectName(QStringLiteral("captionLabel"));
    m_captionLabel->setAlignment(Qt::AlignCenter);
    m_captionLabel->setText(QStringLiteral("Hello world"));
    m_captionLabel->hide();
}

void LuBannerWidget::mousePressEvent(QMouseEvent* event)
{
    m_pressPosition = event->pos();
}

void LuBannerWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // The match is exact: a press at (10, 10) released at (11, 10) is no click. The mouse button
    // is not examined, so the right one counts too.
    if (event->pos() == m_pressPosition) {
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
    m_captionLabel->setGeometry(scaled(263), scaled(100), scaled(430), scaled(50));
}
