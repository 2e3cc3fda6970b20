/*
 * Runs the after-class controller against a local HTTP service and checks what it stores,
 * requests, shows and leaves on disk. initTestCase() starts the service and points the program at
 * it; init() brings the service, the store and the controller back to a known state before each
 * test or data row. A test then fills the store, scripts a reply where it wants a failure, calls
 * the controller and waits for its signal or for a message box. The boxes are answered by a driver
 * that has to be armed before the call that opens them.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <limits>
#include <memory>
#include <utility>

#include "afterclassfixture.h"
#include "app/lumainwindow.h"
#include "core/lupathmanager.h"
#include "core/luserversettings.h"
#include "homework/lurecordingfiles.h"
#include "homework/lustudentafterclasscontroller.h"
#include "homeworkroutes.h"
#include "localservice.h"
#include "model/lustudentdatamanager.h"
#include "studentroutes.h"
#include "support/fulldisk.h"
#include "support/logreader.h"
#include "support/messageboxdriver.h"
#include "widgets/lumessagebox.h"
#include "widgets/lupagewaitwidget.h"

using lutest::HomeworkRoutes;
using lutest::LocalService;
using lutest::RecordedRequest;
using lutest::Reply;
using lutest::Script;
using lutest::StudentRoutes;

// Lets a Script travel in a QVariant, which addColumn<Script>() and QFETCH need.
Q_DECLARE_METATYPE(Script)

namespace {

// The same constants serve to script a reply and to count requests, so a check looks at the very
// endpoint that was disturbed.
const QString s_workDetailPath = QStringLiteral("/qm-client/stu-work-detail/getByStuIdAndClassSchId");
const QString s_submitPath = QStringLiteral("/qm-client/stu-work-detail/do");
const QString s_uploadPath = QStringLiteral("/file/upload");

// Answers the next message box with its wide button and keeps what it showed; a box that comes later
// than timeoutMs is left open.
struct BoxAnswer {
    LuMessageBoxView view;
    // Tells a box that never came from one whose texts are empty.
    bool seen = false;
};

// Call this before the step that opens the box: the box may open and close inside that step. The
// record is shared with the callback, so it stays valid even when a failed check has already ended
// the test function.
std::shared_ptr<BoxAnswer> answerNextBox(int timeoutMs = 15000)
{
    auto answer = std::make_shared<BoxAnswer>();
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("wideButton"),
        [answer](LuMessageBox* box) {
            answer->view = LuMessageBoxDriver::read(box);
            answer->seen = true;
        },
        timeoutMs);
    return answer;
}

// Answers the next two boxes in turn. The second is looked for from the moment the first is seen:
// it can follow the first at once, inside the wait for the first.
std::pair<std::shared_ptr<BoxAnswer>, std::shared_ptr<BoxAnswer>> answerNextTwoBoxes(int timeoutMs = 15000)
{
    // Both records exist from the start, so the test can hold the second one before its watch has
    // begun. The second time-out runs from the first box, not from this call.
    auto first = std::make_shared<BoxAnswer>();
    auto second = std::make_shared<BoxAnswer>();
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("wideButton"),
        [first, second, timeoutMs](LuMessageBox* box) {
            first->view = LuMessageBoxDriver::read(box);
            first->seen = true;
            LuMessageBoxDriver::pressWhenShown(
                QStringLiteral("wideButton"),
                [second](LuMessageBox* next) {
                    second->view = LuMessageBoxDriver::read(next);
                    second->seen = true;
                },
                timeoutMs, box);
        },
        timeoutMs);
    return { first, second };
}

// Work list files still lying in the private folder. Hidden ones are included, so that a leftover
// cannot escape by its attribute; the tests expect an empty list after good and failed reads
// alike.
QStringList privateWorkLists()
{
    return QDir(LuPathManager::instance()->privateTempDir())
        .entryList({ QStringLiteral("Companion-*") }, QDir::Files | QDir::Hidden);
}

// Joins folder and name as they are, so the folder must end in a separator. If the file cannot be
// opened the result is an empty path, which makes the question look unrecorded. The file is closed
// by its destructor before the caller goes on with the path.
QString writeRecording(const QString& name, const QByteArray& content)
{
    const QString path = LuPathManager::instance()->privateTempDir() + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(content);
    return path;
}

} // namespace

// The after-class controller against the local service: record and performance lists, homework
// records by origin, the work list and the hand-in chain with every failure it reports.
class TestAfterClassController : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void recordsThenPerformance();
    void recordListOutcomes_data();
    void recordListOutcomes();
    void homeworkRecordFollowsOrigin();
    void lessonWithoutHomework();
    void workListIsRead();
    void workListFailures_data();
    void workListFailures();
    void workListOnFullDisk_data();
    void workListOnFullDisk();
    void doubleStartDownloadsOnce();
    void handInSucceeds();
    void handInFailures_data();
    void handInFailures();
    void handInOnASlowLine_data();
    void handInOnASlowLine();
    void nothingRecorded();
    void failedRefreshIsRetriedAlone();
    void doubleFinishHandsInOnce();
    void awardSaturates();

private:
    void setSubjects(const LuSubjectInfoList& list);
    LuSubjectInfoList recordedSubjects();
    // Counts from the last clearRequests(), which init() calls, so the numbers belong to the
    // current test or row.
    int count(const QString& path) const { return service.requestsTo(path).size(); }

    LocalService service;
    HomeworkRoutes* homework = nullptr;
    // The controller and the store are shared instances that live through all the tests; what one
    // test leaves in them reaches the next unless init() resets it.
    LuStudentAfterClassController* controller = nullptr;
    LuStudentDataManager* store = nullptr;
};

// The order matters: the routes are installed and the service is started first, because
// useLocalService() writes the service's base URL into the settings. The controller and the store
// are fetched after that.
void TestAfterClassController::initTestCase()
{
    StudentRoutes::install(service);
    homework = new HomeworkRoutes(service);
    QVERIFY(service.start());
    LuAfterClassFixture::useLocalService(service);
    LuMainWindow::instance()->resize(1280, 720);
    controller = LuStudentAfterClassController::instance();
    store = LuStudentDataManager::instance();
}

void TestAfterClassController::init()
{
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    // Some tests write a short request time-out into the settings file; it is removed here so that
    // it does not carry over into tests that rely on the default.
    settings.remove(QStringLiteral("Classroom/requestTimeoutMs"));
    settings.sync();
    service.clearScripts();
    service.clearRequests();
    homework->reset();
    // The award count of 10 is the base that the hand-in tests add to or expect unchanged.
    LuAfterClassFixture::signInSampleStudent(10);
    store->setHomeworkRunning(false);
    store->setAfterClassClassSchId(StudentRoutes::s_firstRecordId);
    store->setHomeworkOrigin(LuUserActionAfterClass);
    // A hand-in whose last step failed is taken up again by the next uploadHomeworkAudio(); the
    // reset keeps a test from inheriting one.
    controller->resetSubmission();
}

void TestAfterClassController::setSubjects(const LuSubjectInfoList& list)
{
    store->setSubjectInfoList(list);
}

// Three questions with the scores 4, 3.5 and -1, of which the first two get a file and the third
// has no recording. The hand-in tests build on this: three questions reported, but two parts
// uploaded, each with content that names its question.
LuSubjectInfoList TestAfterClassController::recordedSubjects()
{
    LuSubjectInfoList list;
    const float scores[] = { 4.0f, 3.5f, -1.0f };
    for (int i = 0; i < 3; ++i) {
        LuSubjectInfo question;
        question.number = i + 1;
        question.score = scores[i];
        if (i < 2)
            question.recordPath = writeRecording(QStringLiteral("subject%1-test.mp3").arg(i + 1),
                QByteArray("ID3 recording of question ") + QByteArray::number(i + 1));
        list.append(question);
    }
    return list;
}

// One call leads to two fetches, the lessons and then the performances of the first lesson; the
// finished signal stands for the whole chain.
void TestAfterClassController::recordsThenPerformance()
{
    QSignalSpy finished(controller, &LuStudentAfterClassController::getPerfromanceInfoListFinished);
    controller->getCourseRecordList();
    // Checked before the event loop runs again, so the overlay has to be started by the call
    // itself and not by the first reply.
    QVERIFY(LuPageWaitWidget::instance()->isAnimating());
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().at(0).toBool(), true);
    QVERIFY(!LuPageWaitWidget::instance()->isAnimating());

    QCOMPARE(store->afterClassCourseRecordInfoList().size(), 2);
    QCOMPARE(store->afterClassClassSchId(), int(StudentRoutes::s_firstRecordId));
    const LuCoursePerformanceInfoList performances = store->afterClassCoursePerformanceInfoList();
    QCOMPARE(performances.size(), 3);
    QCOMPARE(performances.first().stuId, int(StudentRoutes::s_sampleStudentId));
    QVERIFY(performances.first().isCurrentStudent);
    const QList<RecordedRequest> lists
        = service.requestsTo(QStringLiteral("/qm-client/stu-lesson-detail/listOnSameClass"));
    // A single request, for the first of the two lessons: the other lesson's performances are not
    // fetched in advance.
    QCOMPARE(lists.size(), 1);
    QVERIFY(lists.first().query.contains(QStringLiteral("classSchId=%1").arg(StudentRoutes::s_firstRecordId)));
}

void TestAfterClassController::recordListOutcomes_data()
{
    QTest::addColumn<bool>("emptyList");
    QTest::addColumn<Script>("script");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("code");
    Script unreachable;
    unreachable.httpStatus = 500;
    Script refused;
    refused.success = false;
    refused.errorCode = 7;
    refused.errorMessage = QStringLiteral("refused");
    // An empty list is a success with code 0, not an error. An HTTP failure is reported as -1, and
    // a refusal passes on the service's own code, here 7.
    QTest::newRow("no class yet") << true << Script() << true << 0;
    QTest::newRow("http 500") << false << unreachable << false << -1;
    QTest::newRow("service refuses") << false << refused << false << 7;
}

void TestAfterClassController::recordListOutcomes()
{
    QFETCH(bool, emptyList);
    QFETCH(Script, script);
    QFETCH(bool, ok);
    QFETCH(int, code);
    const QString path = QStringLiteral("/qm-client/stu-lesson-detail/%1").arg(StudentRoutes::s_sampleStudentId);
    // The student number 77 marks a list from an earlier run, so the end of the test can tell an
    // untouched list from a cleared or replaced one.
    LuCoursePerformanceInfo earlier;
    earlier.stuId = 77;
    store->setAfterClassCoursePerformanceInfoList({ earlier });
    // Gives this path a route that answers with no lessons. The path is escaped because addRoute()
    // takes a pattern.
    if (emptyList)
        service.addRoute(QStringLiteral("GET"), QRegularExpression::escape(path), [](const RecordedRequest&) {
            Reply reply;
            reply.data = QJsonArray();
            return reply;
        });
    service.script(path, script);

    QSignalSpy finished(controller, &LuStudentAfterClassController::getPerfromanceInfoListFinished);
    controller->getCourseRecordList();
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().at(0).toBool(), ok);
    QCOMPARE(finished.first().at(1).toInt(), code);
    QVERIFY(store->afterClassCourseRecordInfoList().isEmpty());
    // No performance request without a lesson; the earlier list stays.
    QCOMPARE(count(QStringLiteral("/qm-client/stu-lesson-detail/listOnSameClass")), 0);
    QCOMPARE(store->afterClassCoursePerformanceInfoList().first().stuId, 77);
    QVERIFY(!LuPageWaitWidget::instance()->isAnimating());
    // init() clears scripts and requests but adds no routes, so the sample lessons are put back
    // here for the tests that follow.
    if (emptyList)
        service.addRoute(QStringLiteral("GET"), QRegularExpression::escape(path), [this](const RecordedRequest&) {
            Reply reply;
            reply.data = HomeworkRoutes::sampleClassRecords(service.baseUrl());
            return reply;
        });
}

// Checks which of two lessons each call asks for. The two record ids differ, so the query of the
// last request shows the choice.
void TestAfterClassController::homeworkRecordFollowsOrigin()
{
    store->setMineSelectedClassSchId(StudentRoutes::s_secondRecordId);
    // Takes the last recorded request, so it may be called only after a fetch has reached the
    // service.
    const auto lessonOfLastFetch = [this] { return service.requestsTo(s_workDetailPath).last().query; };
    const QString afterClass = QStringLiteral("classSchId=%1").arg(StudentRoutes::s_firstRecordId);
    const QString mine = QStringLiteral("classSchId=%1").arg(StudentRoutes::s_secondRecordId);

    QSignalSpy got(controller, &LuStudentAfterClassController::getHomeworkDetailFinished);
    QSignalSpy updated(controller, &LuStudentAfterClassController::updateHomeworkDetailFinished);
    // With the origin set to Mine, getHomeworkDetail() still asks for the after-class lesson;
    // updateHomeworkDetail() follows the origin, to the second record now and to the first after
    // the switch below.
    store->setHomeworkOrigin(LuUserActionMine);
    controller->getHomeworkDetail();
    QVERIFY(got.wait(10000));
    QVERIFY(lessonOfLastFetch().contains(afterClass));
    QVERIFY(!store->afterClassCourseHomeworkInfo().courseDetailWorkUrl.isEmpty());
    controller->updateHomeworkDetail();
    QVERIFY(updated.wait(10000));
    QVERIFY(lessonOfLastFetch().contains(mine));
    store->setHomeworkOrigin(LuUserActionAfterClass);
    controller->updateHomeworkDetail();
    QVERIFY(updated.wait(10000));
    QVERIFY(lessonOfLastFetch().contains(afterClass));

    // A failed fetch still stores what came with it (a default record) and reports the failure.
    Script failing;
    failing.httpStatus = 500;
    service.script(s_workDetailPath, failing);
    controller->getHomeworkDetail();
    QVERIFY(got.wait(10000));
    QCOMPARE(got.last().at(0).toBool(), false);
    QCOMPARE(got.last().at(1).toInt(), -1);
    // The good fetch above had filled this address, so an empty one proves that the default record
    // replaced it.
    QVERIFY(store->afterClassCourseHomeworkInfo().courseDetailWorkUrl.isEmpty());
    QVERIFY(!LuPageWaitWidget::instance()->isAnimating());
}

void TestAfterClassController::lessonWithoutHomework()
{
    // A record without a work list address stands for a lesson without homework.
    store->setAfterClassCourseHomeworkInfo(LuCourseHomeworkInfo());
    QSignalSpy read(controller, &LuStudentAfterClassController::getSubjectInfoListFinished);
    const auto box = answerNextBox();
    controller->startHomework();
    // There is no wait here: the box has to be opened and answered inside startHomework(). Neither
    // a request nor a finished signal may follow.
    QVERIFY(box->seen);
    QCOMPARE(box->view.text, QStringLiteral("该课程暂时无作业"));
    QCOMPARE(box->view.wideCaption, QStringLiteral("确定"));
    QCOMPARE(read.size(), 0);
    QCOMPARE(service.requests().size(), 0);
}

void TestAfterClassController::workListIsRead()
{
    LuCourseHomeworkInfo info;
    info.courseDetailWorkUrl = service.baseUrl() + QLatin1String(HomeworkRoutes::s_workListPath);
    store->setAfterClassCourseHomeworkInfo(info);
    // Starts from the other origin so that the switch to after-class, expected once the list is
    // read, can be seen. A failed read leaves the origin alone, as workListFailures() checks.
    store->setHomeworkOrigin(LuUserActionMine);
    QSignalSpy read(controller, &LuStudentAfterClassController::getSubjectInfoListFinished);
    controller->startHomework();
    QVERIFY(read.wait(10000));
    QCOMPARE(read.first().at(0).toBool(), true);
    const LuSubjectInfoList list = store->subjectInfoList();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).answer, QStringLiteral("Whale"));
    QVERIFY(!list.at(0).sentence);
    QVERIFY(list.at(1).sentence);
    QCOMPARE(list.at(1).number, 2);
    QCOMPARE(store->homeworkOrigin(), LuUserActionAfterClass);
    // The document is fetched without the student's token and leaves no file behind.
    const QList<RecordedRequest> fetches = service.requestsTo(QLatin1String(HomeworkRoutes::s_workListPath));
    QCOMPARE(fetches.size(), 1);
    QVERIFY(!fetches.first().hasHeader(QStringLiteral("access-token")));
    QVERIFY(privateWorkLists().isEmpty());
}

void TestAfterClassController::workListFailures_data()
{
    QTest::addColumn<QString>("urlPath");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QByteArray many = "<works>";
    // The loop runs to i == s_maxQuestions, which gives one question more than the limit.
    for (int i = 0; i <= LuStudentAfterClassController::s_maxQuestions; ++i)
        many += "<work><question>q</question><answer>a</answer></work>";
    many += "</works>";
    QByteArray huge = "<works><work><question>";
    // The question text alone is ten bytes over the limit, so the result does not hang on the
    // length of the tags around it.
    huge += QByteArray(int(LuStudentAfterClassController::s_maxWorkListBytes) + 10, 'x');
    huge += "</question></work></works>";
    QTest::newRow("404") << QStringLiteral("/samples/bad/works.xml") << QByteArray("missing") << 404;
    QTest::newRow("malformed xml") << QStringLiteral("/samples/bad/works.xml")
                                   << QByteArray("<works><work><question>q</works>") << 200;
    QTest::newRow("no question") << QStringLiteral("/samples/bad/works.xml") << QByteArray("<works/>") << 200;
    QTest::newRow("too many questions") << QStringLiteral("/samples/bad/works.xml") << many << 200;
    QTest::newRow("too large") << QStringLiteral("/samples/bad/works.xml") << huge << 200;
    // An empty path makes the test use a file URL in place of the service's address.
    QTest::newRow("not http") << QString() << QByteArray() << 200;
    // Status 0: the service takes the request and never answers.
    QTest::newRow("never answered") << QStringLiteral("/samples/bad/works.xml") << QByteArray() << 0;
}

void TestAfterClassController::workListFailures()
{
    QFETCH(QString, urlPath);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    // The route stays installed after the test function returns, so the lambda copies the status
    // and the body. Each row installs it anew with its own values.
    service.addRoute(QStringLiteral("GET"), QStringLiteral("/samples/bad/works.xml"), [=](const RecordedRequest&) {
        Reply reply;
        reply.status = status;
        reply.rawBody = body;
        reply.contentType = "application/xml";
        return reply;
    });
    // The reply is held back for 60 s while the request time-out is set to 1 s, so the client's
    // time-out ends the fetch well inside the 10 s wait below.
    if (status == 0) {
        Script silent;
        silent.delayMs = 60000;
        service.script(urlPath, silent);
        QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Classroom/requestTimeoutMs"), 1000);
        settings.sync();
    }
    // A recognisable list and the origin Mine are set beforehand: a failed read must leave both as
    // they were, with no partly read list in the store.
    LuSubjectInfo kept;
    kept.question = QStringLiteral("kept");
    setSubjects({ kept });
    store->setHomeworkOrigin(LuUserActionMine);
    LuCourseHomeworkInfo info;
    info.courseDetailWorkUrl
        = urlPath.isEmpty() ? QStringLiteral("file:///etc/passwd") : QString(service.baseUrl() + urlPath);
    store->setAfterClassCourseHomeworkInfo(info);

    QSignalSpy read(controller, &LuStudentAfterClassController::getSubjectInfoListFinished);
    controller->startHomework();
    // The failure may be signalled inside startHomework() itself. A wait() begun after that would
    // look for a second signal and run out, so the count is tested first.
    QVERIFY(read.size() == 1 || read.wait(10000));
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.first().at(0).toBool(), false);
    QCOMPARE(store->subjectInfoList().size(), 1);
    QCOMPARE(store->subjectInfoList().first().question, QStringLiteral("kept"));
    QCOMPARE(store->homeworkOrigin(), LuUserActionMine);
    QVERIFY(privateWorkLists().isEmpty());
}

void TestAfterClassController::workListOnFullDisk_data()
{
    QTest::addColumn<bool>("full");
    QTest::newRow("full disk") << true;
    QTest::newRow("folder not writable") << false;
}

void TestAfterClassController::workListOnFullDisk()
{
    QFETCH(bool, full);
    LuCourseHomeworkInfo info;
    info.courseDetailWorkUrl = service.baseUrl() + QLatin1String(HomeworkRoutes::s_workListPath);
    store->setAfterClassCourseHomeworkInfo(info);
    QSignalSpy read(controller, &LuStudentAfterClassController::getSubjectInfoListFinished);
    {
        // The guards live in this block: the disk trouble lasts until the read has reported and
        // ends at the closing brace, before the second download. Just one of the two is created in
        // each row.
        std::unique_ptr<LuFullDisk> disk;
        std::unique_ptr<LuBlockedFolder> folder;
        if (full) {
            disk = std::make_unique<LuFullDisk>();
        } else {
            folder = std::make_unique<LuBlockedFolder>(LuPathManager::instance()->privateTempDir());
            // If the folder stayed writable, the row would test an ordinary download.
            QVERIFY(folder->isBlocked());
        }
        controller->startHomework();
        QVERIFY(read.size() == 1 || read.wait(10000));
    }
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.first().at(0).toBool(), false);
    QVERIFY(controller->workListWriteFailed());
    QVERIFY(privateWorkLists().isEmpty());
    if (!full)
        QVERIFY(readLogFiles(QStringLiteral("_error.txt"))
                    .contains(QStringLiteral("LuStudentAfterClassController 本地存储空间不足或不可写")));

    // A download that fails on the network is no disk failure.
    Script broken;
    broken.httpStatus = 500;
    service.script(QLatin1String(HomeworkRoutes::s_workListPath), broken);
    controller->startHomework();
    QVERIFY(read.wait(10000));
    QCOMPARE(read.last().at(0).toBool(), false);
    // The first run had set this flag, so the second start must also clear it: it speaks of the
    // latest run, not of any earlier one.
    QVERIFY(!controller->workListWriteFailed());
}

void TestAfterClassController::doubleStartDownloadsOnce()
{
    // The 400 ms delay keeps the first download under way when the second start arrives.
    Script slow;
    slow.delayMs = 400;
    service.script(QLatin1String(HomeworkRoutes::s_workListPath), slow);
    LuCourseHomeworkInfo info;
    info.courseDetailWorkUrl = service.baseUrl() + QLatin1String(HomeworkRoutes::s_workListPath);
    store->setAfterClassCourseHomeworkInfo(info);
    QSignalSpy read(controller, &LuStudentAfterClassController::getSubjectInfoListFinished);
    controller->startHomework();
    controller->startHomework();
    QVERIFY(read.wait(10000));
    // Waits longer than the scripted delay, so that a second download queued behind the first
    // would have time to show up in the counts.
    QTest::qWait(600);
    QCOMPARE(read.size(), 1);
    QCOMPARE(count(QLatin1String(HomeworkRoutes::s_workListPath)), 1);
    // The next start after the run works again.
    controller->startHomework();
    QVERIFY(read.wait(10000));
    QCOMPARE(read.size(), 2);
}

// Follows the full chain: upload the recordings, hand in their addresses, add the award and show
// the notice, fetch the scored record, remove the files and signal the end.
void TestAfterClassController::handInSucceeds()
{
    const LuSubjectInfoList list = recordedSubjects();
    setSubjects(list);
    // An attempt that a re-recording replaced, left behind.
    QVERIFY(!LuRecordingFiles::create(1).isEmpty());
    store->setHomeworkRunning(true);
    QSignalSpy done(controller, &LuStudentAfterClassController::uploadHomeworkDetailFinished);
    const auto notice = answerNextBox();
    controller->uploadHomeworkAudio();
    // The wait runs the event loop, in which the driver also answers the notice; both are
    // therefore settled when it returns.
    QVERIFY(done.wait(15000));
    QCOMPARE(done.first().at(0).toBool(), true);

    QVERIFY(notice->seen);
    QCOMPARE(notice->view.text, QStringLiteral("作业完成啦!"));
    QCOMPARE(notice->view.countText, QStringLiteral("x %1").arg(StudentRoutes::s_homeworkAwardCount));
    QCOMPARE(notice->view.wideCaption, QStringLiteral("查看作业评分"));

    // The two recordings that exist, in question order, each as a part "file".
    const QList<RecordedRequest> uploads = service.requestsTo(s_uploadPath);
    QCOMPARE(uploads.size(), 1);
    // The third question has no recording and adds no part; the order of the parts follows the
    // questions.
    QCOMPARE(uploads.first().parts.size(), 2);
    QCOMPARE(uploads.first().parts.at(0).name, QStringLiteral("file"));
    QCOMPARE(uploads.first().parts.at(0).content, QByteArray("ID3 recording of question 1"));
    QCOMPARE(uploads.first().parts.at(1).content, QByteArray("ID3 recording of question 2"));

    const QJsonObject body = homework->lastSubmission();
    QCOMPARE(body.value(QStringLiteral("classSchId")).toInt(), int(StudentRoutes::s_firstRecordId));
    QCOMPARE(body.value(QStringLiteral("stuId")).toInt(), int(StudentRoutes::s_sampleStudentId));
    // Counts all three questions, the unrecorded one included, whereas just one of the scores 4,
    // 3.5 and -1 counts towards smileCnt.
    QCOMPARE(body.value(QStringLiteral("questionCnt")).toInt(), 3);
    QCOMPARE(body.value(QStringLiteral("smileCnt")).toInt(), 1);
    QCOMPARE(body.value(QStringLiteral("version")).toInt(), 2);
    QCOMPARE(body.value(QStringLiteral("audioUrls")).toArray().size(), 2);

    // 10 from init() plus the award of this hand-in, added once.
    QCOMPARE(store->userData().awardCnt, 10 + StudentRoutes::s_homeworkAwardCount);
    QVERIFY(!store->isHomeworkRunning());
    // The refresh after the hand-in stored the scored record; the recordings were removed.
    QCOMPARE(count(s_workDetailPath), 1);
    QCOMPARE(store->afterClassCourseHomeworkInfo().status, 2);
    QVERIFY(!QFile::exists(list.at(0).recordPath));
    // The whole folder has to be empty, so the left-over attempt created above must go too, though
    // no question refers to it.
    QVERIFY(QDir(LuRecordingFiles::folder()).isEmpty(QDir::Files | QDir::Hidden | QDir::System));
    QVERIFY(!LuPageWaitWidget::instance()->isAnimating());
}

void TestAfterClassController::handInFailures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Script>("script");
    // The upload answers success without an address.
    QTest::addColumn<bool>("noUrls");
    QTest::addColumn<QString>("text");
    // How many requests reach the hand-in endpoint: 0 when the chain breaks at the upload, 1 when
    // the hand-in itself fails.
    QTest::addColumn<int>("handIns");
    Script unreachable;
    unreachable.httpStatus = 500;
    Script refused;
    refused.success = false;
    refused.errorCode = 5;
    // The texts separate two kinds of failure: an HTTP error asks the user to check the network,
    // while a refusal or a reply without addresses gets the plain message.
    QTest::newRow("upload 500") << s_uploadPath << unreachable << false << QStringLiteral("上传失败,请检查网络设置!")
                                << 0;
    // The path is empty because the test scripts the upload itself when noUrls is set.
    QTest::newRow("upload without addresses") << QString() << Script() << true << QStringLiteral("上传失败!") << 0;
    QTest::newRow("hand-in refused") << s_submitPath << refused << false << QStringLiteral("上传失败!") << 1;
    QTest::newRow("hand-in unreachable") << s_submitPath << unreachable << false
                                         << QStringLiteral("上传失败,请检查网络设置!") << 1;
}

void TestAfterClassController::handInFailures()
{
    QFETCH(QString, path);
    QFETCH(Script, script);
    QFETCH(bool, noUrls);
    QFETCH(QString, text);
    QFETCH(int, handIns);
    setSubjects(recordedSubjects());
    if (noUrls) {
        Script empty;
        // A well-formed success whose data is empty: the upload seems to have worked, but there is
        // no address to hand in.
        empty.fixedBody = QByteArray(R"({"errorCode":0,"success":true,"errorMessage":"","total":0,"data":[]})");
        service.script(s_uploadPath, empty);
    }
    store->setHomeworkRunning(true);
    if (!path.isEmpty())
        service.script(path, script);

    QSignalSpy done(controller, &LuStudentAfterClassController::uploadHomeworkDetailFinished);
    const auto box = answerNextBox();
    controller->uploadHomeworkAudio();
    // The box depends on replies of the service, so it is waited for, unlike a box that opens
    // inside the call.
    QTRY_VERIFY_WITH_TIMEOUT(box->seen, 15000);
    QCOMPARE(box->view.text, text);
    QCOMPARE(box->view.wideCaption, QStringLiteral("确定"));
    QTRY_VERIFY(!LuPageWaitWidget::instance()->isAnimating());
    // A failed hand-in sends no finished signal and leaves the running state and the award count
    // as they were.
    QCOMPARE(done.size(), 0);
    QCOMPARE(count(s_submitPath), handIns);
    QVERIFY(store->isHomeworkRunning());
    QCOMPARE(store->userData().awardCnt, 10);
}

void TestAfterClassController::handInOnASlowLine_data()
{
    // The recordings of a hand-in read by the service at a pace that takes twice the request
    // time-out: the time-out bounds a stall, not the upload. The client sees an upload move only as
    // its system takes the bytes, and on the loopback the system takes up to 4 MB at once; so the
    // pace drains that within the time-out (12 MB at 3 MB/s against 2 s).
    QTest::addColumn<qint64>("readStallAfter");
    QTest::addColumn<int>("answerDelayMs");
    QTest::addColumn<QString>("text");
    const QString failed = QStringLiteral("上传失败,请检查网络设置!");
    QTest::newRow("read to the end") << qint64(-1) << 0 << QStringLiteral("作业完成啦!");
    // 4,000,000 of the 12,000,000 recorded bytes are read before the service stops.
    QTest::newRow("reading stops after a third") << qint64(4000 * 1000) << 0 << failed;
    QTest::newRow("read to the end, never answered") << qint64(-1) << 60000 << failed;
}

void TestAfterClassController::handInOnASlowLine()
{
    QFETCH(qint64, readStallAfter);
    QFETCH(int, answerDelayMs);
    QFETCH(QString, text);
    // Two recordings of 6,000,000 bytes at 3,000,000 bytes a second take 4 s to read, against a
    // time-out of 2 s. Changing one of these numbers shifts that relation, and with it what the
    // rows prove.
    const int timeoutMs = 2000;
    const qint64 readRate = 3000 * 1000;
    const int recordingBytes = 6000 * 1000;
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Classroom/requestTimeoutMs"), timeoutMs);
    settings.sync();
    Script slowLine;
    // The pace has to be given a value before its fields can be set through it.
    slowLine.pace = lutest::Pace();
    slowLine.pace->readBytesPerSecond = readRate;
    slowLine.pace->readStallAfterBytes = readStallAfter;
    slowLine.delayMs = answerDelayMs;
    service.script(s_uploadPath, slowLine);

    LuSubjectInfoList list = recordedSubjects();
    // Replaces the two small recordings by large ones filled with 'a' and 'b', so a part that
    // arrives can be matched to its question by content.
    for (int i = 0; i < 2; ++i)
        list[i].recordPath = writeRecording(
            QStringLiteral("subject%1-slow.mp3").arg(i + 1), QByteArray(recordingBytes, char('a' + i)));
    setSubjects(list);
    store->setHomeworkRunning(true);
    const QString stalledLine = QStringLiteral("http transfer stalled: nothing moved for %1 ms").arg(timeoutMs);
    // The error log may already hold such lines from earlier rows, so the check below compares
    // with this count and expects exactly one more.
    const int stallsBefore = readLogFiles(QStringLiteral("_error.txt")).count(stalledLine);
    // The box comes after the upload and its stall, seconds from now: it is answered for as long as
    // it is waited for.
    const auto box = answerNextBox(30000);
    QElapsedTimer clock;
    // Started before the upload, so the measured time covers everything up to the box.
    clock.start();
    controller->uploadHomeworkAudio();
    QTRY_VERIFY_WITH_TIMEOUT(box->seen, 30000);
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(box->view.text, text);
    QTRY_VERIFY(!LuPageWaitWidget::instance()->isAnimating());
    if (readStallAfter < 0 && answerDelayMs == 0) {
        // Longer than the time-out, and every byte arrived.
        const qint64 readingMs = 2 * qint64(recordingBytes) * 1000 / readRate;
        // readingMs comes to 4000, so at least 3600 ms must have passed; the tenth is slack for
        // timing. The product of 12,000,000 and 1000 exceeds an int, hence the 64-bit arithmetic.
        QVERIFY2(elapsed >= readingMs * 9 / 10, qPrintable(QString::number(elapsed)));
        const QList<RecordedRequest> uploads = service.requestsTo(s_uploadPath);
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads.first().parts.size(), 2);
        QCOMPARE(uploads.first().parts.at(1).content, QByteArray(recordingBytes, 'b'));
        QCOMPARE(count(s_submitPath), 1);
        QVERIFY(!store->isHomeworkRunning());
    } else {
        // Ended by a stall as long as the time-out; nothing was handed in.
        QVERIFY2(elapsed >= timeoutMs, qPrintable(QString::number(elapsed)));
        QCOMPARE(count(s_submitPath), 0);
        QVERIFY(store->isHomeworkRunning());
        QCOMPARE(readLogFiles(QStringLiteral("_error.txt")).count(stalledLine), stallsBefore + 1);
    }
    service.clearUploads();
}

void TestAfterClassController::nothingRecorded()
{
    // A question without a recording path is the only one, so there is nothing to upload.
    LuSubjectInfo unrecorded;
    unrecorded.number = 1;
    setSubjects({ unrecorded });
    const auto box = answerNextBox();
    controller->uploadHomeworkAudio();
    // The box is answered within the call, and the upload endpoint is never asked.
    QVERIFY(box->seen);
    QCOMPARE(box->view.text, QStringLiteral("上传失败!"));
    QCOMPARE(count(s_uploadPath), 0);
    QVERIFY(!LuPageWaitWidget::instance()->isAnimating());
}

void TestAfterClassController::failedRefreshIsRetriedAlone()
{
    setSubjects(recordedSubjects());
    store->setHomeworkRunning(true);
    Script unreachable;
    unreachable.httpStatus = 500;
    // Fails the refresh alone: the upload and the hand-in go through, so the award notice comes
    // first and the failure box second.
    service.script(s_workDetailPath, unreachable);

    QSignalSpy done(controller, &LuStudentAfterClassController::uploadHomeworkDetailFinished);
    const auto [notice, failure] = answerNextTwoBoxes();
    controller->uploadHomeworkAudio();
    QTRY_VERIFY_WITH_TIMEOUT(notice->seen, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(failure->seen, 15000);
    QCOMPARE(failure->view.text, QStringLiteral("作业信息获取失败,请检查网络设置!"));
    QCOMPARE(done.size(), 0);
    QCOMPARE(homework->submissionCount(), 1);
    const int award = store->userData().awardCnt;
    // The award is added as soon as the hand-in succeeds, although the refresh after it failed and
    // no finished signal was sent.
    QCOMPARE(award, 10 + StudentRoutes::s_homeworkAwardCount);

    // "完成" again: only the record is fetched; nothing is uploaded or handed in a second time.
    service.clearScripts();
    // With the failure script gone, the second call has just the refresh left to do. The counts of
    // 1 for the hand-in and the upload, and the unchanged award, show that the steps already done
    // are not repeated.
    controller->uploadHomeworkAudio();
    QVERIFY(done.wait(10000));
    QCOMPARE(homework->submissionCount(), 1);
    QCOMPARE(count(s_uploadPath), 1);
    QCOMPARE(store->userData().awardCnt, award);
}

void TestAfterClassController::doubleFinishHandsInOnce()
{
    setSubjects(recordedSubjects());
    Script slow;
    // Holds the upload open for 300 ms, so the second call meets a hand-in still under way and has
    // to be ignored.
    slow.delayMs = 300;
    service.script(s_uploadPath, slow);
    QSignalSpy done(controller, &LuStudentAfterClassController::uploadHomeworkDetailFinished);
    // The notice is not inspected, but it appears in the course of the hand-in and has to be
    // answered.
    const auto notice = answerNextBox();
    controller->uploadHomeworkAudio();
    controller->uploadHomeworkAudio();
    QVERIFY(done.wait(15000));
    QCOMPARE(done.size(), 1);
    QCOMPARE(count(s_uploadPath), 1);
    QCOMPARE(homework->submissionCount(), 1);
}

void TestAfterClassController::awardSaturates()
{
    UserData user = store->userData();
    // One below the largest int: adding an award of 2 or more would overflow, so the sum is
    // expected to stop at 2147483647 and not to turn negative.
    user.awardCnt = std::numeric_limits<int>::max() - 1;
    store->setUserData(user);
    setSubjects(recordedSubjects());
    QSignalSpy done(controller, &LuStudentAfterClassController::uploadHomeworkDetailFinished);
    const auto notice = answerNextBox();
    controller->uploadHomeworkAudio();
    QVERIFY(done.wait(15000));
    QCOMPARE(store->userData().awardCnt, std::numeric_limits<int>::max());
}

// Supplies main(): it creates the application object that the widgets need and runs the test slots
// in the order of their declaration.
QTEST_MAIN(TestAfterClassController)
#include "tst_afterclasscontroller.moc"
