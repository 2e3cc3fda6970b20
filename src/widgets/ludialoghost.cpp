/*
 * Keeps the registered window in a function-local static guarded pointer that setter and getter
 * share.
 */
#include "widgets/ludialoghost.h"

#include <QPointer>
#include <QWidget>

namespace {
QPointer<QWidget>& registeredWindow()
{
    static QPointer<QWidget> s_window;
    return s_window;
}
} // namespace

void LuDialogHost::setWindow(QWidget* window)
{
    registeredWindow() = window;
}

QWidget* LuDialogHost::window()
{
    return registeredWindow().data();
}
