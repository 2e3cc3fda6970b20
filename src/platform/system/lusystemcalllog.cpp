/*
 * One process-wide list of text entries behind one mutex. Both are function-local statics, built
 * on first use, so code that runs during static initialisation can already record. Readers get a
 * copy made under the lock.
 */
#include "platform/system/lusystemcalllog.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
constexpr int s_maxEntries = 500;

QMutex& logMutex()
{
    static QMutex s_mutex;
    return s_mutex;
}

QStringList& logEntries()
{
    static QStringList s_entries;
    return s_entries;
}
} // namespace

void LuSystemCallLog::record(const QString& entry)
{
    QMutexLocker locker(&logMutex());
    QStringList& entries = logEntries();
    entries.append(entry);
    while (entries.size() > s_maxEntries)
        entries.removeFirst();
}

QStringList LuSystemCallLog::entries()
{
    QMutexLocker locker(&logMutex());
    return logEntries();
}

void LuSystemCallLog::clear()
{
    QMutexLocker locker(&logMutex());
    logEntries().clear();
}
