#pragma once

// The resident memory and CPU time of this process and of every process below it (the web engine's),
// read from /proc: for the benchmarks that follow a class's memory.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>

#include <unistd.h>

struct Usage {
    double selfRssKb = 0;
    double treeRssKb = 0;
    double treePssKb = 0;
    double selfCpuMs = 0;
    double treeCpuMs = 0;
    int processes = 0;
};

// A "Key: value kB" line of a /proc file, in kB; 0 when absent.
inline double procValueKb(const QString& path, const QByteArray& key)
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

// Parent pid and CPU time (user + system, ms) of a process from /proc/<pid>/stat.
inline bool procStat(qint64 pid, qint64* parent, double* cpuMs)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    // The command name may hold blanks: the fields start after its closing parenthesis.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return false;
    *parent = fields.at(1).toLongLong();
    const double tick = double(sysconf(_SC_CLK_TCK));
    *cpuMs = (fields.at(11).toDouble() + fields.at(12).toDouble()) * 1000.0 / tick;
    return true;
}

inline Usage measureTree()
{
    const qint64 self = QCoreApplication::applicationPid();
    QMap<qint64, qint64> parents;
    QMap<qint64, double> cpu;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        qint64 parent = 0;
        double ms = 0;
        if (ok && procStat(pid, &parent, &ms)) {
            parents.insert(pid, parent);
            cpu.insert(pid, ms);
        }
    }
    QList<qint64> tree { self };
    for (int i = 0; i < tree.size(); ++i) {
        for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
            if (it.value() == tree.at(i) && !tree.contains(it.key()))
                tree.append(it.key());
        }
    }
    Usage usage;
    usage.processes = tree.size();
    for (const qint64 pid : tree) {
        const QString proc = QStringLiteral("/proc/%1/").arg(pid);
        const double rss = procValueKb(proc + QStringLiteral("status"), "VmRSS");
        usage.treeRssKb += rss;
        usage.treePssKb += procValueKb(proc + QStringLiteral("smaps_rollup"), "Pss");
        usage.treeCpuMs += cpu.value(pid);
        if (pid == self) {
            usage.selfRssKb = rss;
            usage.selfCpuMs = cpu.value(pid);
        }
    }
    return usage;
}
