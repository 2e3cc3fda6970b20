#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

// Name and version of the operating system.
struct LuOsVersion {
    QString name;
    int major = 0;
    int minor = 0;
};

// Memory figures in bytes, in the sense of the system report.
struct LuMemoryStatus {
    int memoryLoad = 0; // percent of physical memory in use
    quint64 totalPhysical = 0;
    quint64 availablePhysical = 0;
    // The process's virtual address space: its limit (RLIMIT_AS when one is set, otherwise the
    // user address space of the architecture: 128 TiB on 64-bit, 3 GiB on 32-bit) ...
    quint64 totalVirtual = 0;
    // ... and what of it the process has not mapped yet (the limit less VmSize).
    quint64 availableVirtual = 0;
};

// Sources of the system report on Linux.
class LuSystemInfo {
public:
    // QSysInfo::prettyProductName(); major and minor from the kernel version ("6.1.0-18" gives 6.1).
    static LuOsVersion osVersion();
    // Physical figures from /proc/meminfo (MemTotal, MemAvailable), sysinfo(2) when it is missing;
    // virtual figures from getrlimit(RLIMIT_AS) and /proc/self/status (VmSize).
    static LuMemoryStatus memoryStatus();
    // Free bytes of the file system that holds the path (QStorageInfo::bytesFree, which counts the
    // blocks reserved for root too); false when the file system cannot be read.
    static bool diskFreeBytes(const QString& path, quint64* freeBytes);
    // CPUID of the leaf and subleaf: EAX, EBX, ECX, EDX; zeros on processors without CPUID.
    static std::array<quint32, 4> cpuid(quint32 leaf, quint32 subleaf);
    // The processor's time-stamp counter; 0 where there is none.
    static quint64 timestampCounter();
};
