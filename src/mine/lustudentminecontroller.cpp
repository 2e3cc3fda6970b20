/*
 * Runs each request as a chain: create it, connect its answer, start it on the HTTP thread, store
 * the result, then signal. Saving the profile takes two such steps, with the picture's upload
 * answering into the slot that starts the profile update. The work list goes through a temporary
 * file instead, guarded by m_subjectBusy and closed by finishSubjectInfo. Results travel through
 * LuStudentDataManager, so the signals carry only the outcome.
 */
#include "mine/lustudentminecontroller.h"

#include <QFile>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>

#include "app/lumainwindow.h"
#include "core/lulocalstorage.h"
#include "core/lulogger.h"
#include "core/lupathmanager.h"
#include "core/luserversettings.h"
#include "core/threadmanager.h"
#include "homework/luprepareplayerwidget.h"
#include "model/lustudentdatamanager.h"
#include "model/luxmlparser.h"
#include "service/luhttpfiledownloader.h"
#include "service/luhttpuploadfiles.h"
#include "service/lustudenthttpgetcoursedetail.h"
#include "service/lustudenthttpgetcourseperformanceinfolist.h"
#include "service/lustudenthttpgetcourserecordlist.h"
#include "service/lustudenthttpgethomeworkdetail.h"
#include "service/lustudenthttpgetuserinformation.h"
#include "service/lustudenthttpuploaduserinformation.h"
#include "widgets/lumessagebox.h"

// Both helpers are children of the controller and serve every work-list download in turn; only the
// file's name changes.
LuStudentMineController::LuStudentMineController()
    : m_downloader(new LuHttpFileDownloader(this))
    , m_file(new QFile(this))
{
    ThreadManager::ensureStarted(ThreadManager::httpThread());
}

LuStudentMineController::~LuStudentMineController()
{
    // The name stays empty until a first download is set up. After that the last file is removed
    // here, which covers a run cut short by shutdown; if it is already gone, remove merely returns
    // false.
    if (!m_file->fileName().isEmpty()) {
        m_file->close();
        m_file->remove();
    }
}

void LuStudentMineController::start(LuHttpRequest* request)
{
    QThread* thread = ThreadManager::httpThread();
    ThreadManager::ensureStarted(thread);
    // An object can be moved only if it has no parent and only from its current thread, so callers
    // create requests without a parent. They also connect before calling start, since an answer
    // may come as soon as the request runs.
    request->moveToThread(thread);
    request->startRequest();
}

void LuStudentMineController::getUserInformation()
{
    start(new LuStudentHttpGetUserInformation());
}

void LuStudentMineController::getCourseRecordList()
{
    auto* request = new LuStudentHttpGetCourseRecordList();
    // With the controller as receiver, an answer emitted on the HTTP thread is queued to the
    // controller's own thread, where the store and the window may be used.
    connect(request, &LuStudentHttpGetCourseRecordList::httpRequestFinished, this,
        &LuStudentMineController::onCourseRecordListFinished);
    LuMainWindow::instance()->showWait();
    start(request);
}

void LuStudentMineController::getCoursePerformanceInfoList()
{
    auto* request = new LuStudentHttpGetCoursePerformanceInfoList();
    request->setClassSchId(LuStudentDataManager::instance()->mineSelectedClassSchId());
    connect(request, &LuStudentHttpGetCoursePerformanceInfoList::httpRequestFinished, this,
        &LuStudentMineController::onCoursePerformanceInfoListFinished);
    LuMainWindow::instance()->showWait();
    start(request);
}

void LuStudentMineController::getHomeworkDetail()
{
    auto* request = new LuStudentHttpGetHomeworkDetail();
    request->setClassSchId(LuStudentDataManager::instance()->mineSelectedClassSchId());
    connect(request, &LuStudentHttpGetHomeworkDetail::httpRequestFinished, this,
        &LuStudentMineController::onHomeworkDetailFinished);
    LuMainWindow::instance()->showWait();
    start(request);
}

void LuStudentMineController::getCourseDetail()
{
    auto* request = new LuStudentHttpGetCourseDetail();
    request->setClassSchId(LuStudentDataManager::instance()->mineSelectedClassSchId());
    connect(request, &LuStudentHttpGetCourseDetail::httpRequestFinished, this,
        &LuStudentMineController::onCourseDetailFinished);
    LuMainWindow::instance()->showWait();
    start(request);
}

void LuStudentMineController::onCourseRecordListFinished(
    bool ok, int code, const QString& message, const LuCourseRecordInfoList& list)
{
    // The list is stored whatever ok says, so a failed answer replaces the earlier list with the
    // one it carries. Receivers have to look at ok before they use the store.
    LuStudentDataManager::instance()->setMineCourseRecordInfoList(list);
    emit sigGetCourseRecordListFinished(ok, code, message);
    LuMainWindow::instance()->hideWait();
}

