/*
 * Drives the controller that reports operations and uploads the error log, against a local HTTP
 * service that records requests. A call to the controller returns before the traffic is done, so
 * the tests poll the recorded requests until the report or upload appears. An error-log upload
 * goes through a copy in the log directory, then a file upload, then a report of type 5 holding
 * the file's address. The log directory, the data manager and the service are shared, and the
 * tests run in the order they are declared.
 */
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "app/luuploadoperationcontroller.h"
#include "core/lulogger.h"
#include "core/lupathmanager.h"
#include "core/lustudentsettings.h"
#include "core/threadmanager.h"
#include "localservice.h"
#include "model/lucoursebriefinfo.h"
#include "model/lumetatypes.h"
#include "model/luoperatingdetail.h"
#include "model/lustudentdatamanager.h"
#include "model/luwebsocketlogindata.h"
#include "nettesthelpers.h"

using namespace nettest;

class TstUploadOperation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void reportIsSentWithSystemReport();
    void errorLogUpload();
    void failedUploadDoesNotBlockTheNext();
    void secondCallWhileUploadRunsUploadsOnce();

private:
    QStringList uploadCopies() const;
    QJsonObject reportOfType(int optType) const;
    int reportCount(int optType) const;

    lutest::LocalService m_service;
};

void TstUploadOperation::initTestCase()
{
    registerLuMetaTypes();
    LuPathManager::instance();
    QVERIFY(m_service.start());
    setServerApi(m_service.baseUrl());
    LuStudentSettings::setUserId(42);
    LuStudentSettings::setAccessToken(QStringLiteral("tok-SECRET-77"));

    LuWebSocketLoginData login;
    // This id and the lesson id below come back in the type 5 report: 77 as className and 88 as
    // classSchId.
    login.realRoomId = 77;
    LuStudentDataManager::instance()->setWebSocketLoginData(login, false);
    LuCourseBriefInfo lesson;
    lesson.id = 88;
    LuStudentDataManager::instance()->setCurrentCourseBriefInfo(lesson);
}

void TstUploadOperation::init()
{
    m_service.clearScripts();
    m_service.clearRequests();
}

void TstUploadOperation::cleanupTestCase()
{
    // The worker threads end while the service is still up, so that what they have under way can
    // still be answered.
    ThreadManager::releaseThreads();
    m_service.stop();
}

QStringList TstUploadOperation::uploadCopies() const
{
    return QDir(LuPathManager::instance()->logDir())
        .entryList({ QStringLiteral("*_WinUpload_error.txt") }, QDir::Files);
}

QJsonObject TstUploadOperation::reportOfType(int optType) const
{
    for (const lutest::RecordedRequest& request : m_service.requestsTo(QStringLiteral("/qm-client/opt-detail"))) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        // A body without optType counts as 0 here, so this search is of use for non-zero types;
        // when several reports match, the first one is returned.
        if (body.value(QStringLiteral("optType")).toInt() == optType)
            return body;
    }
    return QJsonObject();
}

int TstUploadOperation::reportCount(int optType) const
{
    int count = 0;
    for (const lutest::RecordedRequest& request : m_service.requestsTo(QStringLiteral("/qm-client/opt-detail")))
        count += QJsonDocument::fromJson(request.body).object().value(QStringLiteral("optType")).toInt() == optType;
    return count;
}

void TstUploadOperation::reportIsSentWithSystemReport()
{
    // className is -1 and the log address is empty in this call, and both fields are then missing
    // from the sent body rather than sent with those values.
    LuUploadOperationController::instance()->uploadOperation(
        LuOperatingDetail(3, 0, QStringLiteral("加入教室http请求正常"), -1, 88, QString()));
    QTRY_VERIFY_WITH_TIMEOUT(!reportOfType(3).isEmpty(), 10000);
    const QJsonObject body = reportOfType(3);
    QCOMPARE(body.value(QStringLiteral("userId")).toInt(), 42);
    QCOMPARE(body.value(QStringLiteral("errorCode")).toInt(), 0);
    QCOMPARE(body.value(QStringLiteral("errorMessage")).toString(), QStringLiteral("加入教室http请求正常"));
    QCOMPARE(body.value(QStringLiteral("classSchId")).toInt(), 88);
    QVERIFY(!body.contains(QStringLiteral("className")));
    QVERIFY(!body.contains(QStringLiteral("logUrl")));
    QVERIFY(!body.value(QStringLiteral("attach")).toString().isEmpty());
}

