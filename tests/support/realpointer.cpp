/*
 * Runs xdotool once per request and blocks until it ends, so the resulting mouse events are
 * handled only when the caller gets back to its event loop.
 */
#include "support/realpointer.h"

#include <QProcess>
#include <QStringList>
#include <QWidget>

namespace {
bool xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    // A tool that cannot be started also ends up here, not just one that hangs.
    if (!tool.waitForFinished(5000)) {
        tool.kill();
        tool.waitForFinished(1000);
        return false;
    }
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}
} // namespace

bool LuRealPointer::moveTo(const QPoint& screenPosition)
{
    return xdotool(
        { QStringLiteral("mousemove"), QString::number(screenPosition.x()), QString::number(screenPosition.y()) });
}

bool LuRealPointer::click(const QPoint& screenPosition)
{
    return xdotool({ QStringLiteral("mousemove"), QString::number(screenPosition.x()),
        QString::number(screenPosition.y()), QStringLiteral("click"), QStringLiteral("1") });
}

bool LuRealPointer::click(const QWidget* widget)
{
    // The pointer needs screen coordinates: the centre of a 100 by 40 widget is (49, 19) before
    // mapping.
    return widget && widget->isVisible() && click(widget->mapToGlobal(widget->rect().center()));
}
