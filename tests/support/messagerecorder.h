#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the messages that Qt and the program write (debug, warnings, ...) while it lives, for a
// test that must see none of some kind; they still reach the previous handler too. One recorder at
// a time, on any thread.
class LuMessageRecorder {
public:
    LuMessageRecorder();
    ~LuMessageRecorder();
    LuMessageRecorder(const LuMessageRecorder&) = delete;
    LuMessageRecorder& operator=(const LuMessageRecorder&) = delete;

    // The messages so far that contain the text.
    QStringList containing(const QString& text) const;

private:
    QtMessageHandler m_previous = nullptr;
};
