/*
 * Validates hosts and image names, runs ping through LuCommandRunner, and finds and kills
 * processes by reading /proc directly. Process lookups start from the numeric directories of
 * /proc; each process is then named by imageNameOf() and its state and parent are taken from its
 * stat file. A process can vanish between any two of these reads, so a failed read yields an empty
 * value or -1 instead of an error. Kill requests, and the refused hosts and names, go to
 * LuSystemCallLog.
 */
#include "platform/system/lusystemcommands.h"

#include "platform/system/lusystemcalllog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {
QByteArray readProcFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QList<qint64> allPids()
{
    QList<qint64> pids;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool ok = false;
        // Only directories with a purely numeric name are processes; others, such as "sys", fail
        // the conversion.
        const qint64 pid = name.toLongLong(&ok);
        if (ok && pid > 0)
            pids.append(pid);
    }
    return pids;
}

// The fields of /proc/<pid>/stat after the comm field (which may hold blanks and ')'): state first,
// then the parent id.
QList<QByteArray> statFields(qint64 pid)
{
    const QByteArray stat = readProcFile(QStringLiteral("/proc/%1/stat").arg(pid));
    // Searching from the end copes with a ')' inside the name: "7 (a) b) S 1 7" leaves "S 1 7", so
    // field 0 is the state and field 1 the parent.
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    return stat.mid(close + 1).trimmed().split(' ');
}

qint64 parentPid(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    // -1 also stands for a process that has gone. No real process has that id, so such entries in
    // the child map of killProcessTree() are never reached.
    if (fields.size() < 2)
        return -1;
    bool ok = false;
    const qint64 ppid = fields.at(1).toLongLong(&ok);
    return ok ? ppid : -1;
}

// A process that has ended but was not yet reaped runs nothing any more.
bool isRunning(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return !fields.isEmpty() && fields.first() != "Z" && fields.first() != "X";
}
} // namespace

bool LuSystemCommands::isValidHost(const QString& host)
{
    // A leading '-' would make ping read the host as an option. 253 is the longest DNS name in
    // text form.
    if (host.isEmpty() || host.size() > 253 || host.startsWith(QLatin1Char('-')))
        return false;
    // Each label has 1 to 63 characters (1 + 61 + 1) and neither starts nor ends with a hyphen.
    // Dotted IPv4 addresses match here too, so only IPv6 needs the second check.
    static const QRegularExpression s_name(QStringLiteral(
        "^[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\.?$"));
    if (s_name.match(host).hasMatch())
        return true;
    // Limits the characters before QHostAddress parses the text, so a scoped address such as
    // "fe80::1%eth0" is refused.
    static const QRegularExpression s_ipv6Chars(QStringLiteral("^[0-9A-Fa-f:.]+$"));
    if (!s_ipv6Chars.match(host).hasMatch())
        return false;
    QHostAddress address;
    return address.setAddress(host) && address.protocol() == QAbstractSocket::IPv6Protocol;
}

bool LuSystemCommands::isValidImageName(const QString& name)
{
    static const QRegularExpression s_pattern(QStringLiteral("^[A-Za-z0-9_+][A-Za-z0-9._+-]{0,254}$"));
    return s_pattern.match(name).hasMatch();
}

LuCommandResult LuSystemCommands::ping(const QString& host)
{
    if (!isValidHost(host)) {
        LuSystemCallLog::record(QStringLiteral("ping refused host ") + host);
        return {};
    }
    // No time limit of our own, as on Windows: "-W 1" bounds the wait for the answer.
    return LuCommandRunner::run(QStringLiteral("ping"),
        { QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"), QStringLiteral("1"), host }, -1);
}

QString LuSystemCommands::imageNameOf(qint64 pid)
{
    const QString dir = QStringLiteral("/proc/%1").arg(pid);
    QString exe = QFile::symLinkTarget(dir + QStringLiteral("/exe"));
    if (!exe.isEmpty()) {
        // The kernel appends this to the link target once the program file has been unlinked, for
        // example by an update while it runs.
        static const QLatin1String s_deleted(" (deleted)");
        if (exe.endsWith(s_deleted))
            exe.chop(s_deleted.size());
        return QFileInfo(exe).fileName();
    }
    const QByteArray cmdline = readProcFile(dir + QStringLiteral("/cmdline"));
    // Arguments are separated by NUL bytes; without one, the whole content is the first word.
    const QByteArray first = cmdline.left(cmdline.indexOf('\0') < 0 ? cmdline.size() : cmdline.indexOf('\0'));
    if (!first.isEmpty())
        return QFileInfo(QString::fromLocal8Bit(first)).fileName();
    return QString::fromLocal8Bit(readProcFile(dir + QStringLiteral("/comm")).trimmed());
}

QList<qint64> LuSystemCommands::processIds(const QString& imageName)
{
    QList<qint64> result;
    if (!isValidImageName(imageName))
        return result;
    const QList<qint64> pids = allPids();
    for (qint64 pid : pids) {
        // A zombie has no exe link and an empty command line but still has its comm name, so it
        // can match by name; the state check keeps it out.
        if (imageNameOf(pid) == imageName && isRunning(pid))
            result.append(pid);
    }
    return result;
}

bool LuSystemCommands::killProcessTree(const QString& imageName)
{
    if (!isValidImageName(imageName)) {
        LuSystemCallLog::record(QStringLiteral("kill refused name ") + imageName);
        return false;
    }
    LuSystemCallLog::record(QStringLiteral("kill tree of ") + imageName);

    const qint64 self = QCoreApplication::applicationPid();
    QList<qint64> roots = processIds(imageName);
    // When the caller is the only match, the list becomes empty and the result is false.
    roots.removeAll(self);
    if (roots.isEmpty())
        return false;

    // Maps each parent id to its children, from a single pass over /proc.
    QMultiHash<qint64, qint64> children;
    const QList<qint64> pids = allPids();
    for (qint64 pid : pids)
        children.insert(parentPid(pid), pid);

    // Breadth-first from every root; each process once, the caller never.
    QList<qint64> targets;
    QList<qint64> queue = roots;
    while (!queue.isEmpty()) {
        const qint64 pid = queue.takeFirst();
        // A root can also be the child of another root. With roots 100 and 200, where 200 is a
        // child of 100, the queue sees 200 twice and this test drops the second. The caller's own
        // children are not followed through it either.
        if (pid == self || targets.contains(pid))
            continue;
        targets.append(pid);
        queue.append(children.values(pid));
    }

    bool allEnded = true;
    // Descendants first, so none of them is re-parented while its parent goes.
    for (int i = targets.size() - 1; i >= 0; --i) {
        // ESRCH means the process is already gone, which counts as ended. Any other error makes
        // the result false, but the loop still goes on to the remaining targets.
        if (::kill(static_cast<pid_t>(targets.at(i)), SIGKILL) != 0 && errno != ESRCH)
            allEnded = false;
    }
    return allEnded;
}
