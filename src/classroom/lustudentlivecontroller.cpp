/*
 * Ends a live class by clearing the in-room state, hiding the overlay and uploading a copy of the
 * engine's log. The upload answers later through a signal; only then is the copy deleted and the
 * exit reported through LuUploadOperationController.
 */
#include "classroom/lustudentlivecontroller.h"

#include <QDir>
#include <QFile>

#include "app/luuploadoperationcontroller.h"
#include "classroom/luanimationwidget.h"
#include "core/lulogger.h"
#include "core/lupathmanager.h"
#include "model/luoperatingdetail.h"
#include "model/lustudentdatamanager.h"
#include "service/luhttpuploadfiles.h"

LuStudentLiveController* LuStudentLiveController::s_instance = nullptr;

LuStudentLiveController* LuStudentLiveController::instance()
{
    if (!s_instance)
        s_instance = new LuStudentLiveController;
    return s_instance;
}

void LuStudentLiveController::destroyInstance()
{
    delete s_instance;
    // Without this reset the next instance() would return the deleted object.
    s_instance = nullptr;
}

LuStudentLiveController::LuStudentLiveController()
    : QObject(nullptr)
{
}

void LuStudentLiveController::quit()
{
    LuStudentDataManager::instance()->setInLiveRoom(false);
    // Creates the overlay if there is none yet; hiding it is then harmless.
    LuAnimationWidget::instance()->hide();
    uploadEngineLog();
}

void LuStudentLiveController::uploadEngineLog()
{
    const QString logDir = LuPathManager::instance()->logDir();
    const QString copyPath = QDir(logDir).filePath(QStringLiteral("tempAgoraSDK.log"));
    // QFile::copy never replaces an existing copy.
    QFile::copy(QDir(logDir).filePath(QStringLiteral("AgoraSDK.log")), copyPath);

    auto* request = new LuHttpUploadFiles;
    request->setFilePaths({ copyPath });
    // Connected before startRequest, so that no answer is missed. The lambda holds its own
    // copyPath because it runs after this function has returned.
    connect(request, &LuHttpUploadFiles::sigUploadFinished, this,
        [copyPath](bool, int, const QString&, const QStringList& urls) {
            QFile::remove(copyPath);
            const LuStudentDataManager* store = LuStudentDataManager::instance();
            // value(0) gives an empty text when the upload returned no address, so the exit is
            // still reported; first() would need a non-empty list.
            LuUploadOperationController::instance()->uploadOperation(
                LuOperatingDetail(4, 0, QStringLiteral("WebSocket登出，学生退出教室 "),
                    store->webSocketLoginData().realRoomId, store->currentCourseBriefInfo().id, urls.value(0)));
            LuLogger::instance()->debugLog(QStringLiteral("退出教室上传埋点日志"));
        });
    request->startRequest();
}
