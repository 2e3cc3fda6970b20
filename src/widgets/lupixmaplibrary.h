#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// The pictures built into the program (":/" paths), decoded once and shared: every caller gets the
// same decoded copy (equal QPixmap::cacheKey()), however small the application-wide pixmap cache is
// kept (the wait overlay and the video tiles hold it at 1 KB, so Qt's own loads decode a picture
// again at each use). Pictures from files outside the program are read again at each call, since
// the file may have changed. GUI thread only, like QPixmap.
class LuPixmapLibrary {
public:
    // The picture at path; null when it does not load.
    static QPixmap pixmap(const QString& path);
    // How a picture is brought to a size: stretched whole, or its middle cut to the shape of the
    // size first (the largest rectangle of that shape), so that nothing is distorted.
    enum class Fit { Stretch, Crop };
    // The picture brought to size with smooth scaling; one copy per built-in picture, size and fit.
    // Null when it does not load; an empty size answers the picture as it is.
    static QPixmap scaled(const QString& path, const QSize& size, Fit fit = Fit::Stretch);
    // An icon of the shared picture.
    static QIcon icon(const QString& path);

    // The built-in pictures decoded so far (a repeated request decodes nothing); for tests.
    static int decodeCount();
    // Forgets every shared picture; pictures already handed out stay valid.
    static void clear();
};
