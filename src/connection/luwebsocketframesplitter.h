#pragma once

#include <QStringList>

// Cuts one received classroom frame into the JSON texts written back to back in it ("}{"). A cut is
// made only where a top-level object ends and the next one begins at once: a "}{" inside a string
// value, or between nested objects, is left alone. Stateless; safe on any thread.
class LuWebSocketFrameSplitter {
public:
    LuWebSocketFrameSplitter() = delete;

    // The pieces in frame order; joined again they give the frame exactly. A frame without such a
    // boundary, JSON or not, comes back as the one piece it is.
    static QStringList split(const QString& frame);
};
