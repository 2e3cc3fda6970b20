/*
 * Carries out the after-class requests as chains of asynchronous steps. A public call tests and
 * sets a busy flag, configures a request, connects its answer and starts it; the answer's handler
 * starts the next step or stores the result, clears the flag and emits a signal. Results travel
 * through LuStudentDataManager, so receivers of the signals read the data there. Handing in runs
 * through upload, submission and refresh under m_submitBusy, while m_submitted records how far it
 * got and so decides where a retry resumes.
 */
#include "homework/lustudentafterclasscontroller.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>

#include <limits>

#include "app/lumainwindow.h"
#include "core/lulocalstorage.h"
#include "core/lulogger.h"
#include "core/lupathmanager.h"
#include "core/luserversettings.h"
#include "core/threadmanager.h"
#include "homework/lurecordingfiles.h"
#include "model/lustudentdatamanager.h"
#include "model/luxmlparser.h"
#include "service/luhttpfiledownloader.h"
#include "service/luhttpuploadfiles.h"
#include "service/lustudenthttpgetcourseperformanceinfolist.h"
#include "service/lustudenthttpgetcourserecordlist.h"
#include "service/lustudenthttpgethomeworkdetail.h"
#include "service/lustudenthttpuploadhomeworkdetail.h"
#include "widgets/lumessagebox.h"

namespace {

// Moves a request to the network thread and starts it; its answer was connected by the caller.
void startOnHttpThread(LuHttpRequest* request)
{
    // Once moved, the request belongs to another thread, so callers set its values and connections
    // before this call. Qt refuses to move an object that has a parent, so requests must be
    // created without one.
    QThread* thread = ThreadManager::httpThread();
    ThreadManager::ensureStarted(thread);
    request->moveToThread(thread);
    request->startRequest();
}

void showFailure(const QString& networkText, const QString& otherText, int code)
{
    // A negative code picks the network text; the 0 passed when there is no recording to send
    // picks the other one.
    LuMessageBox::showMessage(code < 0 ? networkText : otherText, QStringLiteral("确定"), LuMainWindow::instance());
}

int addSaturating(int a, int b)
{
    // Adding in 64 bits cannot overflow, so the sum can be clamped afterwards: 2147483647 + 1
    // stays 2147483647 instead of turning negative.
    const qint64 sum = qint64(a) + qint64(b);
    return int(qBound<qint64>(std::numeric_limits<int>::min(), sum, std::numeric_limits<int>::max()));
}

} // namespace

LuStudentAfterClassController::LuStudentAfterClassController()
    : m_downloader(new LuHttpFileDownloader(this))
    , m_file(new QFile(this))
{
}

LuStudentAfterClassController::~LuStudentAfterClassController()
{
    // Covers a download still under way at destruction. After a finished one the file is already
    // gone and remove() fails without effect.
    if (!m_file->fileName().isEmpty()) {
        m_file->close();
        m_file->remove();
    }
}

int LuStudentAfterClassController::originClassSchId()
{
    const LuStudentDataManager* store = LuStudentDataManager::instance();
    switch (store->homeworkOrigin()) {
    case LuUserActionMine:
        return store->mineSelectedClassSchId();
    case LuUserActionAfterClass:
        return store->afterClassClassSchId();
    default:
        return -1;
    }
}

void LuStudentAfterClassController::getCourseRecordList()
{
    if (m_recordsBusy) {
        LuLogger::instance()->debugLog(QStringLiteral("LuStudentAfterClassController 课程记录请求进行中"));
        return;
    }
    m_recordsBusy = true;
    auto* request = new LuStudentHttpGetCourseRecordList();
    connect(request, &LuStudentHttpGetCourseRecordList::httpRequestFinished, this,
        &LuStudentAfterClassController::getCourseListFinished);
    LuMainWindow::instance()->showWait();
    startOnHttpThread(request);
}

