#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The threads of this process as the kernel counts them: their names and how often each went to
// sleep (voluntary context switches, so as often as it was woken again).
namespace LuThreadWakeups {
// Thread id to name.
QMap<qint64, QString> threads();
QStringList names();
// Voluntary context switches of one thread; -1 when it is gone.
qint64 wakeups(qint64 tid);
// Summed over the given threads (those gone count nothing).
qint64 wakeups(const QList<qint64>& tids);
// Threads born since `before` was taken, with `name` or every one when `name` is empty.
QList<qint64> newThreads(const QMap<qint64, QString>& before, const QString& name = QString());
} // namespace LuThreadWakeups
