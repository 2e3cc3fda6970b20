/*
 * Loads pictures and keeps the decoded built-in ones in a cache bounded by their size in memory.
 * pixmap() and scaled() look a key up through shared(), which runs the maker on a miss; the maker
 * of a scaled picture asks pixmap() for the original, so that one is cached too. Paths without a
 * leading ':' bypass the cache.
 */
#include "widgets/lupixmaplibrary.h"

#include <QCache>
#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <functional>

namespace {
// Every picture of the program decoded together is about 14 MB; the bound leaves room for the
// scaled copies of a few window sizes. The cost is in KiB.
constexpr int s_limitKiB = 64 * 1024;

struct Library {
    QCache<QString, QPixmap> pictures { s_limitKiB };
    int decodes = 0;
};

Library& library()
{
    static Library s_library;
    static const bool s_clearedAtExit = [] {
        // Decoded pictures go with the application, before the platform that made them.
        qAddPostRoutine(LuPixmapLibrary::clear);
        return true;
    }();
    Q_UNUSED(s_clearedAtExit)
    return s_library;
}

bool isBuiltIn(const QString& path)
{
    return path.startsWith(QLatin1Char(':'));
}

int costOf(const QPixmap& pixmap)
{
    // The product is taken in 64 bits before the division. A 1920x1080 picture of depth 32 costs
    // 8100 KiB; a tiny one still costs 1, so that it counts towards the bound.
    return std::max(1, int(qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8 / 1024));
}

QPixmap shared(const QString& key, const std::function<QPixmap()>& make)
{
    Library& lib = library();
    if (const QPixmap* found = lib.pictures.object(key))
        return *found;
    const QPixmap made = make();
    // A null picture is not stored, so a failed load is tried again at the next request.
    if (!made.isNull())
        lib.pictures.insert(key, new QPixmap(made), costOf(made));
    return made;
}
} // namespace

QPixmap LuPixmapLibrary::pixmap(const QString& path)
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    if (!isBuiltIn(path))
        return QPixmap(path);
    return shared(path, [&path] {
        QPixmap decoded(path);
        if (!decoded.isNull())
            ++library().decodes;
        return decoded;
    });
}

QPixmap LuPixmapLibrary::scaled(const QString& path, const QSize& size, Fit fit)
{
    if (size.isEmpty())
        return pixmap(path);
    const auto make = [&] {
        QPixmap picture = pixmap(path);
        if (picture.isNull())
            return picture;
        if (fit == Fit::Crop) {
            // The largest rectangle of the wanted shape inside the picture: for a size of 100x100
            // and a picture of 400x300 it is 300x300, cut from x = 50, y = 0.
            const QSize kept = size.scaled(picture.size(), Qt::KeepAspectRatio);
            picture = picture.copy(
                QRect(QPoint((picture.width() - kept.width()) / 2, (picture.height() - kept.height()) / 2), kept));
        }
        return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    if (!isBuiltIn(path))
        return make();
    // Keys of scaled copies begin with a digit and those of originals with ':', so the two cannot
    // collide in the one cache.
    const QString key
        = QStringLiteral("%1x%2%3").arg(size.width()).arg(size.height()).arg(fit == Fit::Crop ? 'c' : 's');
    return shared(key + path, make);
}

QIcon LuPixmapLibrary::icon(const QString& path)
{
    const QPixmap picture = pixmap(path);
    return picture.isNull() ? QIcon() : QIcon(picture);
}

int LuPixmapLibrary::decodeCount()
{
    return library().decodes;
}

void LuPixmapLibrary::clear()
{
    library().pictures.clear();
}