void TstUploadOperation::errorLogUpload()
{
    LuLogger::instance()->errorLog(QStringLiteral("classroom socket error 4"));
    LuUploadOperationController::instance()->uploadErrorLog();

    QTRY_VERIFY_WITH_TIMEOUT(!reportOfType(5).isEmpty(), 10000);
    const QJsonObject report = reportOfType(5);
    QCOMPARE(report.value(QStringLiteral("errorCode")).toInt(), 4);
    QCOMPARE(report.value(QStringLiteral("errorMessage")).toString(), QStringLiteral("上传errorLog!!!"));
    QCOMPARE(report.value(QStringLiteral("className")).toInt(), 77);
    QCOMPARE(report.value(QStringLiteral("classSchId")).toInt(), 88);
    const QString logUrl = report.value(QStringLiteral("logUrl")).toString();
    // The service hands back the uploaded content by its address, so this follows the report to
    // the file and proves that the two belong together.
    QVERIFY(m_service.uploadedFile(logUrl).contains("classroom socket error 4"));
    QCOMPARE(m_service.requestsTo(QStringLiteral("/file/upload")).size(), 1);
    // By the time the report is recorded the copy must be gone already; nothing waits here.
    QVERIFY(uploadCopies().isEmpty());
}

void TstUploadOperation::failedUploadDoesNotBlockTheNext()
{
    LuLogger::instance()->errorLog(QStringLiteral("first failure"));
    lutest::Script broken;
    broken.httpStatus = 500;
    m_service.script(QStringLiteral("/file/upload"), broken);
    LuUploadOperationController::instance()->uploadErrorLog();
    QTRY_COMPARE_WITH_TIMEOUT(m_service.requestsTo(QStringLiteral("/file/upload")).size(), 1, 10000);
    // The failed upload leaves its copy; a later upload of the same day must still go out.
    QTRY_COMPARE(uploadCopies().size(), 1);

    // Takes away the scripted 500. The recorded requests stay, so the failed upload counts as the
    // first and the retry loop below looks for a second.
    m_service.clearScripts();
    LuLogger::instance()->errorLog(QStringLiteral("second failure"));
    // The macro evaluates the lambda again at each poll, which is what makes the retry work. A
    // call made while an upload runs does nothing, as the last test shows, so repeated calls do
    // not pile up uploads.
    QTRY_VERIFY_WITH_TIMEOUT(
        [this] {
            // The first answer may still be on its way; retry until an upload starts.
            if (m_service.requestsTo(QStringLiteral("/file/upload")).size() < 2)
                LuUploadOperationController::instance()->uploadErrorLog();
            return !reportOfType(5).isEmpty();
        }(),
        10000);
    const QString logUrl = reportOfType(5).value(QStringLiteral("logUrl")).toString();
    QVERIFY(m_service.uploadedFile(logUrl).contains("second failure"));
    QVERIFY(reportOfType(5).value(QStringLiteral("userId")).toInt() == 42);
    QTRY_VERIFY(uploadCopies().isEmpty());
}

void TstUploadOperation::secondCallWhileUploadRunsUploadsOnce()
{
    // Waits out a copy left by an earlier test, since the count of 1 below must mean this upload's
    // copy.
    QTRY_VERIFY(uploadCopies().isEmpty());
    LuLogger::instance()->errorLog(QStringLiteral("one upload only"));
    lutest::Script slow;
    // The answer is held back for 1.5 seconds so that the second call falls within the first
    // upload.
    slow.delayMs = 1500;
    m_service.script(QStringLiteral("/file/upload"), slow);
    LuUploadOperationController::instance()->uploadErrorLog();
    QTRY_COMPARE_WITH_TIMEOUT(m_service.requestsTo(QStringLiteral("/file/upload")).size(), 1, 10000);

    // The copy in flight is the upload's own, not a stale one: the second call does nothing.
    LuUploadOperationController::instance()->uploadErrorLog();
    QCOMPARE(uploadCopies().size(), 1);

    QTRY_VERIFY_WITH_TIMEOUT(reportCount(5) == 1 && uploadCopies().isEmpty(), 10000);
    QCOMPARE(m_service.requestsTo(QStringLiteral("/file/upload")).size(), 1);
    QCOMPARE(reportCount(5), 1);
}

QTEST_MAIN(TstUploadOperation)
#include "tst_uploadoperation.moc"