void LuStudentMineController::onCoursePerformanceInfoListFinished(
    bool ok, int code, const QString& message, const LuCoursePerformanceInfoList& list)
{
    LuStudentDataManager::instance()->setMineCoursePerformanceInfoList(list);
    emit sigGetCoursePerformanceInfoListFinished(ok, code, message);
    LuMainWindow::instance()->hideWait();
}

void LuStudentMineController::onHomeworkDetailFinished(
    bool ok, int code, const QString& message, const LuCourseHomeworkInfo& info)
{
    LuStudentDataManager::instance()->setMineCourseHomeworkInfo(info);
    // The overlay goes before the signal here, after it in the two list handlers. A directly
    // connected slot that starts another request therefore shows the overlay after this hide.
    LuMainWindow::instance()->hideWait();
    emit sigGetHomeworkDetailFinished(ok, code, message);
}

void LuStudentMineController::onCourseDetailFinished(
    bool ok, int code, const QString& message, const LuCourseDetailInfo& info)
{
    LuStudentDataManager::instance()->setMineCourseDetailInfo(info);
    LuMainWindow::instance()->hideWait();
    emit sigGetCourseDetailFinished(ok, code, message);
}

void LuStudentMineController::uploadUserInformation()
{
    const QString portrait = LuStudentDataManager::instance()->editedPersonalInfo().portrait;
    if (portrait.isEmpty()) {
        m_pictureUploading = false;
        // Without a new picture the slot is called directly as if an upload had succeeded with no
        // addresses, so both cases share one path to the profile update.
        uploadFinishedSlot(true, 0, QString(), QStringList());
    } else {
        // Set before the request starts, so that uploadFinishedSlot can tell a real upload from
        // the direct call above.
        m_pictureUploading = true;
        auto* request = new LuHttpUploadFiles();
        request->setFilePaths({ portrait });
        connect(request, &LuHttpUploadFiles::sigUploadFinished, this, &LuStudentMineController::uploadFinishedSlot);
        start(request);
    }
    LuMainWindow::instance()->showWait();
}

void LuStudentMineController::uploadFinishedSlot(bool ok, int code, const QString& message, const QStringList& urls)
{
    // The flag is copied and cleared at once, so that no return path leaves it set for the next
    // save.
    const bool pictureUploaded = m_pictureUploading;
    m_pictureUploading = false;
    // A picture that the service took without giving its address is not saved: saving the rest as
    // if it were would report a new picture that nobody will see.
    if (!ok || (pictureUploaded && (urls.isEmpty() || urls.first().isEmpty()))) {
        LuLogger::instance()->debugLog(QStringLiteral("更新用户信息,头像上传失败"));
        LuMainWindow::instance()->hideWait();
        // An upload that succeeded without an address is reported as failed with code 0, because
        // its own code describes a success.
        emit sigUploadUserInformationFinished(false, ok ? 0 : code, message);
        return;
    }
    LuStudentDataManager* store = LuStudentDataManager::instance();
    LuPersonalInfo edited = store->editedPersonalInfo();
    // The portrait changes meaning here: until now it was a local path, from now on it is the
    // uploaded picture's address, or empty if no picture was sent.
    edited.portrait = urls.isEmpty() ? QString() : urls.first();
    store->setEditedPersonalInfo(edited);
    startProfileUpdate();
}

void LuStudentMineController::startProfileUpdate()
{
    auto* request = new LuStudentHttpUploadUserInformation();
    // The general finish signal is enough, as only the outcome matters; the new values are already
    // in the store.
    connect(request, &LuHttpRequest::requestFinishedSignal, this,
        &LuStudentMineController::onUploadUserInformationFinished);
    start(request);
}

void LuStudentMineController::onUploadUserInformationFinished(bool ok, int code, const QString& message)
{
    if (ok) {
        LuStudentDataManager* store = LuStudentDataManager::instance();
        // The record is copied before it is overwritten, because its portrait may be needed below.
        const UserData current = store->userData();
        UserData updated = current;
        updated = store->editedPersonalInfo();
        // Empty means that no picture was uploaded, so the present one is kept; otherwise saving
        // the other fields would wipe it from the local record.
        if (updated.portrait.isEmpty())
            updated.portrait = current.portrait;
        store->setUserData(updated);
    }
    LuMainWindow::instance()->hideWait();
    emit sigUploadUserInformationFinished(ok, code, message);
}

