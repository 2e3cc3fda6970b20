/*
 * Writes through QSaveFile, whose commit() renames the temporary file over the target, so the old
 * content stays in place until the new one is complete.
 */
#include "core/lulocalstorage.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

#include "core/lulogger.h"

bool LuLocalStorage::writePrivateFile(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    // The mode goes to the file under its temporary name, before a byte is written.
    ok = ok && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write counts as a failure: 6 bytes written out of 10 make ok false.
    ok = ok && file.write(data) == data.size();
    // One check serves opening, mode and writing, since each step runs only if those before it
    // succeeded.
    if (!ok) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // Until this succeeds, path shows nothing of the new data.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool LuLocalStorage::makePrivate(const QString& path)
{
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString LuLocalStorage::writeFailedMessage()
{
    return QStringLiteral("本地存储空间不足或不可写");
}

void LuLocalStorage::logWriteFailure(const QString& who, const QString& path, const QString& reason)
{
    LuLogger::instance()->errorLog(who + QLatin1Char(' ') + writeFailedMessage() + QStringLiteral(": ") + path
        + QStringLiteral(" (") + reason + QLatin1Char(')'));
}
