// The application object keeps the event loop alive when a slot throws a standard exception.
#include <stdexcept>

#include <QStringList>
#include <QTimer>

#include "app/luapplication.h"

namespace {
// Kept at file scope because a message handler is a plain function and can't capture anything.
QStringList s_critical;

void collect(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg)
        s_critical << text;
}
} // namespace

int main(int argc, char* argv[])
{
    LuApplication app(argc, argv);
    qInstallMessageHandler(collect);
    bool ranAfterThrow = false;
    // Both timers fire only inside exec(). The first throws through the application's event
    // delivery; the second can run, and quit, only if the loop survived that.
    QTimer::singleShot(0, &app, [] { throw std::runtime_error("lost connection"); });
    QTimer::singleShot(20, &app, [&] {
        ranAfterThrow = true;
        app.quit();
    });
    const int code = app.exec();
    qInstallMessageHandler(nullptr);

    // quit() makes exec() return 0, and exactly one critical line must have been logged.
    const bool ok = code == 0 && ranAfterThrow && s_critical.size() == 1
        && s_critical.first() == QStringLiteral("application notify catch exception:lost connection");
    printf("%s: critical lines %d, first \"%s\", loop went on %d\n", ok ? "PASS" : "FAIL", int(s_critical.size()),
        s_critical.value(0).toUtf8().constData(), int(ranAfterThrow));
    return ok ? 0 : 1;
}
