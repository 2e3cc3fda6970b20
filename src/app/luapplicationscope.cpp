#include "app/luapplicationscope.h"

#include <QThread>

#include "app/lumainwindow.h"
#include "classroom/luanimationwidget.h"
#include "classroom/lustudentlivecontroller.h"
#include "core/lupathmanager.h"
#include "core/threadmanager.h"
#include "model/lustudentdatamanager.h"
#include "service/lunetworkaccessmanager.h"
#include "service/lunetworkimagedownloader.h"

LuApplicationScope::LuApplicationScope()
{
    LuPathManager::instance();
    LuStudentLiveController::instance();
    QThread* pictureThread = ThreadManager::imageDownloadThread();
    LuNetWorkImageDownloader::instance()->moveToThread(pictureThread);
    pictureThread->start(QThread::InheritPriority);
}

LuApplicationScope::~LuApplicationScope()
{
    // Worker threads go first: requests and downloads still running on them use the path
    // provider, the network access manager and the data store, which may only go after them.
    ThreadManager::releaseThreads();
    LuPathManager::deleteInstance();
    LuNetworkAccessManager::destroyInstance();
    LuStudentDataManager::destroyInstance();
    LuStudentLiveController::destroyInstance();
    LuMainWindow::deleteInstance();
    LuAnimationWidget::destroyInstance();
}
