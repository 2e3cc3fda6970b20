/*
 * Creates, recognises and deletes the recording files of one folder. The operations reach it
 * through folder(), which makes the directory again when it has gone, so no set-up call has to
 * come first.
 */
#include "homework/lurecordingfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "core/lupathmanager.h"

namespace {

QFileInfoList entries()
{
    return QDir(LuRecordingFiles::folder())
        .entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

QString LuRecordingFiles::folder()
{
    const QString path = LuPathManager::instance()->privateTempDir() + QStringLiteral("recordings/");
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QString LuRecordingFiles::create(int number)
{
    const QString dir = folder();
    QTemporaryFile file(dir + QStringLiteral("subject%1-XXXXXX.mp3").arg(number));
    // Otherwise the file would be deleted when this function returns, and the caller would hold a
    // path to nothing.
    file.setAutoRemove(false);
    if (!file.open())
        return dir + QStringLiteral("subject%1.mp3").arg(number);
    file.close();
    return file.fileName();
}

bool LuRecordingFiles::isRecording(const QString& path)
{
    if (path.isEmpty())
        return false;
    // Compares parent directories as text: the file need not exist, and one in a subfolder does
    // not count.
    return QDir::cleanPath(QFileInfo(path).absolutePath()) == QDir(folder()).absolutePath();
}

void LuRecordingFiles::removeAll()
{
    for (const QFileInfo& entry : entries())
        QFile::remove(entry.absoluteFilePath());
}

void LuRecordingFiles::removeOlderThan(const QDateTime& time)
{
    for (const QFileInfo& entry : entries()) {
        if (entry.lastModified() < time)
            QFile::remove(entry.absoluteFilePath());
    }
}
