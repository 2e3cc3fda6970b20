/*
 * Hands reports and log uploads to request objects that are moved to worker threads. An error-log
 * upload works on a copy made by the logger, whose key stays in m_uploading until the answer
 * arrives; that set keeps removeStaleCopies from deleting a file still being sent. An upload that
 * yields an address ends in uploadOperation, which reports it.
 */
#include "app/luuploadoperationcontroller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "core/lulogger.h"
#include "core/lupathmanager.h"
#include "core/lustudentsettings.h"
#include "core/threadmanager.h"
#include "model/lucoursebriefinfo.h"
#include "model/luoperatingdetail.h"
#include "model/lustudentdatamanager.h"
#include "model/luwebsocketlogindata.h"
#include "service/luhttpuploadfiles.h"
#include "service/luhttpuploadopratingdetial.h"

LuUploadOperationController::LuUploadOperationController()
    : QObject(nullptr)
{
    ThreadManager::ensureStarted(ThreadManager::httpThread());
}

void LuUploadOperationController::uploadOperation(const LuOperatingDetail& detail)
{
    // No parent: Qt does not move an object that has one to another thread.
    auto* request = new LuHttpUploadOpratingDetial;
    request->setDetail(detail);
    request->moveToThread(ThreadManager::httpThread());
    request->startRequest();
}

void LuUploadOperationController::uploadErrorLog()
{
    QString path = LuLogger::instance()->copyErrorLogForUpload();
    // A leftover copy may be in the way, so leftovers are cleared and the copy is tried once more.
    // A copy still being uploaded survives the clearing.
    if (path.isEmpty()) {
        removeStaleCopies();
        path = LuLogger::instance()->copyErrorLogForUpload();
    }
    if (path.isEmpty())
        return;

    m_uploading.insert(uploadKey(path));
    auto* request = new LuHttpUploadFiles;
    request->setFilePaths({ path });
    request->moveToThread(ThreadManager::imageDownloadThread());
    ThreadManager::ensureStarted(ThreadManager::imageDownloadThread());
    // With this as context the lambda runs on the controller's thread, so m_uploading needs no
    // lock.
    connect(request, &LuHttpUploadFiles::sigUploadFinished, this,
        [this, path](bool ok, int code, const QString& message, const QStringList& urls) {
            Q_UNUSED(ok)
            Q_UNUSED(code)
            Q_UNUSED(message)
            m_uploading.remove(uploadKey(path));
            // The addresses decide, not ok. Without one the copy stays on disk but is no longer
            // marked, so a later removeStaleCopies can take it.
            if (urls.isEmpty())
                return;
            QFile::remove(path);
            LuStudentDataManager* store = LuStudentDataManager::instance();
            uploadOperation(LuOperatingDetail(5, 4, QStringLiteral("上传errorLog!!!"),
                store->webSocketLoginData().realRoomId, store->currentCourseBriefInfo().id, urls.first()));
        });
    request->startRequest();
}

QString LuUploadOperationController::uploadKey(const QString& path)
{
    // One file may be named in several ways (doubled separators, "..", links): key it by the one
    // canonical form, taken while the copy exists.
    const QFileInfo info(path);
    // Empty when the file does not exist; the cleaned absolute path is the key then.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

void LuUploadOperationController::removeStaleCopies() const
{
    const QDir folder(LuPathManager::instance()->logDir());
    const QString pattern
        = QStringLiteral("*_") + QString::number(LuStudentSettings::userId()) + QStringLiteral("_WinUpload_error.txt");
    // For user 42 the pattern matches x_42_WinUpload_error.txt but not x_142_WinUpload_error.txt,
    // thanks to the underscore before the number.
    const QStringList names = folder.entryList({ pattern }, QDir::Files);
    for (const QString& name : names) {
        const QString copy = folder.filePath(name);
        if (!m_uploading.contains(uploadKey(copy)))
            QFile::remove(copy);
    }
}
