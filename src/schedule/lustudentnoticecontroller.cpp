/*
 * Chains two requests on the HTTP thread: the course list, then the lessons of the first course.
 * The wait overlay goes up once in reload and comes down after the final signal, whichever of the
 * two replies ends the load.
 */
#include "schedule/lustudentnoticecontroller.h"

#include <QThread>

#include "app/lumainwindow.h"
#include "core/threadmanager.h"
#include "model/lustudentdatamanager.h"
#include "service/lustudenthttpgetcourselist.h"
#include "service/lustudenthttpgetcoursepartdetaillist.h"

namespace {
// A QObject with a parent cannot change threads, so requests are created without one. Callers
// connect the reply signal before calling this, so that no reply is missed.
void send(LuHttpRequest* request)
{
    QThread* thread = ThreadManager::httpThread();
    ThreadManager::ensureStarted(thread);
    request->moveToThread(thread);
    request->startRequest();
}
} // namespace

void LuStudentNoticeController::reload()
{
    auto* request = new LuStudentHttpGetCourseList;
    connect(
        request, &LuHttpRequest::requestFinishedSignal, this, &LuStudentNoticeController::getCourseListFinishedSlot);
    LuMainWindow::instance()->showWait();
    send(request);
}

void LuStudentNoticeController::getCourseListFinishedSlot(bool ok, int code, const QString& message)
{
    const LuCourseInfoList courses = LuStudentDataManager::instance()->courseInfoList();
    if (ok && !courses.isEmpty()) {
        auto* request = new LuStudentHttpGetCoursePartDetailList;
        request->setCourseId(courses.first().id);
        connect(request, &LuHttpRequest::requestFinishedSignal, this,
            &LuStudentNoticeController::onCoursePartDetailListReply);
        send(request);
        return;
    }
    // Reached on a failure or an empty course list; in the empty case ok stays true, so listeners
    // treat it as a successful load.
    emit sigGetCoursePartDetailListFinished(ok, code, message);
    LuMainWindow::instance()->hideWait();
}

void LuStudentNoticeController::onCoursePartDetailListReply(bool ok, int code, const QString& message)
{
    emit sigGetCoursePartDetailListFinished(ok, code, message);
    LuMainWindow::instance()->hideWait();
}