void LuStudentAfterClassController::getCourseListFinished(
    bool ok, int code, const QString& message, const LuCourseRecordInfoList& list)
{
    LuStudentDataManager* store = LuStudentDataManager::instance();
    store->setAfterClassCourseRecordInfoList(list);
    // An empty list ends the chain as well, since there is no lesson to ask about; ok is then
    // still true.
    if (!ok || list.isEmpty()) {
        m_recordsBusy = false;
        emit getPerfromanceInfoListFinished(ok, code, message);
        LuMainWindow::instance()->hideWait();
        return;
    }
    const int classSchId = list.first().classSchId;
    // Kept in the store because getHomeworkDetail() takes its lesson id from there.
    store->setAfterClassClassSchId(classSchId);
    auto* request = new LuStudentHttpGetCoursePerformanceInfoList();
    request->setClassSchId(classSchId);
    connect(request, &LuStudentHttpGetCoursePerformanceInfoList::httpRequestFinished, this,
        [this](bool ok, int code, const QString& message, const LuCoursePerformanceInfoList& performances) {
            LuStudentDataManager::instance()->setAfterClassCoursePerformanceInfoList(performances);
            m_recordsBusy = false;
            emit getPerfromanceInfoListFinished(ok, code, message);
            LuMainWindow::instance()->hideWait();
        });
    startOnHttpThread(request);
}

void LuStudentAfterClassController::getHomeworkDetail()
{
    fetchHomeworkDetail(LuStudentDataManager::instance()->afterClassClassSchId(), &m_detailBusy,
        &LuStudentAfterClassController::getHomeworkDetailFinished);
}

void LuStudentAfterClassController::updateHomeworkDetail()
{
    fetchHomeworkDetail(
        originClassSchId(), &m_detailBusy, &LuStudentAfterClassController::updateHomeworkDetailFinished);
}

// Both public fetches pass the same flag, so each blocks the other while it runs. They differ in
// the lesson id and in the signal, given as a member pointer, that reports the answer.
void LuStudentAfterClassController::fetchHomeworkDetail(
    int classSchId, bool* busy, void (LuStudentAfterClassController::*finished)(bool, int, const QString&))
{
    if (*busy) {
        LuLogger::instance()->debugLog(QStringLiteral("LuStudentAfterClassController 作业请求进行中"));
        return;
    }
    *busy = true;
    auto* request = new LuStudentHttpGetHomeworkDetail();
    request->setClassSchId(classSchId);
    connect(request, &LuStudentHttpGetHomeworkDetail::httpRequestFinished, this,
        [this, busy, finished](bool ok, int code, const QString& message, const LuCourseHomeworkInfo& info) {
            LuStudentDataManager::instance()->setAfterClassCourseHomeworkInfo(info);
            *busy = false;
            emit(this->*finished)(ok, code, message);
            LuMainWindow::instance()->hideWait();
        });
    LuMainWindow::instance()->showWait();
    startOnHttpThread(request);
}

// Needs the homework record in the store, so a homework fetch has to come first. The download's
// time limit is rounded up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2, and 1 ms still
// gives 1 rather than 0.
void LuStudentAfterClassController::startHomework()
{
    const LuCourseHomeworkInfo homework = LuStudentDataManager::instance()->afterClassCourseHomeworkInfo();
    if (homework.courseDetailWorkUrl.isEmpty()) {
        LuMessageBox::showMessage(QStringLiteral("该课程暂时无作业"), QStringLiteral("确定"), LuMainWindow::instance());
        return;
    }
    if (m_workListBusy) {
        LuLogger::instance()->debugLog(QStringLiteral("LuStudentAfterClassController 作业下载进行中"));
        return;
    }
    // A name of its own in the private folder for every download: nobody else writes or reads it,
    // and it is removed once it has been read.
    QTemporaryFile target(LuPathManager::instance()->privateTempDir() + QStringLiteral("Companion-XXXXXX.xml"));
    // The file has to outlive target, which merely reserves a unique name on disk for m_file.
    target.setAutoRemove(false);
    m_workListWriteFailed = !target.open();
    if (m_workListWriteFailed) {
        LuLogger::instance()->debugLog(QStringLiteral("LuStudentAfterClassController xml open failed"));
        LuLocalStorage::logWriteFailure(
            QStringLiteral("LuStudentAfterClassController"), target.fileTemplate(), target.errorString());
        emit getSubjectInfoListFinished(false);
        return;
    }
    target.close();
    m_file->setFileName(target.fileName());
    m_workListBusy = true;

    // Connected anew for each download and cut again in finishWorkList(); a connection left over
    // would handle the next answer twice.
    connect(m_downloader, &LuHttpFileDownloader::downloadFinished, this,
        &LuStudentAfterClassController::workListDownloaded);
    // Stops an oversized document while it is still arriving, judged by the bytes received so far.
    connect(m_downloader, &LuHttpFileDownloader::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > s_maxWorkListBytes)
            m_downloader->abort();
    });
    // Bounded: the busy flag keeps every later start dead while a download hangs.
    m_downloader->download(
        QUrl(homework.courseDetailWorkUrl), m_file, (LuServerSettings::requestTimeoutMs() + 999) / 1000);
}

