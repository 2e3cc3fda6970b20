/*
 * Turns a wished time into a call log entry, an info message and an item of a mutex-guarded list,
 * and never touches the clock.
 */
#include "platform/system/lusystemclock.h"

#include "platform/system/lusystemcalllog.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex& requestMutex()
{
    static QMutex s_mutex;
    return s_mutex;
}

QList<QDateTime>& requestList()
{
    static QList<QDateTime> s_list;
    return s_list;
}
} // namespace

void LuSystemClock::setSystemTimeUtc(const QDateTime& utc)
{
    const QDateTime wished = utc.toUTC();
    // The text drops fractions of a second; the list keeps the full value.
    const QString text = wished.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    LuSystemCallLog::record(QStringLiteral("set system time (UTC) ") + text);
    qInfo().noquote()
        << QStringLiteral("LuSystemClock: request to set the system clock to %1 UTC recorded, not applied").arg(text);
    // Locked only now, so this mutex is never held together with the call log's own.
    QMutexLocker locker(&requestMutex());
    requestList().append(wished);
}

QList<QDateTime> LuSystemClock::requests()
{
    QMutexLocker locker(&requestMutex());
    return requestList();
}

void LuSystemClock::clearRequests()
{
    QMutexLocker locker(&requestMutex());
    requestList().clear();
}
