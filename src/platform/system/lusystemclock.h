#pragma once

#include <QDateTime>
#include <QList>

// Setting the machine's clock. On Linux the client may not change the clock of the machine: the
// request is recorded (LuSystemCallLog and requests()) and written to Qt's message output, and
// the clock stays as it is.
class LuSystemClock {
public:
    // The wished time in UTC, to the second.
    static void setSystemTimeUtc(const QDateTime& utc);
    static QList<QDateTime> requests();
    static void clearRequests();
};
