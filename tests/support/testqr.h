#pragma once

#include <QImage>
#include <QString>

// QR codes in tests, read back with zbarimg.
class LuTestQr {
public:
    // The text of the QR code in the image, which gets a white quiet zone of margin pixels first;
    // "" when zbarimg found none (or is missing).
    static QString decode(const QImage& image, int margin = 40);
};
