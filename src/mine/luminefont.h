#pragma once

#include <algorithm>

#include <QFont>

// The personal centre's painted texts: "Microsoft YaHei" at a pixel size of at least 1.
inline QFont luMineFont(float pixels)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(std::max(1, int(pixels)));
    return font;
}
