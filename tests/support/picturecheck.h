#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

// Looks at a rendered widget the way a person would: where something is drawn over a plain
// background, and how much of an area has one colour.
class LuPictureCheck {
public:
    // The smallest rectangle inside the box that holds every pixel differing from the background by
    // more than the tolerance in any channel; an empty rectangle when there is none. A text that
    // fits its box leaves the box's outermost rows and columns free.
    static QRect inkBounds(const QImage& image, const QRect& box, const QColor& background, int tolerance = 40);
    // The share of the box's pixels (0 to 1) within the tolerance of the colour.
    static double colourShare(const QImage& image, const QRect& box, const QColor& colour, int tolerance = 40);
};
