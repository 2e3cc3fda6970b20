/*
 * Creates the process-wide objects while one LuApplicationScope lives in an inner block, then
 * looks behind the closing brace for anything that remains. The evidence comes from QPointer
 * guards, which turn null when their object is destroyed, and from the hasInstance queries. The
 * objects have to be fetched inside the block, since one that never existed would pass the later
 * checks and prove nothing.
 */
#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QtTest>

#include "app/luapplicationscope.h"
#include "app/lumainwindow.h"
#include "app/luuploadoperationcontroller.h"
#include "app/luversionmanagecontroller.h"
#include "live/luanimationwidget.h"
#include "live/lustudentlivecontroller.h"
#include "web/luwebchannelbridgecontroller.h"
#include "core/globalsignal.h"
#include "core/lulogger.h"
#include "core/lupathmanager.h"
#include "core/threadmanager.h"
#include "model/lustudentdatamanager.h"
#include "service/httpdownloadmgr.h"
#include "service/lunetworkaccessmanager.h"
#include "service/lunetworkimagedownloader.h"
#include "service/lunetworkpicturemanager.h"
#include "signin/lustudentlogincontroller.h"
#include "widgets/lupagewaitwidget.h"

// The start-up hook creates the path provider and the live controller and puts the picture
// downloader on its running thread; the shut-down hook leaves no process-wide object behind, also
// those living on worker threads, and stops every worker thread.
class TestApplicationScope : public QObject {
    Q_OBJECT

private slots:
    void shutDownDeletesEverySingleton();
};

void TestApplicationScope::shutDownDeletesEverySingleton()
{
    // The guards are declared before the block so that they outlive the scope. A raw pointer would
    // keep its old address after the deletion and could not show it.
    QPointer<QThread> pictureThread;
    QPointer<QThread> httpThread;
    QPointer<LuMainWindow> window;
    QPointer<LuNetWorkImageDownloader> downloader;
    QPointer<HttpDownloadMgr> downloads;
    {
        LuApplicationScope scope;
        // Asked before the test fetches an instance itself, so a true answer comes from the
        // scope's constructor.
        QVERIFY(LuPathManager::hasInstance());
        QVERIFY(LuStudentLiveController::hasInstance());
        pictureThread = ThreadManager::imageDownloadThread();
        // Checked before the downloader is fetched, so the running thread is the scope's work and
        // not a result of that call.
        QVERIFY(pictureThread->isRunning());
        downloader = LuNetWorkImageDownloader::instance();
        QCOMPARE(downloader->thread(), pictureThread.data());

        window = LuMainWindow::instance();
        LuPageWaitWidget::instance();
        QCOMPARE(LuAnimationWidget::instance()->parent(), window.data());
        LuWebChannelBridgeController::instance();
        LuStudentLoginController::instance();
        LuVersionManageController::instance();
        LuUploadOperationController::instance();
        LuNetWorkPictureManager::instance();
        downloads = HttpDownloadMgr::instance();
        httpThread = ThreadManager::httpThread();
        QCOMPARE(downloads->thread(), httpThread.data());
        QVERIFY(httpThread->isRunning());
        LuNetworkAccessManager::instance();
        LuStudentDataManager::instance();
        GlobalSignal::instance();
        // Using the logger here gives the last check of the test a real instance to find gone.
        LuLogger::instance()->debugLog(QStringLiteral("scope test"));
    }

    QVERIFY(window.isNull());
    QVERIFY(downloader.isNull());
    QVERIFY(downloads.isNull());
    // Qt aborts when a QThread is destroyed while it runs, so a null guard shows a thread that was
    // stopped first and then deleted.
    QVERIFY(pictureThread.isNull());
    QVERIFY(httpThread.isNull());
    QVERIFY(!LuStudentLiveController::hasInstance());
    QVERIFY(!LuMainWindow::hasInstance());
    QVERIFY(!LuPageWaitWidget::hasInstance());
    QVERIFY(!LuAnimationWidget::hasInstance());
    QVERIFY(!LuWebChannelBridgeController::hasInstance());
    QVERIFY(!LuStudentLoginController::hasInstance());
    QVERIFY(!LuVersionManageController::hasInstance());
    QVERIFY(!LuUploadOperationController::hasInstance());
    QVERIFY(!LuNetWorkPictureManager::hasInstance());
    QVERIFY(!LuNetWorkImageDownloader::hasInstance());
    QVERIFY(!HttpDownloadMgr::hasInstance());
    QVERIFY(!LuNetworkAccessManager::hasInstance());
    QVERIFY(!LuStudentDataManager::hasInstance());
    QVERIFY(!GlobalSignal::hasInstance());
    QVERIFY(!LuPathManager::hasInstance());
    // Nothing used an object after its line: the logger, the last of all, was not made again.
    QVERIFY(!LuLogger::hasInstance());
}

QTEST_MAIN(TestApplicationScope)
#include "tst_applicationscope.moc"
