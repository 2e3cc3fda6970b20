/*
 * Compares pixels of an image with a colour, channel by channel and ignoring alpha, to find the
 * extent or the share of what was drawn. Both measurements clip the box to the image first, so a
 * box reaching outside it is harmless.
 */
#include "support/picturecheck.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool near(QRgb pixel, const QColor& colour, int tolerance)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance
        && std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

} // namespace

QRect LuPictureCheck::inkBounds(const QImage& image, const QRect& box, const QColor& background, int tolerance)
{
    const QRect area = box & image.rect();
    // The bounds start inside out: for columns 0 to 9, left is 10 and right is -1. Ink at columns
    // 3 and 5 turns them into 3 and 5; without ink right stays below left, which gives the empty
    // result.
    int left = area.right() + 1;
    int right = area.left() - 1;
    int top = area.bottom() + 1;
    int bottom = area.top() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (near(image.pixel(x, y), background, tolerance))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < left ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

double LuPictureCheck::colourShare(const QImage& image, const QRect& box, const QColor& colour, int tolerance)
{
    const QRect area = box & image.rect();
    if (area.isEmpty())
        return 0.0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (near(image.pixel(x, y), colour, tolerance))
                ++count;
        }
    }
    return double(count) / (area.width() * area.height());
}
