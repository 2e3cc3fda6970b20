#pragma once

#include <QPoint>

class QWidget;

// The X pointer itself, moved and clicked through the X server (xdotool), as a person's mouse is: the
// events reach the program the way a real click does, through the window under the pointer. Each call
// waits for the tool (a few seconds at most) and tells whether it ran.
class LuRealPointer {
public:
    static bool moveTo(const QPoint& screenPosition);
    static bool click(const QPoint& screenPosition);
    // A click at the centre of a widget as it stands on the screen.
    static bool click(const QWidget* widget);
};
