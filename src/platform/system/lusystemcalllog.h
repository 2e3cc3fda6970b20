#pragma once

#include <QStringList>

// Record of the calls that the system layer received (commands run, processes ended, clock
// requests), oldest first, so that tests can see what the client asked of the platform.
// Thread-safe; keeps the last 500 entries.
class LuSystemCallLog {
public:
    static void record(const QString& entry);
    static QStringList entries();
    static void clear();
};
