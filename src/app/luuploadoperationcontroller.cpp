#include "app/luuploadoperationcontroller.h"

#include <QDir>
#include <QFile>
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

LuUploadOperationController* LuUploadOperationController::instance()
{
    static LuUploadOperationController controller;
    return &controller;
}

LuUploadOperationController::LuUploadOperationController()
    : QObject(nullptr)
{
    ThreadManager::ensureStarted(ThreadManager::httpThread());
}

void LuUploadOperationController::uploadOperation(const LuOperatingDetail& detail)
{
    auto* request = new LuHttpUploadOpratingDetial;
    request->setDetail(detail);
    request->moveToThread(ThreadManager::httpThread());
    request->startRequest();
}

void LuUploadOperationController::uploadErrorLog()
{
    QString path = LuLogger::instance()->copyErrorLogForUpload();
    if (path.isEmpty()) {
        removeStaleCopies();
        path = LuLogger::instance()->copyErrorLogForUpload();
    }
    if (path.isEmpty())
        return;

    uploading.insert(path);
    auto* request = new LuHttpUploadFiles;
    request->setFilePaths({ path });
    request->moveToThread(ThreadManager::imageDownloadThread());
    ThreadManager::ensureStarted(ThreadManager::imageDownloadThread());
    connect(request, &LuHttpUploadFiles::sigUploadFinished, this,
        [this, path](bool ok, int code, const QString& message, const QStringList& urls) {
            Q_UNUSED(ok)
            Q_UNUSED(code)
            Q_UNUSED(message)
            uploading.remove(path);
            if (urls.isEmpty())
                return;
            QFile::remove(path);
            LuStudentDataManager* store = LuStudentDataManager::instance();
            uploadOperation(LuOperatingDetail(5, 4, QStringLiteral("上传errorLog!!!"),
                store->webSocketLoginData().realRoomId, store->currentCourseBriefInfo().id, urls.first()));
        });
    request->startRequest();
}

void LuUploadOperationController::removeStaleCopies() const
{
    const QDir folder(LuPathManager::instance()->logDir());
    const QString pattern
        = QStringLiteral("*_") + QString::number(LuStudentSettings::userId()) + QStringLiteral("_WinUpload_error.txt");
    const QStringList names = folder.entryList({ pattern }, QDir::Files);
    for (const QString& name : names) {
        const QString copy = folder.filePath(name);
        if (!uploading.contains(copy) && !uploading.contains(QDir::toNativeSeparators(copy)))
            QFile::remove(copy);
    }
}
