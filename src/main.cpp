#include <sys/stat.h>

#include <QCoreApplication>

#include "app/luapplication.h"
#include "platform/system/luallocatorpolicy.h"

int main(int argc, char* argv[])
{
    // Whatever the program and its helper processes (the web engine's) create under the user's folders
    // is the user's alone.
    ::umask(S_IRWXG | S_IRWXO);
    LuAllocatorPolicy::limitArenas();
    QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
    if (!qEnvironmentVariableIsSet("QT_DEVICE_PIXEL_RATIO") && !qEnvironmentVariableIsSet("QT_AUTO_SCREEN_SCALE_FACTOR")
        && !qEnvironmentVariableIsSet("QT_SCALE_FACTOR") && !qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS"))
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);

    LuApplication app(argc, argv);
    if (app.isRunning()) {
        qWarning("%s", QStringLiteral("只能启动一个进程！").toUtf8().constData());
        return 0;
    }
    return app.run();
}
