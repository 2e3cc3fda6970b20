#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

// A profile of its own for a benchmark (HOME and the XDG folders in a temporary folder, removed at
// its end), so that it writes nothing into the real one. With keepRuntime the runtime folder stays,
// and with it the way to the sound server; otherwise it is a fresh private one. Null when the folder
// cannot be made.
inline std::unique_ptr<QTemporaryDir> useBenchProfile(bool keepRuntime = false)
{
    auto profile = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lu-bench-XXXXXX"));
    if (!profile->isValid())
        return nullptr;
    const QByteArray root = QFile::encodeName(profile->path());
    for (const char* name : { "home", "config", "data", "cache", "runtime" })
        QDir().mkpath(profile->path() + QLatin1Char('/') + QLatin1String(name));
    qputenv("HOME", root + "/home");
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    if (keepRuntime) {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER") && !qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
            qputenv("PULSE_SERVER", "unix:" + qgetenv("XDG_RUNTIME_DIR") + "/pulse/native");
    } else {
        qputenv("XDG_RUNTIME_DIR", root + "/runtime");
        QFile::setPermissions(
            profile->path() + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return profile;
}
