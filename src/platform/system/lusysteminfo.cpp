/*
 * Collects figures for a system report from Qt, /proc, system calls and processor instructions.
 * Each method reads afresh and keeps no state between calls. Sources that fail leave defaults,
 * zeros or a fallback, and only diskFreeBytes() reports failure to its caller.
 */
#include "platform/system/lusysteminfo.h"

#include <QFile>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QSysInfo>

#include <sys/resource.h>
#include <sys/sysinfo.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define LU_HAVE_X86 1
#endif

namespace {
// Values of a "Key:   123 kB" file (/proc/meminfo, /proc/self/status) in bytes; -1 when absent.
qint64 kilobyteField(const QByteArray& content, const QByteArray& key)
{
    const QList<QByteArray> lines = content.split('\n');
    for (const QByteArray& line : lines) {
        // The colon is part of the match, so a key cannot match a longer one that begins with the
        // same letters.
        if (!line.startsWith(key + ':'))
            continue;
        // "MemTotal:   16384 kB" becomes the words "16384" and "kB" and returns 16777216. value()
        // gives an empty word where the unit is missing, and the number is then taken as it
        // stands.
        const QList<QByteArray> words = line.mid(key.size() + 1).simplified().split(' ');
        bool ok = false;
        const qint64 value = words.value(0).toLongLong(&ok);
        if (!ok)
            return -1;
        return words.value(1) == "kB" ? value * 1024 : value;
    }
    return -1;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
} // namespace

LuOsVersion LuSystemInfo::osVersion()
{
    LuOsVersion version;
    version.name = QSysInfo::prettyProductName();
    static const QRegularExpression s_numbers(QStringLiteral("^(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch match = s_numbers.match(QSysInfo::kernelVersion());
    // Without a match both numbers stay 0.
    if (match.hasMatch()) {
        version.major = match.captured(1).toInt();
        version.minor = match.captured(2).toInt();
    }
    return version;
}

LuMemoryStatus LuSystemInfo::memoryStatus()
{
    LuMemoryStatus status;

    const QByteArray meminfo = readFile(QStringLiteral("/proc/meminfo"));
    qint64 total = kilobyteField(meminfo, "MemTotal");
    qint64 available = kilobyteField(meminfo, "MemAvailable");
    // If either figure is missing, both are replaced, so that total and available come from the
    // same source. The fallback leaves out the page cache, which MemAvailable takes into account.
    if (total < 0 || available < 0) {
        struct sysinfo info { };
        if (::sysinfo(&info) == 0) {
            total = static_cast<qint64>(info.totalram) * info.mem_unit;
            available = static_cast<qint64>(info.freeram + info.bufferram) * info.mem_unit;
        }
    }
    if (total > 0) {
        status.totalPhysical = static_cast<quint64>(total);
        // The clamp keeps available within the total, so the unsigned subtraction below cannot
        // wrap.
        status.availablePhysical = static_cast<quint64>(qBound<qint64>(0, available, total));
        const quint64 used = status.totalPhysical - status.availablePhysical;
        // Adding half the total rounds to the nearest percent: with 5 of 8 units used, (500 + 4) /
        // 8 gives 63 for 62.5 %.
        status.memoryLoad = static_cast<int>((used * 100 + status.totalPhysical / 2) / status.totalPhysical);
    }

    // The casts come before the shifts because both results are too large for a 32-bit int.
    quint64 addressSpace = sizeof(void*) == 8 ? (quint64(1) << 47) : (quint64(3) << 30);
    struct rlimit limit { };
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        addressSpace = qMin<quint64>(addressSpace, limit.rlim_cur);
    status.totalVirtual = addressSpace;
    const qint64 mapped = kilobyteField(readFile(QStringLiteral("/proc/self/status")), "VmSize");
    // An unknown VmSize counts as nothing mapped, and a VmSize at or above the limit gives 0
    // instead of wrapping.
    status.availableVirtual
        = mapped < 0 ? addressSpace : (static_cast<quint64>(mapped) < addressSpace ? addressSpace - mapped : 0);
    return status;
}

bool LuSystemInfo::diskFreeBytes(const QString& path, quint64* freeBytes)
{
    const QStorageInfo storage(path);
    if (!storage.isValid() || !storage.isReady() || storage.bytesFree() < 0)
        return false;
    // A null pointer is allowed and turns the call into a plain check. On failure the target is
    // left untouched.
    if (freeBytes)
        *freeBytes = static_cast<quint64>(storage.bytesFree());
    return true;
}

std::array<quint32, 4> LuSystemInfo::cpuid(quint32 leaf, quint32 subleaf)
{
    std::array<quint32, 4> registers { 0, 0, 0, 0 };
#ifdef LU_HAVE_X86
    unsigned int a = 0, b = 0, c = 0, d = 0;
    // The subleaf is loaded into ECX, which leaves such as 4 and 7 read as an index.
    __cpuid_count(leaf, subleaf, a, b, c, d);
    registers = { a, b, c, d };
#else
    Q_UNUSED(leaf)
    Q_UNUSED(subleaf)
#endif
    return registers;
}

quint64 LuSystemInfo::timestampCounter()
{
#ifdef LU_HAVE_X86
    // RDTSC does not serialise, so the processor may reorder it with neighbouring instructions.
    return __rdtsc();
#else
    return 0;
#endif
}
