#include "app/luapplicationscope.h"

#include <QThread>

#include "app/lumainwindow.h"
#include "app/luuploadoperationcontroller.h"
#include "app/luversionmanagecontroller.h"
#include "engine/agoraobject.h"
#include "live/luanimationwidget.h"
#include "live/lustudentlivecontroller.h"
#include "connection/lustudentwebsocktcontroller.h"
#include "web/luwebchannelbridgecontroller.h"
#include "core/globalsignal.h"
#include "core/lulogger.h"
#include "core/lupathmanager.h"
#include "core/threadmanager.h"
#include "homework/luaudioinputcontroller.h"
#include "homework/lumediaplayercontroller.h"
#include "homework/luprepareplayerwidget.h"
#include "homework/lustudentafterclasscontroller.h"
#include "mine/lustudentminecontroller.h"
#include "model/lustudentdatamanager.h"
#include "platform/system/lusleepsource.h"
#include "schedule/lustudentattendclasscontroller.h"
#include "schedule/lustudentnoticecontroller.h"
#include "service/httpdownloadmgr.h"
#include "service/lunetworkaccessmanager.h"
#include "service/lunetworkimagedownloader.h"
#include "service/lunetworkpicturemanager.h"
#include "signin/lustudentlogincontroller.h"
#include "widgets/lupagewaitwidget.h"

LuApplicationScope::LuApplicationScope()
{
    LuPathManager::instance();
    LuStudentLiveController::instance();
    QThread* pictureThread = ThreadManager::imageDownloadThread();
    LuNetWorkImageDownloader::instance()->moveToThread(pictureThread);
    pictureThread->start(QThread::InheritPriority);
}

// Every process-wide object goes here, users before what they use. A singleton that was never
// created is skipped; one that is used after its line would be created anew, so a new singleton
// takes its place in this list by what it uses and what uses it.
LuApplicationScope::~LuApplicationScope()
{
    // The live controller leaves the real-time channel while everything it reports to still exists.
    LuStudentLiveController::destroyInstance();
    // The classroom socket, through which the live controller logged out; then the sleep source
    // that the sleep filter listened to.
    LuStudentWebSocktController::destroyInstance();
    LuSleepSource::destroyInstance();

    // The screens: the main window takes its page host, its pages, the wait overlay, the message
    // boxes and the adopted animation overlay with it; the two lines after it are then no-ops.
    LuMainWindow::deleteInstance();
    LuPageWaitWidget::destroyInstance();
    LuAnimationWidget::destroyInstance();
    // The timer that the preview pages shared.
    LuPreparePlayerWidget::destroyHideTimer();

    // Controllers, which the screens used.
    LuWebChannelBridgeController::destroyInstance();
    // The class-entry controller listens to the sign-in controller: it goes first.
    LuStudentAttendClassController::destroyInstance();
    LuStudentNoticeController::destroyInstance();
    LuStudentLoginController::destroyInstance();
    LuStudentAfterClassController::destroyInstance();
    LuStudentMineController::destroyInstance();
    LuVersionManageController::destroyInstance();
    LuUploadOperationController::destroyInstance();
    // The capture's recording workers live on threads 4 and 5 and go as those threads end.
    LuAudioInputController::destroyInstance();
    LuMediaPlayerController::destroyInstance();

    // The real-time engine, which the live controller, the pages and the sound effects used: its
    // threads stop here, and reports still on their way are dropped.
    AgoraObject::destroyInstance();

    // Services living on worker threads are deleted on their own threads while those still run.
    LuNetWorkPictureManager::destroyInstance();
    LuNetWorkImageDownloader::destroyInstance();
    HttpDownloadMgr::destroyInstance();

    // Requests and downloads still running on the worker threads use the path provider, the
    // settings, the data store and the logger: the threads end before any of those goes.
    ThreadManager::releaseThreads();

    LuNetworkAccessManager::destroyInstance();
    LuStudentDataManager::destroyInstance();
    GlobalSignal::destroyInstance();
    LuPathManager::deleteInstance();
    // Last: everything above may still log on its way out.
    LuLogger::destroyInstance();
}
