#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class LuMessageBox;

// What a test can see of an open message box.
struct LuMessageBoxView {
    int kind = -1;
    QString text;
    QString countText;
    // Object names of the buttons that are shown ("confirmButton", "cancelButton", "wideButton", "closeButton").
    QStringList visibleButtons;
    QString confirmCaption;
    QString cancelCaption;
    QString wideCaption;
};

// Drives the modal LuMessageBox of the code under test. The static functions block in exec(), so a test
// schedules the answer first and then makes the call:
//
//     LuMessageBoxDriver::pressWhenShown("confirmButton");
//     QVERIFY(LuMessageBox::showQuestion(...));
class LuMessageBoxDriver {
public:
    using Inspector = std::function<void(LuMessageBox*)>;

    // The top-most shown message box (the active modal widget first), or null.
    static LuMessageBox* openBox();
    // Spins the event loop until a message box is shown; null after the timeout.
    static LuMessageBox* waitForBox(int timeoutMs = 5000);
    static LuMessageBoxView read(const LuMessageBox* box);
    // Clicks the shown child button of that object name; false when there is none.
    static bool press(LuMessageBox* box, const QString& buttonName);

    // From the event loop: waits for a shown message box other than `skip`, hands it to the inspector
    // (when given), then clicks the named button. Gives up silently after the timeout.
    static void pressWhenShown(const QString& buttonName, const Inspector& inspect = {}, int timeoutMs = 5000,
        const LuMessageBox* skip = nullptr);
    // The same, then the inspector alone: for tests that answer with a key or wait for the dialog itself.
    static void whenShown(const Inspector& inspect, int timeoutMs = 5000, const LuMessageBox* skip = nullptr);
};
