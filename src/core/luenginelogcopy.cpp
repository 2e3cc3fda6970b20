/*
 * Copies the log in blocks of 64 KiB into a temporary file and hands its path to the caller.
 */
#include "core/luenginelogcopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include "core/lupathmanager.h"

QString LuEngineLogCopy::make()
{
    QFile log(QDir(LuPathManager::instance()->logDir()).filePath(QStringLiteral("AgoraSDK.log")));
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    QTemporaryFile copy(LuPathManager::instance()->privateTempDir() + QStringLiteral("tempAgoraSDK-XXXXXX.log"));
    // The copy must outlive this object, so a failure below has to remove it by hand.
    copy.setAutoRemove(false);
    if (!copy.open())
        return QString();
    bool ok = true;
    while (ok && !log.atEnd()) {
        const QByteArray block = log.read(64 * 1024);
        // An empty block before the end means a failed read and ends the loop.
        ok = !block.isEmpty() && copy.write(block) == block.size();
    }
    copy.close();
    if (!ok) {
        copy.remove();
        return QString();
    }
    return copy.fileName();
}
