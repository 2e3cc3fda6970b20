#include "core/lupathmanager.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {
QString location(QStandardPaths::StandardLocation type)
{
    return QStandardPaths::writableLocation(type);
}

// Creates each missing folder of the path with mode 0700: nobody else may list or enter what the
// program keeps under the user's folders. Folders that exist are left as they are.
void makeMissingDirs(const QString& path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    int at = clean.startsWith(QLatin1Char('/')) ? 1 : 0;
    while (at >= 0) {
        const int next = clean.indexOf(QLatin1Char('/'), at);
        const QString part = next < 0 ? clean : clean.left(next);
        if (!part.isEmpty())
            ::mkdir(QFile::encodeName(part).constData(), S_IRWXU);
        at = next < 0 ? -1 : next + 1;
    }
}

// A folder path kept for the whole run is shared by every thread and never written after it is
// computed: the folder is made on a copy.
QString existingPrivateDir(const QString& kept)
{
    LuPathManager::makePrivateDir(kept);
    return kept;
}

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
    makeMissingDirs(path);
    path = QDir::toNativeSeparators(path);
}

bool LuPathManager::makePrivateDir(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    struct stat info { };
    if (::lstat(native.constData(), &info) != 0) {
        makeMissingDirs(path);
        if (::lstat(native.constData(), &info) != 0)
            return false;
    }
    // Never through a link: the mode goes to a folder of our own or to nothing.
    if (!S_ISDIR(info.st_mode))
        return false;
    if ((info.st_mode & 07777) != S_IRWXU)
        ::chmod(native.constData(), S_IRWXU);
    return true;
}

QString LuPathManager::styleSheetPath() const
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/qss/lu.qss");
}

QString LuPathManager::logDir() const
{
    QString path
        = location(QStandardPaths::AppDataLocation) + QDir::separator() + QStringLiteral("log") + QDir::separator();
    // The logs tell of the student: the folder is the user's alone, also when an earlier run made it.
    makePrivateDir(path);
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
    // Pictures of the student and of the lessons: the folder is the user's alone.
    return existingPrivateDir(s_path);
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
    makePrivateDir(path);
    return path;
}
