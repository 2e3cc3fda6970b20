/*
 * Drives the personal-centre controller end to end against an HTTP service running in the test
 * process, and checks both what it stores and what it sends. Each test puts its input into the
 * shared data store, calls the controller without arguments, and waits for the matching finished
 * signal, whose first argument is success and, for failures, whose second is a code. It then reads
 * the store again and looks at the requests the service recorded. Scripts set on a path beforehand
 * turn an ordinary answer into a failure or a delay. The set-up writes the service's address to
 * the settings before the controller is first fetched, and a per-test reset keeps scripts,
 * requests and user data from leaking between tests.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include "app/lumainwindow.h"
#include "core/lupathmanager.h"
#include "core/lulogger.h"
#include "core/luserversettings.h"
#include "core/lustudentsettings.h"
#include "homeworkroutes.h"
#include "localservice.h"
#include "mine/lustudentminecontroller.h"
#include "mineroutes.h"
#include "model/lustudentdatamanager.h"
#include "service/luhttpuploadfiles.h"
#include "studentroutes.h"
#include "widgets/lupagewaitwidget.h"

using lutest::HomeworkRoutes;
using lutest::LocalService;
using lutest::MineRoutes;
using lutest::RecordedRequest;
using lutest::Script;
using lutest::StudentRoutes;

// Lets a Script travel in a QVariant, which the data tables need for addColumn and QFETCH. The
// macro has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Script)

namespace {

// These paths serve twice: to script an answer before a call, and to find the recorded requests
// after it. They have to match what the controller really asks for, or a check that no request was
// made would pass for the wrong reason.
const QString s_recordsPath = QStringLiteral("/qm-client/stu-lesson-detail/%1").arg(StudentRoutes::s_sampleStudentId);
const QString s_performancePath = QStringLiteral("/qm-client/stu-lesson-detail/listOnSameClass");
const QString s_homeworkPath = QStringLiteral("/qm-client/stu-work-detail/getByStuIdAndClassSchId");
const QString s_uploadPath = QStringLiteral("/file/upload");
const QString s_profilePath = QStringLiteral("/qm-common/user/%1").arg(StudentRoutes::s_sampleStudentId);

// Writes into the system's temporary folder, replacing a file of the same name, and returns the
// full path, or an empty string when the file cannot be opened. The file closes when the function
// returns, so the content is on disk before the controller reads it.
QString writeFile(const QString& name, const QByteArray& content)
{
    const QString path = QDir::temp().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(content);
    return path;
}

// Joins the text of the debug logs in the log folder, read afresh on each call. A file that cannot
// be opened is skipped.
QString debugLogs()
{
    QString text;
    const QDir folder(LuPathManager::instance()->logDir());
    for (const QString& name : folder.entryList({ QStringLiteral("*_debug.txt") }, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

// Keeps the event loop running for up to five seconds until the wait page is shown or hidden as
// asked. It returns false on a timeout instead of failing the test, so callers wrap it in QVERIFY.
// Polling allows the page to hide a little after the finished signal.
bool waitVisibleWait(bool visible)
{
    return QTest::qWaitFor([visible] { return LuPageWaitWidget::instance()->isVisible() == visible; }, 5000);
}

} // namespace

// The personal-centre controller against the local service: every lesson request with its failures,
// the profile save chain, and the work list of a homework done again.
class TestMineController : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void lessonRequestsStoreAndAnswer();
    void lessonRequestFailures_data();
    void lessonRequestFailures();
    void profileWithoutNewPicture();
    void profileWithNewPicture();
    void pictureUploadFailures_data();
    void pictureUploadFailures();
    void profileUpdateFails();
    void uploadSuffixIsSanitised_data();
    void uploadSuffixIsSanitised();
    void workListIsReadWithOriginThree();
    void workListFailures_data();
    void workListFailures();
    void secondStartWhileDownloadingIsIgnored();

private:
    // Declared before the two route sets, which are built on it, so that it is destroyed after
    // them.
    LocalService m_service;
    std::unique_ptr<HomeworkRoutes> m_homework;
    std::unique_ptr<MineRoutes> m_mine;
    // The controller and the store are shared instances fetched in initTestCase; this class does
    // not delete them.
    LuStudentMineController* m_controller = nullptr;
    LuStudentDataManager* m_store = nullptr;
};

// Runs once, and the order matters: routes are in place before the service starts, and the base
// URL is read only after the start. The settings are written before the controller and the store
// are first fetched, so that they find the local address.
void TestMineController::initTestCase()
{
    StudentRoutes::install(m_service);
    m_homework = std::make_unique<HomeworkRoutes>(m_service);
    m_mine = std::make_unique<MineRoutes>(m_service);
    QVERIFY(m_service.start());
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("App/ServerModel"), 0);
    // Puts the server model on disk before serverGroup() is asked for the group under which the
    // address is written next.
    settings.sync();
    settings.setValue(LuServerSettings::serverGroup() + QStringLiteral("/serverApi"), m_service.baseUrl());
    settings.sync();
    LuPathManager::instance();
    LuMainWindow::instance()->resize(1280, 720);
    m_controller = LuStudentMineController::instance();
    m_store = LuStudentDataManager::instance();
}

// Qt Test runs this before each test function and again before each data row, so request counts
// such as "exactly one" cover a single row.
void TestMineController::init()
{
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    // Takes back the one-second limit that the "never answered" row writes; the settings file
    // outlives that row.
    settings.remove(QStringLiteral("Classroom/requestTimeoutMs"));
    settings.sync();
    m_service.clearScripts();
    m_service.clearRequests();
    m_mine->reset();
    // Later tests compare against these values: a failed save must leave the name Tom, and a save
    // without a new picture must leave this portrait address.
    UserData user;
    user.id = StudentRoutes::s_sampleStudentId;
    user.cnName = QStringLiteral("小明");
    user.enName = QStringLiteral("Tom");
    user.portrait = QStringLiteral("http://127.0.0.1:1/old.png");
    user.birDate = QDateTime(QDate(2014, 6, 1), QTime(0, 0));
    user.sex = 1;
    user.accessToken = LocalService::sampleToken();
    m_store->setUserData(user);
    // The controller's lesson requests take no arguments; the lesson they ask about is the one
    // selected here.
    m_store->setMineSelectedClassSchId(StudentRoutes::s_secondRecordId);
    // A work list that loads changes this origin to 3, while one that fails must leave it reading
    // 1.
    m_store->setHomeworkOrigin(LuUserActionAfterClass);
    m_store->setSubjectInfoList(LuSubjectInfoList());
}

void TestMineController::lessonRequestsStoreAndAnswer()
{
    // The spy has to exist before the request starts, or the signal could be missed. The same
    // order holds in the tests below.
    QSignalSpy records(m_controller, &LuStudentMineController::sigGetCourseRecordListFinished);
    m_controller->getCourseRecordList();
    // Checked before the event loop runs again, so the wait page must come up within the call
    // itself, not when the answer arrives.
    QVERIFY(LuPageWaitWidget::instance()->isVisible());
    QVERIFY(records.wait());
    QCOMPARE(records.first().at(0).toBool(), true);
    QCOMPARE(m_store->mineCourseRecordInfoList().size(), 3);
    QVERIFY(waitVisibleWait(false));

    QSignalSpy performance(m_controller, &LuStudentMineController::sigGetCoursePerformanceInfoListFinished);
    m_controller->getCoursePerformanceInfoList();
    QVERIFY(performance.wait());
    const LuCoursePerformanceInfoList list = m_store->mineCoursePerformanceInfoList();
    QCOMPARE(list.size(), 3);
    // The service lists a classmate first; the student's own entry comes first here.
    QCOMPARE(list.first().stuId, StudentRoutes::s_sampleStudentId);
    QVERIFY(list.first().isCurrentStudent);
    // The selected lesson's id must travel in the query as classSchId, which shows that the
    // controller took it from the store.
    QCOMPARE(
        QUrlQuery(m_service.requestsTo(s_performancePath).last().query).queryItemValue(QStringLiteral("classSchId")),
        QString::number(StudentRoutes::s_secondRecordId));

    QSignalSpy homework(m_controller, &LuStudentMineController::sigGetHomeworkDetailFinished);
    m_controller->getHomeworkDetail();
    QVERIFY(homework.wait());
    QCOMPARE(m_store->mineCourseHomeworkInfo().score, MineRoutes::s_doneHomeworkScore);
    QVERIFY(!m_store->mineCourseHomeworkInfo().url.isEmpty());

    QSignalSpy detail(m_controller, &LuStudentMineController::sigGetCourseDetailFinished);
    m_controller->getCourseDetail();
    QVERIFY(detail.wait());
    QCOMPARE(m_store->mineCourseDetailInfo().id, StudentRoutes::s_secondRecordId);
    QVERIFY(m_store->mineCourseDetailInfo().courseDetailPrepareUrl.startsWith(m_service.baseUrl()));
    QVERIFY(waitVisibleWait(false));
}

// The code column is the second argument of the finished signal. An HTTP error or a body that is
// not JSON carries no service code and gives -1, while a service error passes its own number
// through, here 301.
void TestMineController::lessonRequestFailures_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<int>("code");
    Script refused;
    refused.httpStatus = 500;
    QTest::newRow("http 500") << refused << -1;
    Script error;
    error.errorCode = 301;
    error.success = false;
    error.errorMessage = QStringLiteral("课程不存在");
    QTest::newRow("service error") << error << 301;
    Script malformed;
    malformed.malformed = true;
    QTest::newRow("not json") << malformed << -1;
    // The answer itself reports no error, so the code is 0, yet the request still has to count as
    // failed because its data cannot be read.
    Script wrongTypes;
    wrongTypes.wrongTypes = true;
    QTest::newRow("data of another type") << wrongTypes << 0;
}

void TestMineController::lessonRequestFailures()
{
    QFETCH(Script, script);
    QFETCH(int, code);
    // Every failure replaces what was stored with an empty record, and reports the request's code.
    LuCourseRecordInfo old;
    // Something must be stored beforehand: an empty list at the end then proves that the failure
    // cleared it, not that it was never filled.
    old.classSchId = 1;
    m_store->setMineCourseRecordInfoList({ old });
    m_service.script(s_recordsPath, script);
    QSignalSpy records(m_controller, &LuStudentMineController::sigGetCourseRecordListFinished);
    m_controller->getCourseRecordList();
    QVERIFY(records.wait());
    QCOMPARE(records.first().at(0).toBool(), false);
    QCOMPARE(records.first().at(1).toInt(), code);
    QVERIFY(m_store->mineCourseRecordInfoList().isEmpty());

    // The same proof for the homework: a score of 4 has to fall back to 0.
    LuCourseHomeworkInfo stale;
    stale.score = 4;
    m_store->setMineCourseHomeworkInfo(stale);
    m_service.script(s_homeworkPath, script);
    QSignalSpy homework(m_controller, &LuStudentMineController::sigGetHomeworkDetailFinished);
    m_controller->getHomeworkDetail();
    QVERIFY(homework.wait());
    QCOMPARE(homework.first().at(0).toBool(), false);
    QCOMPARE(homework.first().at(1).toInt(), code);
    QCOMPARE(m_store->mineCourseHomeworkInfo().score, 0.0);
    QVERIFY(waitVisibleWait(false));
}

// The edit has no portrait, so the save skips the upload and goes straight to the profile request.
void TestMineController::profileWithoutNewPicture()
{
    LuPersonalInfo edited;
    edited.cnName = QStringLiteral("小亮");
    edited.enName = QStringLiteral("Leo");
    edited.sex = 2;
    edited.birDate = QDateTime(QDate(2015, 2, 28), QTime(0, 0));
    m_store->setEditedPersonalInfo(edited);
    QSignalSpy saved(m_controller, &LuStudentMineController::sigUploadUserInformationFinished);
    // Created after the edit is stored, so it counts only the changes made by the save. The user
    // record must be announced once, not once for each field.
    QSignalSpy changed(m_store, &LuStudentDataManager::userDataChanged);
    m_controller->uploadUserInformation();
    QVERIFY(saved.wait());
    QCOMPARE(saved.first().at(0).toBool(), true);
    QVERIFY(m_service.requestsTo(s_uploadPath).isEmpty());
    const QList<RecordedRequest> puts = m_service.requestsTo(s_profilePath);
    QCOMPARE(puts.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(puts.first().body).object();
    // QJsonObject returns its keys sorted, hence the alphabetical list. The missing portrait key
    // matters: the service is not told of a picture that did not change.
    QCOMPARE(body.keys(), (QStringList { "birDate", "cnName", "enName", "sex" }));
    QCOMPARE(body.value(QStringLiteral("birDate")).toString(), QStringLiteral("2015-02-28"));
    const UserData user = m_store->userData();
    QCOMPARE(user.enName, QStringLiteral("Leo"));
    QCOMPARE(user.sex, 2);
    // The old picture stays, and the rest of the record with it.
    QCOMPARE(user.portrait, QStringLiteral("http://127.0.0.1:1/old.png"));
    QCOMPARE(user.id, StudentRoutes::s_sampleStudentId);
    QCOMPARE(changed.size(), 1);
    QVERIFY(waitVisibleWait(false));
}

// Follows the two-step save: the local file is uploaded first, and the address the service returns
// for it goes into the profile request and then into the stored user. The local path must not end
// up in either.
void TestMineController::profileWithNewPicture()
{
    const QString picture = writeFile(QStringLiteral("head.png"), QByteArray("\x89PNG picture"));
    LuPersonalInfo edited;
    edited.cnName = QStringLiteral("小明");
    edited.enName = QStringLiteral("Tom");
    edited.portrait = picture;
    edited.birDate = QDateTime(QDate(2014, 6, 1), QTime(0, 0));
    m_store->setEditedPersonalInfo(edited);
    QSignalSpy saved(m_controller, &LuStudentMineController::sigUploadUserInformationFinished);
    m_controller->uploadUserInformation();
    QVERIFY(saved.wait());
    QCOMPARE(saved.first().at(0).toBool(), true);
    const QList<RecordedRequest> uploads = m_service.requestsTo(s_uploadPath);
    QCOMPARE(uploads.size(), 1);
    QCOMPARE(uploads.first().parts.first().content, QByteArray("\x89PNG picture"));
    const QList<RecordedRequest> puts = m_service.requestsTo(s_profilePath);
    QCOMPARE(puts.size(), 1);
    const QString portrait
        = QJsonDocument::fromJson(puts.first().body).object().value(QStringLiteral("portrait")).toString();
    QVERIFY(portrait.startsWith(m_service.baseUrl() + QStringLiteral("/uploads/")));
    QCOMPARE(m_store->userData().portrait, portrait);
    QCOMPARE(m_service.uploadedFile(portrait), QByteArray("\x89PNG picture"));
}

// The codes follow the lesson requests: HTTP 503 gives -1, and the service's refusal passes on its
// 415.
void TestMineController::pictureUploadFailures_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<int>("code");
    Script down;
    down.httpStatus = 503;
    QTest::newRow("no answer") << down << -1;
    Script refused;
    refused.errorCode = 415;
    refused.success = false;
    QTest::newRow("refused") << refused << 415;
    // Taken without an address: the picture would not be saved, so the save has failed.
    Script noUrl;
    // The reply reports success with an empty data list, so the code stays 0 although the save is
    // reported as failed.
    noUrl.fixedBody = QByteArray(R"({"errorCode":0,"success":true,"errorMessage":"","total":0,"data":[]})");
    QTest::newRow("ok without address") << noUrl << 0;
}

// A failed upload has to end the save: no profile request goes out and the stored portrait stays
// as it was.
void TestMineController::pictureUploadFailures()
{
    QFETCH(Script, script);
    QFETCH(int, code);
    m_service.script(s_uploadPath, script);
    LuPersonalInfo edited;
    edited.cnName = QStringLiteral("小明");
    edited.enName = QStringLiteral("Tom");
    edited.portrait = writeFile(QStringLiteral("new.jpg"), QByteArray("jpeg"));
    m_store->setEditedPersonalInfo(edited);
    const UserData before = m_store->userData();
    QSignalSpy saved(m_controller, &LuStudentMineController::sigUploadUserInformationFinished);
    m_controller->uploadUserInformation();
    QVERIFY(saved.wait());
    QCOMPARE(saved.first().at(0).toBool(), false);
    QCOMPARE(saved.first().at(1).toInt(), code);
    QVERIFY(m_service.requestsTo(s_profilePath).isEmpty());
    QCOMPARE(m_store->userData().portrait, before.portrait);
    // The edit keeps the local picture, so that the student can save again.
    QCOMPARE(m_store->editedPersonalInfo().portrait, edited.portrait);
    QVERIFY(waitVisibleWait(false));
}

// Here 500 is the service's errorCode inside a reply, so it is passed on as it stands; an HTTP
// status of 500 would give -1. The stored user may change only after the service has accepted the
// profile, so the name stays Tom and not Amy.
void TestMineController::profileUpdateFails()
{
    Script refused;
    refused.errorCode = 500;
    refused.success = false;
    m_service.script(s_profilePath, refused);
    LuPersonalInfo edited;
    edited.cnName = QStringLiteral("小红");
    edited.enName = QStringLiteral("Amy");
    m_store->setEditedPersonalInfo(edited);
    QSignalSpy saved(m_controller, &LuStudentMineController::sigUploadUserInformationFinished);
    m_controller->uploadUserInformation();
    QVERIFY(saved.wait());
    QCOMPARE(saved.first().at(0).toBool(), false);
    QCOMPARE(saved.first().at(1).toInt(), 500);
    QCOMPARE(m_store->userData().enName, QStringLiteral("Tom"));
}

// The suffix is what follows the dot, with the characters that could break out of a quoted file
// name in the upload's header removed. Letter case is kept, and a name without a dot gives an
// empty suffix.
void TestMineController::uploadSuffixIsSanitised_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("plain") << "head.png"
                           << "png";
    QTest::newRow("upper case") << "Head.JPEG"
                                << "JPEG";
    QTest::newRow("none") << "head"
                          << "";
    // After the dot stands p"ng;name=x; without the quote, the semicolon and the equals sign,
    // pngnamex remains.
    QTest::newRow("quote and parameter") << "head.p\"ng;name=x"
                                         << "pngnamex";
    // The line break, hyphen, colon and space are dropped, so no second header line can form. The
    // closing 1 is not part of the expected suffix either.
    QTest::newRow("line break") << "head.png\r\nX-Evil: 1"
                                << "pngXEvil";
    QTest::newRow("non-ASCII") << "头像.图片"
                               << "";
}

// Checks the suffix twice: from the function directly, on a path that need not exist, and then
// from a real upload as the service parsed it.
void TestMineController::uploadSuffixIsSanitised()
{
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    QCOMPARE(LuHttpUploadFiles::uploadSuffix(QStringLiteral("/tmp/") + name), suffix);
    // The row with a line break ends with the direct check; no file of that name is written.
    if (name.contains(QLatin1Char('\n')))
        return;
    // As the service receives it.
    const QString path = writeFile(name, QByteArray("picture"));
    // An empty path would mean an edit without a picture, and the missing upload would then look
    // like a fault of the controller.
    QVERIFY(!path.isEmpty());
    LuPersonalInfo edited;
    edited.cnName = QStringLiteral("小明");
    edited.enName = QStringLiteral("Tom");
    edited.portrait = path;
    m_store->setEditedPersonalInfo(edited);
    QSignalSpy saved(m_controller, &LuStudentMineController::sigUploadUserInformationFinished);
    m_controller->uploadUserInformation();
    QVERIFY(saved.wait());
    const QList<RecordedRequest> uploads = m_service.requestsTo(s_uploadPath);
    QCOMPARE(uploads.size(), 1);
    QCOMPARE(uploads.first().parts.size(), 1);
    // The local base name does not reach the service: head.png arrives as 123.png, and head, which
    // has no suffix, as "123." with the dot kept.
    QCOMPARE(uploads.first().parts.first().fileName, QStringLiteral("123.") + suffix);
}

// The address of the work list comes from the homework record in the store, so that record is set
// before the call.
void TestMineController::workListIsReadWithOriginThree()
{
    LuCourseHomeworkInfo homework;
    homework.courseDetailWorkUrl = m_service.baseUrl() + QLatin1String(HomeworkRoutes::s_workListPath);
    m_store->setMineCourseHomeworkInfo(homework);
    QSignalSpy finished(m_controller, &LuStudentMineController::sigGetSubjectInfoFinished);
    m_controller->getSubjectInfo();
    QVERIFY(finished.wait());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toBool(), true);
    QCOMPARE(m_store->subjectInfoList().size(), 2);
    QCOMPARE(int(m_store->homeworkOrigin()), 3);
    // The downloaded document is gone once read.
    QVERIFY(QDir(LuPathManager::instance()->privateTempDir())
                .entryList({ QStringLiteral("Companion-*") }, QDir::Files)
                .isEmpty());
}

// A row with an empty body registers no route for its path. The log line tells the two stages
// apart: the download failed, or a document arrived but could not be used. A well-formed list
// without a question belongs to the second stage.
void TestMineController::workListFailures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("empty address") << QString() << QByteArray() << "LuStudentMineController xml download failed";
    QTest::newRow("not found") << "/samples/missing.xml" << QByteArray()
                               << "LuStudentMineController xml download failed";
    QTest::newRow("not a work list") << "/samples/broken.xml" << QByteArray("<works><work>")
                                     << "LuStudentMineController xml Parse failed";
    QTest::newRow("no question") << "/samples/empty.xml" << QByteArray("<works/>")
                                 << "LuStudentMineController xml Parse failed";
    // Never answered: the download gives up, and the start buttons work again.
    QTest::newRow("never answered") << "/samples/silent.xml" << QByteArray()
                                    << "LuStudentMineController xml download failed";
}

void TestMineController::workListFailures()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, logLine);
    if (!body.isEmpty()) {
        // The body is captured by copy because the handler is called later, when the request
        // arrives and this block has ended.
        m_service.addRoute(QStringLiteral("GET"), path, [body](const RecordedRequest&) {
            lutest::Reply reply;
            reply.rawBody = body;
            reply.contentType = "application/xml";
            return reply;
        });
    }
    // The answer is held back for 60 seconds while the request limit is set to one, so the
    // download gives up well within the ten seconds allowed below. The sync puts the limit on disk
    // before the controller starts.
    if (path.endsWith(QLatin1String("silent.xml"))) {
        Script silent;
        silent.delayMs = 60000;
        m_service.script(path, silent);
        QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Classroom/requestTimeoutMs"), 1000);
        settings.sync();
    }
    // One question is stored beforehand, so that its survival shows that a failed load leaves the
    // previous list alone.
    LuSubjectInfo kept;
    kept.number = 7;
    m_store->setSubjectInfoList({ kept });
    LuCourseHomeworkInfo homework;
    homework.courseDetailWorkUrl = path.isEmpty() ? QString() : m_service.baseUrl() + path;
    m_store->setMineCourseHomeworkInfo(homework);
    QSignalSpy finished(m_controller, &LuStudentMineController::sigGetSubjectInfoFinished);
    m_controller->getSubjectInfo();
    // Counts signals instead of waiting for the next one, so a failure reported before
    // getSubjectInfo returns is accepted too.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QCOMPARE(finished.first().at(0).toBool(), false);
    QCOMPARE(m_store->subjectInfoList().size(), 1);
    QCOMPARE(int(m_store->homeworkOrigin()), 1);
    QVERIFY(debugLogs().contains(logLine));

    // Asked again, it answers once again.
    finished.clear();
    // A start is ignored while a download is running, so this second answer proves that the
    // failure has released the busy state.
    m_controller->getSubjectInfo();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    // Leaves time for a surplus signal to arrive, which the count after it would reveal.
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);
}

// The 300 ms delay keeps the first download open. Both calls are made without a return to the
// event loop between them, so the second one surely meets the first still running.
void TestMineController::secondStartWhileDownloadingIsIgnored()
{
    Script slow;
    slow.delayMs = 300;
    m_service.script(QString::fromLatin1(HomeworkRoutes::s_workListPath), slow);
    LuCourseHomeworkInfo homework;
    homework.courseDetailWorkUrl = m_service.baseUrl() + QLatin1String(HomeworkRoutes::s_workListPath);
    m_store->setMineCourseHomeworkInfo(homework);
    QSignalSpy finished(m_controller, &LuStudentMineController::sigGetSubjectInfoFinished);
    m_controller->getSubjectInfo();
    m_controller->getSubjectInfo();
    QVERIFY(m_controller->isSubjectInfoBusy());
    QVERIFY(finished.wait());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toBool(), true);
    // One signal alone could hide a doubled download, so the requests the service received are
    // counted as well.
    QCOMPARE(m_service.requestsTo(QString::fromLatin1(HomeworkRoutes::s_workListPath)).size(), 1);
}

// Creates the application object that the main window and the wait page need, then runs the
// private slots. The moc output is included below because the Q_OBJECT class is defined in a
// source file.
QTEST_MAIN(TestMineController)
#include "tst_minecontroller.moc"
