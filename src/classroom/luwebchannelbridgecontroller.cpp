/*
 * Creates the bridge on the first instance() call and never deletes it. It keeps the live screen
 * in a QPointer, so liveWidget() returns null once that widget is destroyed.
 */
#include "classroom/luwebchannelbridgecontroller.h"

#include "classroom/lustudentlivewidget.h"

LuWebChannelBridgeController* LuWebChannelBridgeController::instance()
{
    static LuWebChannelBridgeController* const controller = new LuWebChannelBridgeController;
    return controller;
}

LuWebChannelBridgeController::LuWebChannelBridgeController()
    : QObject(nullptr)
{
}

LuStudentLiveWidget* LuWebChannelBridgeController::liveWidget() const
{
    return live;
}

void LuWebChannelBridgeController::setLiveWidget(LuStudentLiveWidget* widget)
{
    live = widget;
}
