/*
 * Adopts a widget and, on a resize, gives it a fixed size by the current scale and centres it.
 */
#include "live/lulivecontainwidget.h"

LuLiveContainWidget::LuLiveContainWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuLiveContainWidget"));
    setUseDesktopScale(false);
    setBaseSize(1920, 1020);
    setStyleSheet(QStringLiteral("QWidget{background:rgb(217,244,255);}"));
}

void LuLiveContainWidget::setContentWidget(QWidget* widget)
{
    if (!widget) {
        return;
    }
    m_content = widget;
    // setParent hides the widget; nothing here shows it, and its size and place come with the next
    // resize event.
    widget->setParent(this);
}

QWidget* LuLiveContainWidget::contentWidget() const
{
    return m_content;
}

void LuLiveContainWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    // The pointer is also null once the content has been destroyed elsewhere.
    if (!m_content)
        return;
    const QSize size(scaled(1306), scaled(1020));
    m_content->setFixedSize(size);
    m_content->move(width() / 2 - size.width() / 2, height() / 2 - size.height() / 2);
}
