#pragma once

class QWidget;

// The window that owns the kit's dialogs and its wait overlay, and over which they centre. The
// program's main window registers itself when it is built, so that the kit does not need to know
// which window that is. While none is registered (and after the registered one is deleted) the
// kit's windows have no parent. GUI thread.
class LuDialogHost {
public:
    static void setWindow(QWidget* window);
    static QWidget* window();
};