void LuStudentMineController::getSubjectInfo()
{
    if (m_subjectBusy) {
        LuLogger::instance()->debugLog(QStringLiteral("LuStudentMineController 作业下载进行中"));
        return;
    }
    // A file of its own in the private folder for every download, removed once it has been read:
    // the after-class area and the classroom download documents of their own meanwhile.
    QTemporaryFile target(LuPathManager::instance()->privateTempDir() + QStringLiteral("Companion-XXXXXX.xml"));
    // The QTemporaryFile object dies at the end of this function, while its file must outlive it
    // for the download.
    target.setAutoRemove(false);
    // Opening creates the file under a unique name. It also resets the flag for this run, so an
    // earlier disk failure is not reported again.
    m_subjectWriteFailed = !target.open();
    if (m_subjectWriteFailed) {
        LuLogger::instance()->debugLog(QStringLiteral("LuStudentMineController xml open failed"));
        LuLocalStorage::logWriteFailure(
            QStringLiteral("LuStudentMineController"), target.fileTemplate(), target.errorString());
        // This answer is sent before the function returns, and neither the busy flag nor the
        // overlay has been touched, so finishSubjectInfo is not needed.
        emit sigGetSubjectInfoFinished(false);
        return;
    }
    // Closed so that m_file can take over the name without a second open handle; the file itself
    // stays and keeps the name reserved.
    target.close();
    m_file->setFileName(target.fileName());
    m_subjectBusy = true;

    // Connected for each run and dropped in finishSubjectInfo. Connections left in place would
    // pile up and handle the next download twice.
    connect(
        m_downloader, &LuHttpFileDownloader::downloadFinished, this, &LuStudentMineController::onSubjectFileDownloaded);
    connect(m_downloader, &LuHttpFileDownloader::downloadProgress, this, [this](qint64 received, qint64) {
        // Stops an oversized document while it is still arriving: 1048576 bytes are accepted, one
        // more aborts.
        if (received > s_maxWorkListBytes)
            m_downloader->abort();
    });
    // The timeout below is turned from milliseconds into seconds and rounded up: 1500 becomes
    // (1500 + 999) / 1000 = 2, and 1 becomes 1 instead of 0.
    const QString url = LuStudentDataManager::instance()->mineCourseHomeworkInfo().courseDetailWorkUrl;
    // Bounded: the busy flag keeps every later start dead while a download hangs.
    m_downloader->download(QUrl(url), m_file, (LuServerSettings::requestTimeoutMs() + 999) / 1000);
}

void LuStudentMineController::onSubjectFileDownloaded(bool ok)
{
    // Marks a failure to write as a disk problem, which subjectInfoWriteFailed reports after the
    // signal; other download failures leave the flag false.
    if (!ok && m_downloader->writeFailed()) {
        m_subjectWriteFailed = true;
        LuLocalStorage::logWriteFailure(
            QStringLiteral("LuStudentMineController"), m_file->fileName(), QStringLiteral("work list not written"));
    }
    if (!ok) {
        finishSubjectInfo(false, QStringLiteral("LuStudentMineController xml download failed"));
        return;
    }
    // The size is checked again on the finished file, so the limit does not depend on progress
    // reports alone.
    if (m_file->size() > s_maxWorkListBytes || !m_file->open(QIODevice::ReadOnly)) {
        finishSubjectInfo(false, QStringLiteral("LuStudentMineController xml open failed"));
        return;
    }
    LuSubjectInfoList questions;
    // A list without a question, or with more than a homework can hold, cannot be worked.
    if (!LuXmlParser::workXmlDataParse(m_file, &questions) || questions.isEmpty()
        || questions.size() > s_maxQuestions) {
        finishSubjectInfo(false, QStringLiteral("LuStudentMineController xml Parse failed"));
        return;
    }
    // Reached only with 1 to 100 questions. Every failure above returns earlier and leaves the
    // store's previous list and origin as they were.
    LuStudentDataManager* store = LuStudentDataManager::instance();
    store->setSubjectInfoList(questions);
    store->setHomeworkOrigin(LuUserActionMine);
    finishSubjectInfo(true, QString());
}

// Every run that got past creating its file must end here, because nothing else clears the busy
// flag.
void LuStudentMineController::finishSubjectInfo(bool ok, const QString& logLine)
{
    if (!logLine.isEmpty())
        LuLogger::instance()->debugLog(logLine);
    m_file->close();
    m_file->remove();
    // This also removes the progress lambda, since it was connected with the controller as its
    // context.
    disconnect(m_downloader, nullptr, this, nullptr);
    // Cleared before the signal, so a slot may call getSubjectInfo again straight away.
    m_subjectBusy = false;
    LuMainWindow::instance()->hideWait();
    emit sigGetSubjectInfoFinished(ok);
}

void LuStudentMineController::playPreviewVideo()
{
    LuStudentDataManager* store = LuStudentDataManager::instance();
    LuPreparePlayerWidget* page = store->preparePlayerWidget();
    // Without a registered player page the call does nothing, and the current page stays.
    if (!page)
        return;
    // The completion is passed as a plain function pointer, which is why previewCompleted is
    // static and reaches the window through its singleton.
    page->playerReset(store->mineCourseDetailInfo().courseDetailPrepareUrl, &LuStudentMineController::previewCompleted);
    LuMainWindow::instance()->setCurrentPage(3);
}

void LuStudentMineController::previewCompleted()
{
    LuMainWindow* window = LuMainWindow::instance();
    // The shade is up before the message is shown and comes down once showMessage returns; only
    // then does the page change.
    window->setShade(true);
    LuMessageBox::showMessage(QStringLiteral("完成预习"), QStringLiteral("完成"), window);
    window->setShade(false);
    window->setCurrentPage(1);
}
