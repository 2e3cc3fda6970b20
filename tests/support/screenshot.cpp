/*
 * Turns a widget or the primary screen into a pixmap and writes it as PNG, creating the target
 * folder when needed. A null widget, missing screen, null pixmap or failed write gives an empty
 * path.
 */
#include "support/screenshot.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace {

QString save(const QPixmap& pixmap, const QString& name)
{
    if (pixmap.isNull())
        return QString();
    const QString dir = LuScreenshot::directory();
    if (!QDir().mkpath(dir))
        return QString();
    QString fileName = name;
    // "login" becomes "login.png", while "login.PNG" stays as it is. Saving under the same name
    // again replaces the earlier picture.
    if (!fileName.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        fileName += QLatin1String(".png");
    const QString path = QDir(dir).filePath(fileName);
    return pixmap.save(path, "PNG") ? path : QString();
}

} // namespace

QString LuScreenshot::directory()
{
    const QString configured = qEnvironmentVariable("LU_SCREENSHOT_DIR");
    return configured.isEmpty() ? QDir::tempPath() : configured;
}

QString LuScreenshot::grabWidget(QWidget* widget, const QString& name)
{
    return widget ? save(widget->grab(), name) : QString();
}

QString LuScreenshot::grabScreen(const QString& name)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? save(screen->grabWindow(0), name) : QString();
}
