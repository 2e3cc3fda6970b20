/*
 * Keeps the overlay in a QPointer, which turns null by itself when a parent deletes the widget;
 * instance() then builds a new one and destroyInstance() has nothing to delete.
 */
#include "classroom/luanimationwidget.h"

#include <QPointer>

namespace {
QPointer<LuAnimationWidget> animationWidget;
}

LuAnimationWidget* LuAnimationWidget::instance()
{
    if (!animationWidget) {
        animationWidget = new LuAnimationWidget;
    }
    return animationWidget;
}

void LuAnimationWidget::destroyInstance()
{
    delete animationWidget.data();
    animationWidget = nullptr;
}

LuAnimationWidget::LuAnimationWidget(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput)
{
    setObjectName(QStringLiteral("LuAnimationWidget"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Covers the overlay as a child widget, where the window flags no longer help.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMouseTracking(true);
}
