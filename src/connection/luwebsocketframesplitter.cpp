#include "connection/luwebsocketframesplitter.h"

QStringList LuWebSocketFrameSplitter::split(const QString& frame)
{
    QStringList pieces;
    int pieceStart = 0;
    // Nesting of objects and arrays outside strings. Text that is not JSON may close more than it
    // opened; such a stray "}" also counts as the end of a top-level value.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    const int length = frame.size();
    for (int i = 0; i < length; ++i) {
        const QChar c = frame.at(i);
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == QLatin1Char('\\'))
                escaped = true;
            else if (c == QLatin1Char('"'))
                inString = false;
            continue;
        }
        switch (c.unicode()) {
        case '"':
            inString = true;
            break;
        case '{':
        case '[':
            ++depth;
            break;
        case ']':
            --depth;
            break;
        case '}':
            --depth;
            if (depth <= 0 && i + 1 < length && frame.at(i + 1) == QLatin1Char('{')) {
                pieces.append(frame.mid(pieceStart, i + 1 - pieceStart));
                pieceStart = i + 1;
                depth = 0;
            }
            break;
        default:
            break;
        }
    }
    pieces.append(pieceStart == 0 ? frame : frame.mid(pieceStart));
    return pieces;
}