void LuStudentAfterClassController::workListDownloaded(bool ok)
{
    // The flag has to be set before finishWorkList() emits, because receivers can ask
    // workListWriteFailed() to tell a disk failure from a network one.
    if (!ok && m_downloader->writeFailed()) {
        m_workListWriteFailed = true;
        LuLocalStorage::logWriteFailure(QStringLiteral("LuStudentAfterClassController"), m_file->fileName(),
            QStringLiteral("work list not written"));
    }
    if (!ok) {
        finishWorkList(false, QStringLiteral("LuStudentAfterClassController xml download failed"));
        return;
    }
    // The size is checked again on the complete file, as the progress check acts only when a
    // signal arrives. open() also fails if m_file is still open from the download.
    if (m_file->size() > s_maxWorkListBytes || !m_file->open(QIODevice::ReadOnly)) {
        finishWorkList(false, QStringLiteral("LuStudentAfterClassController xml open failed"));
        return;
    }
    LuSubjectInfoList questions;
    // A list without a question, or with more than the homework can hold, cannot be worked.
    if (!LuXmlParser::workXmlDataParse(m_file, &questions) || questions.isEmpty()
        || questions.size() > s_maxQuestions) {
        finishWorkList(false, QStringLiteral("LuStudentAfterClassController xml Parse failed"));
        return;
    }
    LuStudentDataManager* store = LuStudentDataManager::instance();
    store->setSubjectInfoList(questions);
    // From now on originClassSchId() returns the after-class lesson, which the submission and the
    // refresh after it use.
    store->setHomeworkOrigin(LuUserActionAfterClass);
    finishWorkList(true, QString());
}

void LuStudentAfterClassController::finishWorkList(bool ok, const QString& logLine)
{
    if (!logLine.isEmpty())
        LuLogger::instance()->debugLog(logLine);
    m_file->close();
    m_file->remove();
    // Connections and flag are released before the signal: a receiver may call startHomework() at
    // once, and a later disconnect would cut the connections of that new download.
    disconnect(m_downloader, nullptr, nullptr, nullptr);
    m_workListBusy = false;
    LuMainWindow::instance()->hideWait();
    emit getSubjectInfoListFinished(ok);
}

void LuStudentAfterClassController::resetSubmission()
{
    // During a submission the flag stays: clearing it while the refresh runs would let a retry
    // after a failed refresh submit a second time.
    if (!m_submitBusy)
        m_submitted = false;
}

void LuStudentAfterClassController::uploadHomeworkAudio()
{
    if (m_submitBusy) {
        LuLogger::instance()->debugLog(QStringLiteral("LuStudentAfterClassController 作业提交进行中"));
        return;
    }
    m_submitBusy = true;
    if (m_submitted) {
        // Handed in already: only the homework record is still to be fetched.
        refreshAfterSubmission();
        return;
    }

    QStringList paths;
    for (const LuSubjectInfo& question : LuStudentDataManager::instance()->subjectInfoList()) {
        // A question without a recording (encoding failed, or no microphone at its turn) is left
        // out, so that the others can still be handed in.
        if (question.recordPath.isEmpty() || !QFileInfo(question.recordPath).isFile()) {
            LuLogger::instance()->debugLog(
                QStringLiteral("LuStudentAfterClassController 第%1题没有录音,不上传").arg(question.number));
            continue;
        }
        // Left-out questions leave no gap: with questions 1 to 3 and no recording for 2, the
        // second path is that of question 3.
        paths.append(question.recordPath);
    }
    // Shown before the empty check because failSubmission() hides the overlay again.
    LuMainWindow::instance()->showWait();
    if (paths.isEmpty()) {
        // Nothing to hand in: an upload without a file would only come back without an address.
        failSubmission(QStringLiteral("作业音频上传失败"), 0);
        return;
    }
    auto* request = new LuHttpUploadFiles();
    request->setFilePaths(paths);
    connect(request, &LuHttpUploadFiles::sigUploadFinished, this, &LuStudentAfterClassController::uploadFinished);
    startOnHttpThread(request);
}

