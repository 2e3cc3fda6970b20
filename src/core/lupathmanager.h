#pragma once

#include <QString>

#include "core/lusingleton.h"

// Composes every folder and file path of the client. One process-wide object, created by the
// start-up before any worker thread runs and deleted after the event loop has ended. Folder getters
// create the folder when it is missing. Callable from any thread: the paths kept for the whole run
// (settings file, head picture, web cache, class brief) are computed once and never written again.
class LuPathManager : public LuSingleton<LuPathManager> {
public:
    // The same as destroyInstance().
    static void deleteInstance() { destroyInstance(); }

    QString styleSheetPath() const;
    QString logDir() const;
    QString headImagePath() const;
    QString installerPath() const;
    QString companionXmlPath() const;
    QString settingsFilePath() const;
    QString webCacheDir() const;
    QString updateInstallDir() const;
    QString updateFilesDir() const;
    QString dumpDir() const;
    QString workingDir() const;
    QString logBackupDir() const;
    QString updaterPath() const;
    QString classBriefDir() const;
    // Private per-user folder (mode 0700) for temporary files: installer, downloaded documents,
    // recordings, log copies.
    QString privateTempDir() const;

    // Creates the folder when it is missing; the path then comes back with native separators.
    // Folders are created private (mode 0700), the missing parents included.
    static void ensureDir(QString& path);
    // Creates the folder and every missing parent with mode 0700 and makes the folder itself 0700
    // (a folder of an earlier run may be open to others). False when it is not there afterwards.
    static bool makePrivateDir(const QString& path);

private:
    friend class LuSingleton<LuPathManager>;

    LuPathManager();
    ~LuPathManager() = default;

    QString m_baseDir;
};
