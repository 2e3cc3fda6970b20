#include "core/lupathmanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {
QString location(QStandardPaths::StandardLocation type)
{
    return QStandardPaths::writableLocation(type);
}

// A folder path kept for the whole run is shared by every thread and never written after it is
// computed: the folder is made on a copy.
QString existingDir(const QString& kept)
{
    QString path = kept;
    LuPathManager::ensureDir(path);
    return path;
}
} // namespace

LuPathManager::LuPathManager()
{
    QString documents = location(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QStringLiteral("C:/Users/Administrator/Documents");
    m_baseDir = documents + QStringLiteral("/Lu");
}

void LuPathManager::ensureDir(QString& path)
{
    if (QDir().exists(path))
        return;
    QDir().mkpath(path);
    path = QDir::toNativeSeparators(path);
}

QString LuPathManager::styleSheetPath() const
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/qss/lu.qss");
}

QString LuPathManager::logDir() const
{
    QString path
        = location(QStandardPaths::AppDataLocation) + QDir::separator() + QStringLiteral("log") + QDir::separator();
    ensureDir(path);
    return path;
}

QString LuPathManager::headImagePath() const
{
    static const QString s_path
        = location(QStandardPaths::AppConfigLocation) + QDir::separator() + QStringLiteral("Lu_head.png");
    return s_path;
}

QString LuPathManager::installerPath() const
{
    return location(QStandardPaths::TempLocation) + QStringLiteral("/Update.exe");
}

QString LuPathManager::companionXmlPath() const
{
    return location(QStandardPaths::TempLocation) + QStringLiteral("/Companion.xml");
}

QString LuPathManager::settingsFilePath() const
{
    static const QString s_path
        = location(QStandardPaths::AppConfigLocation) + QDir::separator() + QStringLiteral("LuStudent.ini");
    return s_path;
}

QString LuPathManager::webCacheDir() const
{
    static const QString s_path
        = location(QStandardPaths::CacheLocation) + QDir::separator() + QStringLiteral("webCache/");
    return existingDir(s_path);
}

QString LuPathManager::updateInstallDir() const
{
    QString path = m_baseDir + QStringLiteral("/Update/Install/");
    ensureDir(path);
    return path;
}

QString LuPathManager::updateFilesDir() const
{
    QString path = m_baseDir + QStringLiteral("/Update/Install/files");
    ensureDir(path);
    return path;
}

QString LuPathManager::dumpDir() const
{
    QString path = m_baseDir + QStringLiteral("/Dump/");
    ensureDir(path);
    return path;
}

QString LuPathManager::workingDir() const
{
    QString path = QDir::currentPath() + QStringLiteral("/");
    ensureDir(path);
    return path;
}

QString LuPathManager::logBackupDir() const
{
    QString path = QDir::currentPath() + QStringLiteral("/log/logBackUp/");
    ensureDir(path);
    return path;
}

QString LuPathManager::updaterPath() const
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Updater.exe");
}

QString LuPathManager::classBriefDir() const
{
    static const QString s_path
        = location(QStandardPaths::TempLocation) + QDir::separator() + QStringLiteral("classBrief") + QDir::separator();
    return existingDir(s_path);
}

QString LuPathManager::privateTempDir() const
{
    // Temporary files that others on the machine must not read or replace (installer, downloaded
    // documents, recordings, log copies) live below the user's own data folder, never in the shared
    // temporary folder; the folder's mode is enforced on every call.
    QString path = location(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/tmp/");
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}
