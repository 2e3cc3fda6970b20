#pragma once

#include <QObject>

// Key presses and releases of the whole application, as the program's native event filters expect
// to see them: every key event that Qt delivers to any object is first handed to the application's
// native event filters as a key message (LuNativeMessage::KeyDown or KeyUp with the virtual key);
// when a filter stops the message, the key event is dropped. GUI thread only.
class LuKeySource : public QObject {
    Q_OBJECT

public:
    // Installs the one source on the application (a child of it); idempotent.
    static void install();
    static bool isInstalled();

    // The virtual key of a Qt key, 0 when it has none here.
    static quintptr virtualKey(int qtKey);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit LuKeySource(QObject* parent);
};
