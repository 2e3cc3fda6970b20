#pragma once

// What a process tree costs while it runs: CPU time and wake-ups per process and per thread, and
// resident memory, read from /proc. A wake-up is a voluntary context switch: a thread that went to
// sleep (and so woke up again); switches forced by the scheduler are left out, since they count
// the machine's load rather than the program's work.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace lubench {

struct ThreadUsage {
    qint64 tid = 0;
    QString name;
    double cpuMs = 0;
    qint64 wakeups = 0;
};

struct ProcessUsage {
    qint64 pid = 0;
    QString name;
    // The whole process, threads that have ended included.
    double cpuMs = 0;
    double rssKb = 0;
    double pssKb = 0;
    QList<ThreadUsage> threads;

    qint64 wakeups() const
    {
        qint64 sum = 0;
        for (const ThreadUsage& thread : threads)
            sum += thread.wakeups;
        return sum;
    }
};

// A "Key: value" line of a /proc file as a number (the first word of the value); 0 when absent.
inline double procValue(const QString& path, const QByteArray& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

// Name, parent pid and CPU time (user + system, ms) from a stat file of /proc.
inline bool procStat(const QString& path, QString* name, qint64* parent, double* cpuMs)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    // The command name may hold blanks: the fields start after its closing parenthesis.
    const int open = text.indexOf('(');
    const int close = text.lastIndexOf(')');
    if (open < 0 || close < open)
        return false;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return false;
    if (name)
        *name = QString::fromUtf8(text.mid(open + 1, close - open - 1));
    if (parent)
        *parent = fields.at(1).toLongLong();
    const double tick = double(sysconf(_SC_CLK_TCK));
    *cpuMs = (fields.at(11).toDouble() + fields.at(12).toDouble()) * 1000.0 / tick;
    return true;
}

inline ProcessUsage readProcess(qint64 pid, bool withMemory = true)
{
    ProcessUsage usage;
    usage.pid = pid;
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    procStat(proc + QStringLiteral("stat"), &usage.name, nullptr, &usage.cpuMs);
    if (withMemory) {
        usage.rssKb = procValue(proc + QStringLiteral("status"), "VmRSS");
        usage.pssKb = procValue(proc + QStringLiteral("smaps_rollup"), "Pss");
    }
    for (const QString& entry : QDir(proc + QStringLiteral("task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ThreadUsage thread;
        thread.tid = entry.toLongLong();
        const QString task = proc + QStringLiteral("task/") + entry + QLatin1Char('/');
        if (!procStat(task + QStringLiteral("stat"), &thread.name, nullptr, &thread.cpuMs))
            continue;
        thread.wakeups = qint64(procValue(task + QStringLiteral("status"), "voluntary_ctxt_switches"));
        usage.threads.append(thread);
    }
    return usage;
}

// The process and every process below it, the process first.
inline QList<qint64> processTree(qint64 root)
{
    QMap<qint64, qint64> parents;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        qint64 parent = 0;
        double ms = 0;
        if (ok && procStat(QStringLiteral("/proc/%1/stat").arg(pid), nullptr, &parent, &ms))
            parents.insert(pid, parent);
    }
    QList<qint64> tree { root };
    for (int i = 0; i < tree.size(); ++i) {
        for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
            if (it.value() == tree.at(i) && !tree.contains(it.key()))
                tree.append(it.key());
        }
    }
    return tree;
}

inline QList<ProcessUsage> readTree(qint64 root, bool withMemory = true)
{
    QList<ProcessUsage> tree;
    for (qint64 pid : processTree(root))
        tree.append(readProcess(pid, withMemory));
    return tree;
}

// What a process used between two readings: CPU and wake-ups of the process and of each thread
// (a thread born in between counts from its start); memory as at the end.
inline ProcessUsage difference(const ProcessUsage& start, const ProcessUsage& end)
{
    ProcessUsage used = end;
    used.cpuMs = end.cpuMs - start.cpuMs;
    for (ThreadUsage& thread : used.threads) {
        for (const ThreadUsage& before : start.threads) {
            if (before.tid == thread.tid) {
                thread.cpuMs -= before.cpuMs;
                thread.wakeups -= before.wakeups;
                break;
            }
        }
    }
    return used;
}

// The same for a tree, process by process; a process that was not there at the start counts whole.
inline QList<ProcessUsage> difference(const QList<ProcessUsage>& start, const QList<ProcessUsage>& end)
{
    QList<ProcessUsage> used;
    for (const ProcessUsage& process : end) {
        auto before
            = std::find_if(start.cbegin(), start.cend(), [&](const ProcessUsage& p) { return p.pid == process.pid; });
        used.append(before == start.cend() ? process : difference(*before, process));
    }
    return used;
}

// Threads of one name taken together (a pool's threads share theirs, and threads without a name
// of their own carry the process's), the busiest first; the main thread stands alone.
inline QList<ThreadUsage> threadsByName(const ProcessUsage& process)
{
    QMap<QString, ThreadUsage> byName;
    for (const ThreadUsage& thread : process.threads) {
        const QString name = thread.tid == process.pid ? QStringLiteral("(main thread)") : thread.name;
        ThreadUsage& sum = byName[name];
        sum.name = name;
        sum.cpuMs += thread.cpuMs;
        sum.wakeups += thread.wakeups;
        ++sum.tid; // the number of threads of that name
    }
    QList<ThreadUsage> list = byName.values();
    std::sort(list.begin(), list.end(), [](const ThreadUsage& a, const ThreadUsage& b) {
        return a.cpuMs != b.cpuMs ? a.cpuMs > b.cpuMs : a.wakeups > b.wakeups;
    });
    return list;
}

// One line per thread name, for a report on the standard output: "<label> <name> xN cpu_ms wakeups".
inline void printThreads(const char* label, const ProcessUsage& process, int limit = 12)
{
    const QList<ThreadUsage> threads = threadsByName(process);
    for (int i = 0; i < threads.size() && i < limit; ++i) {
        const ThreadUsage& thread = threads.at(i);
        std::printf("%s %-16s x%-3lld %8.0f ms %7lld wake-ups\n", label, qPrintable(thread.name),
            static_cast<long long>(thread.tid), thread.cpuMs, static_cast<long long>(thread.wakeups));
    }
}

} // namespace lubench