// An upload reported as successful but without an address counts as failed, since there would be
// nothing to submit. On success the overlay and m_submitBusy stay on for the next step.
void LuStudentAfterClassController::uploadFinished(bool ok, int code, const QString& message, const QStringList& urls)
{
    Q_UNUSED(message)
    if (!ok || urls.isEmpty()) {
        failSubmission(QStringLiteral("作业音频上传失败"), code);
        return;
    }
    auto* request = new LuStudentHttpUploadHomeworkDetail();
    request->setClassSchId(originClassSchId());
    request->setAudioUrls(urls);
    connect(request, &LuStudentHttpUploadHomeworkDetail::httpRequestFinished, this,
        &LuStudentAfterClassController::uploadHomeworkDetailFinishedSlot);
    startOnHttpThread(request);
}

// Ends a chain that stopped before the submission. Recordings and m_submitted are untouched, so
// the next uploadHomeworkAudio() starts again with the upload.
void LuStudentAfterClassController::failSubmission(const QString& logLine, int code)
{
    LuLogger::instance()->debugLog(logLine);
    showFailure(QStringLiteral("上传失败,请检查网络设置!"), QStringLiteral("上传失败!"), code);
    LuMainWindow::instance()->hideWait();
    m_submitBusy = false;
}

void LuStudentAfterClassController::uploadHomeworkDetailFinishedSlot(
    bool ok, int code, const QString& message, int awardCnt, float score)
{
    Q_UNUSED(message)
    Q_UNUSED(score)
    LuMainWindow::instance()->hideWait();
    if (!ok) {
        LuLogger::instance()->debugLog(QStringLiteral("作业上传失败"));
        showFailure(QStringLiteral("上传失败,请检查网络设置!"), QStringLiteral("上传失败!"), code);
        m_submitBusy = false;
        return;
    }
    m_submitted = true;
    LuStudentDataManager* store = LuStudentDataManager::instance();
    // The recordings are with the service now; their local copies have served their purpose.
    for (const LuSubjectInfo& question : store->subjectInfoList()) {
        if (!question.recordPath.isEmpty())
            QFile::remove(question.recordPath);
    }
    // Also clears files in the folder that no question refers to; the loop above handles the
    // listed paths wherever they lie.
    LuRecordingFiles::removeAll();
    UserData user = store->userData();
    user.awardCnt = addSaturating(user.awardCnt, awardCnt);
    store->setUserData(user);
    store->setHomeworkRunning(false);
    emit homeworkHandedIn();
    LuMessageBox::showNotice(QStringLiteral("作业完成啦!"), QStringLiteral(":/images/student/liveClass/diamond.png"),
        awardCnt, QStringLiteral("查看作业评分"), LuMainWindow::instance());
    // m_submitBusy is still set, so another upload call during the refresh is ignored.
    refreshAfterSubmission();
}

// Requires m_submitBusy to be set by the caller and clears it with the answer. Unlike
// fetchHomeworkDetail() it stores the record on success only.
void LuStudentAfterClassController::refreshAfterSubmission()
{
    auto* request = new LuStudentHttpGetHomeworkDetail();
    request->setClassSchId(originClassSchId());
    connect(request, &LuStudentHttpGetHomeworkDetail::httpRequestFinished, this,
        [this](bool ok, int code, const QString& message, const LuCourseHomeworkInfo& info) {
            LuMainWindow::instance()->hideWait();
            m_submitBusy = false;
            // m_submitted stays true here, so the next uploadHomeworkAudio() skips upload and
            // submission and only repeats this fetch.
            if (!ok) {
                LuLogger::instance()->debugLog(QStringLiteral("作业获取失败"));
                showFailure(
                    QStringLiteral("作业信息获取失败,请检查网络设置!"), QStringLiteral("作业信息获取失败!"), code);
                return;
            }
            m_submitted = false;
            LuStudentDataManager::instance()->setAfterClassCourseHomeworkInfo(info);
            emit uploadHomeworkDetailFinished(true, code, message);
        });
    LuMainWindow::instance()->showWait();
    startOnHttpThread(request);
}
