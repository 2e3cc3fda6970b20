#include "platform/system/lusystemcalllog.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
constexpr int kMaxEntries = 500;

QMutex& logMutex()
{
    static QMutex mutex;
    return mutex;
}

QStringList& logEntries()
{
    static QStringList entries;
    return entries;
}
} // namespace

void LuSystemCallLog::record(const QString& entry)
{
    QMutexLocker locker(&logMutex());
    QStringList& entries = logEntries();
    entries.append(entry);
    while (entries.size() > kMaxEntries)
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
