#pragma once

// A world of its own for a benchmark's processes: settings, logs, caches and the runtime folder
// (where the program's single-copy lock lives) below one temporary folder, exported through the
// variables the program and its children read.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace lubench {

inline void usePrivateHome(const QString& root)
{
    for (const char* folder : { "config", "data", "cache", "runtime", "work" })
        QDir(root).mkpath(QLatin1String(folder));
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/runtime")).toUtf8());
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace lubench
