#pragma once

#include <QString>

// Composes every folder and file path of the client. One process-wide object, created by the
// start-up before any worker thread runs and deleted after the event loop has ended. Folder getters
// create the folder when it is missing.
class LuPathManager
{
public:
    static LuPathManager* instance();
    static void deleteInstance();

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
    static void ensureDir(QString& path);

    QString baseDir;

private:
    LuPathManager();
    ~LuPathManager() = default;
};
