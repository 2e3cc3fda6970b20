#include "support/logreader.h"

#include <QDir>
#include <QFile>

#include "core/lupathmanager.h"

QString readLogFiles(const QString& suffix)
{
    QString text;
    const QDir folder(LuPathManager::instance()->logDir());
    for (const QString& name : folder.entryList({ QStringLiteral("*") + suffix }, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}
