/*
 * Sets up a container with a 1920 x 1020 base that takes in a content widget.
 */
#include "classroom/lulivecontainwidget.h"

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
    content = widget;
    // Qt hides a widget when its parent changes, so it must be shown again afterwards.
    widget->setParent(this);
}

QWidget* LuLiveContainWidget::contentWidget() const
{
    return content;
}
