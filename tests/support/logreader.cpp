/*
 * Reads back what the program left on disk, as joined log text or as a list of files holding given
 * bytes; both functions pass over files they can't open.
 */
#include "support/logreader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "core/lupathmanager.h"

QString readLogFiles(const QString& suffix)
{
    QString text;
    const QDir folder(LuPathManager::instance()->logDir());
    // Sorting by name keeps the joined text in the same order on every run.
    for (const QString& name : folder.entryList({ QStringLiteral("*") + suffix }, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

QStringList filesHolding(const QByteArray& text)
{
    QStringList found;
    for (const char* variable : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR" }) {
        const QString root = qEnvironmentVariable(variable);
        if (root.isEmpty())
            continue;
        QDirIterator it(
            root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // The XDG folders often lie under HOME, so a file can be met twice; the last test
            // lists it once.
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text) && !found.contains(file.fileName()))
                found.append(file.fileName());
        }
    }
    return found;
}
