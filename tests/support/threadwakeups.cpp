/*
 * Reads the kernel's files under /proc/self/task, so it needs Linux. A test keeps the map from
 * threads(), lets the code under test run, and gives the map to newThreads(), whose ids wakeups()
 * accepts.
 */
#include "support/threadwakeups.h"

#include <QDir>
#include <QFile>

namespace {
QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A thread can end between the folder listing and this read; its file then yields an empty
    // array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

QMap<qint64, QString> LuThreadWakeups::threads()
{
    QMap<qint64, QString> list;
    for (const QString& entry : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        list.insert(entry.toLongLong(),
            QString::fromUtf8(readFile(QStringLiteral("/proc/self/task/%1/comm").arg(entry)).trimmed()));
    return list;
}

QStringList LuThreadWakeups::names()
{
    return threads().values();
}

qint64 LuThreadWakeups::wakeups(qint64 tid)
{
    const QByteArray status = readFile(QStringLiteral("/proc/self/task/%1/status").arg(tid));
    for (const QByteArray& line : status.split('\n')) {
        // startsWith passes over the nonvoluntary_ctxt_switches line, which contains the same
        // text.
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return -1;
}

qint64 LuThreadWakeups::wakeups(const QList<qint64>& tids)
{
    qint64 sum = 0;
    // qMax keeps the -1 of an ended thread out: 5, -1 and 7 give 12.
    for (qint64 tid : tids)
        sum += qMax<qint64>(0, wakeups(tid));
    return sum;
}

QList<qint64> LuThreadWakeups::newThreads(const QMap<qint64, QString>& before, const QString& name)
{
    QList<qint64> born;
    const QMap<qint64, QString> now = threads();
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (!before.contains(it.key()) && (name.isEmpty() || it.value() == name))
            born.append(it.key());
    }
    return born;
}
