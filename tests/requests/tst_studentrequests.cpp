// The student requests against the local service: what each sends, what it stores or answers, how
// it fails, and which error delegates it carries.
#include <functional>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QThread>
#include <QUrlQuery>
#include <QtTest>

#include "core/lupathmanager.h"
#include "core/luserversettings.h"
#include "core/lustudentsettings.h"
#include "core/threadmanager.h"
#include "localservice.h"
#include "model/lumetatypes.h"
#include "model/lustudentdatamanager.h"
#include "service/luhttperrordelegate.h"
#include "service/lustudenthttpcourseispay.h"
#include "service/lustudenthttpendclass.h"
#include "service/lustudenthttpenterclass.h"
#include "service/lustudenthttpgetcoursebriefdatalist.h"
#include "service/lustudenthttpgetcoursedetail.h"
#include "service/lustudenthttpgetcourselist.h"
#include "service/lustudenthttpgetcoursepartdetaillist.h"
#include "service/lustudenthttpgetcourseperformanceinfolist.h"
#include "service/lustudenthttpgetcourserecordlist.h"
#include "service/lustudenthttpgethomeworkdetail.h"
#include "service/lustudenthttpgetuserinformation.h"
#include "service/lustudenthttplogin.h"
#include "service/lustudenthttpprepareend.h"
#include "service/lustudenthttpsendaward.h"
#include "service/lustudenthttpstartprepareclass.h"
#include "service/lustudenthttpuploadhomeworkdetail.h"
#include "service/lustudenthttpuploaduserinformation.h"
#include "service/lustudenthttpverifycode.h"
#include "studentroutes.h"

using lutest::LocalService;
using lutest::RecordedRequest;
using lutest::Reply;
using lutest::Script;
using lutest::StudentRoutes;

namespace {

// The stored user record and the saved user id differ on purpose, so that a request that sends the
// wrong one of the two is caught.
const int s_storedUserId = 77;
// Which of the two ids a call carries differs: the profile path and the bodies of the preview,
// enter and end calls take 77 from the stored record, while the queries, the other paths with a
// user id, the award and the homework upload take the saved one. The rows of sendsItsCall_data()
// fix this choice per request.
const int s_savedUserId = StudentRoutes::s_sampleStudentId;
// init() puts this token into the stored record; requests that need one have to send it in the
// access-token header, and it must not turn up in the debug log.
const QString s_token = QStringLiteral("token-of-the-test");
const int s_currentLessonId = StudentRoutes::s_firstLessonId;

// Log label and failure word of each request.
struct Labels {
    QString label;
    // Logged after the label and one space when a reply came in but was rejected. A refused
    // connection or an HTTP 500 is not checked for it.
    QString failureWord;
};

// Keyed by the names that start() knows. A name left out here would give two empty strings through
// value(), and the log checks would then look for far less than they seem to, so a new request
// needs an entry. The labels are the logged texts and can differ from the class: profile logs
// LuStudentHttpUpdateUserInformation although the class has Upload in its name.
const QMap<QString, Labels>& labels()
{
    static const QMap<QString, Labels> s_map {
        { QStringLiteral("login"), { QStringLiteral("LuStudentHttpLogin"), QStringLiteral("json解析异常") } },
        { QStringLiteral("verifyCode"), { QStringLiteral("LuStudentHttpVerifyCode"), QStringLiteral("json解析异常") } },
        { QStringLiteral("userInformation"),
            { QStringLiteral("LuStudentHttpGetUserInformation"), QStringLiteral("数据返回异常") } },
        { QStringLiteral("profile"),
            { QStringLiteral("LuStudentHttpUpdateUserInformation"), QStringLiteral("json解析异常") } },
        { QStringLiteral("profileNoPortrait"),
            { QStringLiteral("LuStudentHttpUpdateUserInformation"), QStringLiteral("json解析异常") } },
        { QStringLiteral("schedule"),
            { QStringLiteral("LuStudentHttpGetCourseBriefDataList课次列表"), QStringLiteral("数据返回异常") } },
        { QStringLiteral("scheduleDebug"),
            { QStringLiteral("LuStudentHttpGetCourseBriefDataList课次列表"), QStringLiteral("数据返回异常") } },
        { QStringLiteral("isPay"), { QStringLiteral("LuStudentHttpCourseIsPay"), QStringLiteral("json解析异常") } },
        { QStringLiteral("startPrepare"),
            { QStringLiteral("LuStudentHttpStartPrepareClass"), QStringLiteral("json解析异常") } },
        { QStringLiteral("prepareEnd"), { QStringLiteral("LuStudentHttpPrepareEnd"), QStringLiteral("json解析异常") } },
        { QStringLiteral("enterClass"), { QStringLiteral("LuStudentHttpEnterClass"), QStringLiteral("json解析异常") } },
        { QStringLiteral("endClass"), { QStringLiteral("LuStudentHttpEndClass"), QStringLiteral("json解析异常") } },
        { QStringLiteral("award"), { QStringLiteral("LuStudentHttpSendAward"), QStringLiteral("json解析异常") } },
        { QStringLiteral("courses"), { QStringLiteral("LuStudentHttpGetCourseList"), QStringLiteral("json解析异常") } },
        { QStringLiteral("courseParts"),
            { QStringLiteral("LuStudentHttpGetCoursePartDetailList"), QStringLiteral("json解析异常") } },
        { QStringLiteral("records"),
            { QStringLiteral("LuStudentHttpGetCourseRecordList"), QStringLiteral("数据返回异常") } },
        { QStringLiteral("performance"),
            { QStringLiteral("LuStudentHttpGetCoursePerformanceInfoList"), QStringLiteral("数据返回异常") } },
        { QStringLiteral("homework"),
            { QStringLiteral("LuStudentHttpGetHomeworkDetail"), QStringLiteral("json解析异常") } },
        { QStringLiteral("lessonDetail"),
            { QStringLiteral("LuStudentHttpGetCourseDetail"), QStringLiteral("json解析异常") } },
        { QStringLiteral("uploadHomework"),
            { QStringLiteral("LuStudentHttpUploadHomeworkDetail"), QStringLiteral("json解析异常") } },
        { QStringLiteral("uploadHomeworkNoAudio"),
            { QStringLiteral("LuStudentHttpUploadHomeworkDetail"), QStringLiteral("json解析异常") } },
    };
    return s_map;
}

// Delegates made by the test factory: which kinds were created, and what each one was told.
QStringList s_createdDelegates;
// Filled by each recording delegate. The codes arrive after the caller's answer, so a test has to
// wait for them rather than read the list as soon as the answer is there.
QList<int> s_delegateCodes;

// Takes the place of the real delegates, so that an error opens no message box in this program
// without a GUI; it keeps the code and ignores the flag and the message.
class RecordingDelegate : public LuHttpErrorDelegate {
public:
    void onError(bool, int errorCode, const QString&) override { s_delegateCodes.append(errorCode); }
};

// Installed for the whole run by initTestCase(). A kind other than the token one is noted as
// courseEmpty, so a new kind would need its own word here. The list keeps the order of creation,
// which the tests compare as well. The factory keeps no pointer to what it returns.
LuHttpErrorDelegate* recordingFactory(LuStudentRequestBase::DelegateKind kind)
{
    s_createdDelegates.append(
        kind == LuStudentRequestBase::TokenErrorDelegate ? QStringLiteral("token") : QStringLiteral("courseEmpty"));
    return new RecordingDelegate;
}

// One answer of a request, whichever signal carried it.
struct Answer {
    // done is set last, after the values it announces. run() polls it, and the lambdas that call
    // this run in the same thread as that polling, so no lock is needed.
    void set(bool isOk, int answerCode, const QString& answerMessage, const QVariantList& answerPayload)
    {
        ok = isOk;
        code = answerCode;
        message = answerMessage;
        payload = answerPayload;
        done = true;
    }

    bool done = false;
    // The request object, null once it has deleted itself. (Its own connections, destroyed()
    // included, are cut before it goes.)
    QPointer<QObject> request;
    bool ok = false;
    // False for the preview end, whose answer has no code and no message.
    bool hasCode = true;
    int code = 0;
    QString message;
    // The values the typed signal carries besides flag, code and message, in the signal's order:
    // award count, then score, for a homework upload. It stays empty for the requests heard on the
    // general signal.
    QVariantList payload;
};

// The debug log is one file per user id, so a mark holds the size of each file.
using LogMark = QMap<QString, int>;

// Takes the sizes in bytes before a run, so that logText() can skip what was there already. With a
// mark of 500 for a file that has since grown to 620 bytes, the last 120 are read.
LogMark logMark()
{
    LogMark mark;
    const QDir dir(LuPathManager::instance()->logDir());
    for (const QString& name : dir.entryList({ QStringLiteral("*_debug.txt") }, QDir::Files))
        mark.insert(name, int(QFileInfo(dir.filePath(name)).size()));
    return mark;
}

// What the debug log received since the mark (everything when the mark is empty).
QString logText(const LogMark& since = LogMark())
{
    // A file created after the mark is missing from it and is read from byte 0. The cut is made on
    // the raw bytes, before decoding, because the mark counts bytes and a character such as 正
    // takes three of them.
    QString text;
    const QDir dir(LuPathManager::instance()->logDir());
    for (const QString& name : dir.entryList({ QStringLiteral("*_debug.txt") }, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll().mid(since.value(name, 0)));
    }
    return text;
}

} // namespace

class TestStudentRequests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void sendsItsCall_data();
    void sendsItsCall();
    void lessonIsTheOneCurrentWhenMade_data();
    void lessonIsTheOneCurrentWhenMade();
    void signInStoresUser();
    void userInformationMergesIntoStoredRecord();
    void scheduleStoresListThenTotal();
    void noticeListsAreStored();
    void typedAnswersCarryDecodedResults();
    void paidCheckReadsOnlyJsonTrue();
    void ownPerformanceEntryComesFirstAndIsMarked_data();
    void ownPerformanceEntryComesFirstAndIsMarked();
    void homeworkUploadWithoutDataGivesZeros();
    void failuresAnswerWithEmptyResult_data();
    void failuresAnswerWithEmptyResult();
    void delegatesSeeServerCode();

private:
    // beforeStart runs between making the request and starting it.
    std::shared_ptr<Answer> start(const QString& name, const std::function<void()>& beforeStart = {});
    std::shared_ptr<Answer> run(const QString& name, const std::function<void()>& beforeStart = {});
    void setServerApi(const QString& api);

    LocalService m_service;
    // The factory that was in place before initTestCase(), given back at the end so that the
    // replacement does not outlast this object.
    LuStudentRequestBase::DelegateFactory m_previousFactory = nullptr;
};

void TestStudentRequests::initTestCase()
{
    // The typed answers travel through queued connections, which copy their arguments and can do
    // so only for registered types.
    registerLuMetaTypes();
    QVERIFY(m_service.start());
    StudentRoutes::install(m_service);
    // Requests are moved to this thread in start(), so it has to be running before the first test.
    ThreadManager::ensureStarted(ThreadManager::httpThread());
    m_previousFactory = LuStudentRequestBase::setDelegateFactory(&recordingFactory);
}

void TestStudentRequests::cleanupTestCase()
{
    LuStudentRequestBase::setDelegateFactory(m_previousFactory);
    // As the requests live on the network thread, that thread ends before the service they talk
    // to.
    ThreadManager::releaseThreads();
    m_service.stop();
}

void TestStudentRequests::setServerApi(const QString& api)
{
    // The settings object writes its changes when it is destroyed, so the new address is in the
    // file by the time this returns and a request made next can read it.
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.setValue(LuServerSettings::serverGroup() + QStringLiteral("/serverApi"), api);
}

// Gives each test and each data row the same starting point. Scripts, recorded requests and the
// delegate lists are emptied, but routes are not: a test that replaces a route has to put the
// usual one back itself.
void TestStudentRequests::init()
{
    // Needed before each row, since the refused rows point the settings at a closed port.
    setServerApi(m_service.baseUrl());
    m_service.clearRequests();
    m_service.clearScripts();
    s_createdDelegates.clear();
    s_delegateCodes.clear();

    LuStudentDataManager* store = LuStudentDataManager::instance();
    // Brings the stored data back to empty before the values below go in; the schedule test counts
    // on a total of -1.
    store->clearStudentData();
    UserData user;
    user.id = s_storedUserId;
    user.cnName = QStringLiteral("旧名字");
    user.accessToken = s_token;
    store->setUserData(user);
    // Set after the record, so that the saved id has the last word and the two ids stay different.
    LuStudentSettings::setUserId(s_savedUserId);
    store->setDebugMode(false);

    LuCourseBriefInfo lesson;
    lesson.id = s_currentLessonId;
    store->setCurrentCourseBriefInfo(lesson);
    store->setLoginInfo({ QStringLiteral("13912345678"), QStringLiteral("246810") });
    LuVerifyCodeInfo verify;
    verify.phone = QStringLiteral("13912345678");
    verify.type = 2;
    store->setVerifyCodeInfo(verify);

    LuPersonalInfo profile;
    profile.sex = 2;
    profile.portrait = QStringLiteral("https://pictures.example/p.png");
    profile.cnName = QStringLiteral("小红");
    profile.enName = QStringLiteral("Lily");
    profile.birDate = QDateTime(QDate(2015, 3, 4), QTime(0, 0));
    store->setEditedPersonalInfo(profile);

    LuSubjectInfoList questions;
    // Two of these count as smiles in the upload, 4.0 and 3.6. 3.5 does not, so the limit lies
    // above it, and neither does the unscored -1, yet all four go into questionCnt.
    for (float score : { 4.0f, 3.5f, 3.6f, -1.0f }) {
        LuSubjectInfo question;
        question.score = score;
        questions.append(question);
    }
    store->setSubjectInfoList(questions);
}

// Creates and configures the request called name, connects its answering signal and starts it
// on the network thread.
std::shared_ptr<Answer> TestStudentRequests::start(const QString& name, const std::function<void()>& beforeStart)
{
    // The lambdas below hold a share of the answer, so it is still there when a reply comes in
    // after the caller has gone on.
    auto answer = std::make_shared<Answer>();
    const auto untyped = [answer](bool ok, int code, const QString& message) {
        answer->ok = ok;
        answer->code = code;
        answer->message = message;
        answer->done = true;
    };
    LuStudentDataManager* store = LuStudentDataManager::instance();
    LuHttpRequest* request = nullptr;

    if (name == QLatin1String("login")) {
        request = new LuStudentHttpLogin;
    } else if (name == QLatin1String("verifyCode")) {
        request = new LuStudentHttpVerifyCode;
    } else if (name == QLatin1String("userInformation")) {
        request = new LuStudentHttpGetUserInformation;
    } else if (name == QLatin1String("profile") || name == QLatin1String("profileNoPortrait")) {
        if (name == QLatin1String("profileNoPortrait")) {
            // The picture is cleared in the store, as the request takes its values from there;
            // init() sets it again for the next row.
            LuPersonalInfo profile = store->editedPersonalInfo();
            profile.portrait.clear();
            store->setEditedPersonalInfo(profile);
        }
        request = new LuStudentHttpUploadUserInformation;
    } else if (name == QLatin1String("schedule") || name == QLatin1String("scheduleDebug")) {
        request = new LuStudentHttpGetCourseBriefDataList;
        // Read when the request is sent, not when it is made.
        store->setDebugMode(name == QLatin1String("scheduleDebug"));
    } else if (name == QLatin1String("isPay")) {
        auto* isPay = new LuStudentHttpCourseIsPay;
        // Queued, because the request lives on the network thread by the time it answers, while
        // the lambda has to run in the test's event loop, where run() waits. The other typed
        // connections below follow the same pattern.
        connect(
            isPay, &LuStudentHttpCourseIsPay::httpRequestFinished, this,
            [answer](
                bool ok, int code, const QString& message, bool paid) { answer->set(ok, code, message, { paid }); },
            Qt::QueuedConnection);
        request = isPay;
    } else if (name == QLatin1String("startPrepare")) {
        request = new LuStudentHttpStartPrepareClass;
    } else if (name == QLatin1String("prepareEnd")) {
        auto* end = new LuStudentHttpPrepareEnd;
        connect(
            end, &LuStudentHttpPrepareEnd::httpEndPrepareFinished, this,
            [answer](bool ok, int awardCount) {
                // This signal has no code or message. The 0 and the empty string are placeholders,
                // and hasCode keeps failuresAnswerWithEmptyResult() from comparing them.
                answer->hasCode = false;
                answer->set(ok, 0, QString(), { awardCount });
            },
            Qt::QueuedConnection);
        request = end;
    } else if (name == QLatin1String("enterClass")) {
        request = new LuStudentHttpEnterClass;
    } else if (name == QLatin1String("endClass")) {
        request = new LuStudentHttpEndClass;
    } else if (name == QLatin1String("award")) {
        auto* award = new LuStudentHttpSendAward;
        // Another lesson than the one current in the store, so that the sent body shows which of
        // the two was used.
        award->setClassSchId(StudentRoutes::s_secondLessonId);
        award->setAwardCnt(3);
        request = award;
    } else if (name == QLatin1String("courses")) {
        request = new LuStudentHttpGetCourseList;
    } else if (name == QLatin1String("courseParts")) {
        auto* parts = new LuStudentHttpGetCoursePartDetailList;
        parts->setCourseId(StudentRoutes::s_secondCourseId);
        request = parts;
    } else if (name == QLatin1String("records")) {
        auto* records = new LuStudentHttpGetCourseRecordList;
        connect(
            records, &LuStudentHttpGetCourseRecordList::httpRequestFinished, this,
            [answer](bool ok, int code, const QString& message, const LuCourseRecordInfoList& list) {
                answer->set(ok, code, message, { QVariant::fromValue(list) });
            },
            Qt::QueuedConnection);
        request = records;
    } else if (name == QLatin1String("performance")) {
        auto* performance = new LuStudentHttpGetCoursePerformanceInfoList;
        performance->setClassSchId(StudentRoutes::s_firstRecordId);
        connect(
            performance, &LuStudentHttpGetCoursePerformanceInfoList::httpRequestFinished, this,
            [answer](bool ok, int code, const QString& message, const LuCoursePerformanceInfoList& list) {
                answer->set(ok, code, message, { QVariant::fromValue(list) });
            },
            Qt::QueuedConnection);
        request = performance;
    } else if (name == QLatin1String("homework")) {
        auto* homework = new LuStudentHttpGetHomeworkDetail;
        homework->setClassSchId(StudentRoutes::s_firstRecordId);
        connect(
            homework, &LuStudentHttpGetHomeworkDetail::httpRequestFinished, this,
            [answer](bool ok, int code, const QString& message, const LuCourseHomeworkInfo& info) {
                answer->set(ok, code, message, { QVariant::fromValue(info) });
            },
            Qt::QueuedConnection);
        request = homework;
    } else if (name == QLatin1String("lessonDetail")) {
        auto* detail = new LuStudentHttpGetCourseDetail;
        detail->setClassSchId(StudentRoutes::s_firstRecordId);
        connect(
            detail, &LuStudentHttpGetCourseDetail::httpRequestFinished, this,
            [answer](bool ok, int code, const QString& message, const LuCourseDetailInfo& info) {
                answer->set(ok, code, message, { QVariant::fromValue(info) });
            },
            Qt::QueuedConnection);
        request = detail;
    } else if (name == QLatin1String("uploadHomework") || name == QLatin1String("uploadHomeworkNoAudio")) {
        auto* upload = new LuStudentHttpUploadHomeworkDetail;
        upload->setClassSchId(StudentRoutes::s_firstRecordId);
        // The b file is given before the a file and the expected body keeps that order, so sorting
        // the list would be noticed. Without this call the body still has audioUrls, as an empty
        // array.
        if (name == QLatin1String("uploadHomework"))
            upload->setAudioUrls(
                { QStringLiteral("https://files.example/b.mp3"), QStringLiteral("https://files.example/a.mp3") });
        connect(
            upload, &LuStudentHttpUploadHomeworkDetail::httpRequestFinished, this,
            [answer](bool ok, int code, const QString& message, int awardCnt, float score) {
                answer->set(ok, code, message, { awardCnt, score });
            },
            Qt::QueuedConnection);
        request = upload;
    }
    // Ends the program on an unknown name, before the null pointer is used below.
    if (!request)
        qFatal("unknown request %s", qPrintable(name));

    // Requests with a typed answer are heard on that signal only.
    const bool typed = (name == QLatin1String("isPay") || name == QLatin1String("prepareEnd")
        || name == QLatin1String("records") || name == QLatin1String("performance") || name == QLatin1String("homework")
        || name == QLatin1String("lessonDetail") || name.startsWith(QLatin1String("uploadHomework")));
    // A request with its own connection above has to be in the list too; otherwise both signals
    // would write to the same answer, the general one without a payload. A name listed without
    // such a connection would get no answer, and run() would wait out its 15 seconds.
    if (!typed)
        connect(request, &LuHttpRequest::requestFinishedSignal, this, untyped, Qt::QueuedConnection);
    // Taken before the start, while the object still exists for certain; after startRequest() it
    // may delete itself, so the raw pointer is not used again.
    answer->request = request;
    // The request already exists here but has not been sent. Changes to the store made now show
    // which values were read when it was made.
    if (beforeStart)
        beforeStart();
    // Has to come before startRequest(), so that the work runs on the network thread. A QObject
    // can be moved only while it has no parent, and the requests are made without one.
    request->moveToThread(ThreadManager::httpThread());
    request->startRequest();
    return answer;
}

std::shared_ptr<Answer> TestStudentRequests::run(const QString& name, const std::function<void()>& beforeStart)
{
    std::shared_ptr<Answer> answer = start(name, beforeStart);
    // Keeps the event loop turning, without which the queued answers would not be delivered, and
    // stops waiting once done is set. A timeout after 15 seconds gives a warning only; the
    // returned answer then has done still false, which is why several tests check done first.
    if (!QTest::qWaitFor([&] { return answer->done; }, 15000))
        qWarning("no answer from %s", qPrintable(name));
    return answer;
}

// One row per request or variant of it: what must go over the wire, whether the token header goes
// with it, whether the body is shown in the log, and which delegates are made. Bodies are compared
// byte for byte.
void TestStudentRequests::sendsItsCall_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<bool>("bodyLogged");
    QTest::addColumn<QStringList>("delegates");

    const QStringList none;
    const QStringList token { QStringLiteral("token") };
    const QStringList tokenAndCourse { QStringLiteral("token"), QStringLiteral("courseEmpty") };
    const QString saved = QString::number(s_savedUserId);
    // toJson() without an argument gives the indented form with keys in alphabetical order, so the
    // order written in the rows does not matter. The indented form opens with a brace and a line
    // break, which the log check in sendsItsCall() relies on.
    const auto json = [](const QJsonObject& object) { return QJsonDocument(object).toJson(); };
    // Shared by four calls: preview start and end, enter class and end class. The student id in it
    // is 77, from the stored record.
    const QJsonObject lessonBody { { QStringLiteral("stuId"), s_storedUserId },
        { QStringLiteral("classSchId"), s_currentLessonId } };

    // Signing in and asking for an SMS code go without a token and without delegates, though the
    // store holds a token here.
    QTest::newRow("sign-in") << "login"
                             << "POST"
                             << "/qm-common/oauth/sms/stu" << QString()
                             << json({ { QStringLiteral("phone"), QStringLiteral("13912345678") },
                                    { QStringLiteral("smsCode"), QStringLiteral("246810") },
                                    { QStringLiteral("channel"), QStringLiteral("PC") } })
                             << false << true << none;
    QTest::newRow("SMS code") << "verifyCode"
                              << "POST"
                              << "/qm-common/sms-code" << QString()
                              << json({ { QStringLiteral("phone"), QStringLiteral("13912345678") },
                                     { QStringLiteral("type"), 2 } })
                              << false << true << none;
    QTest::newRow("user information") << "userInformation"
                                      << "GET" << QString(QStringLiteral("/qm-common/user-stu/") + saved) << QString()
                                      << QByteArray() << true << false << token;
    QTest::newRow("profile update")
        << "profile"
        << "PUT" << QStringLiteral("/qm-common/user/%1").arg(s_storedUserId) << QString()
        << json({ { QStringLiteral("portrait"), QStringLiteral("https://pictures.example/p.png") },
               { QStringLiteral("cnName"), QStringLiteral("小红") },
               { QStringLiteral("enName"), QStringLiteral("Lily") },
               { QStringLiteral("birDate"), QStringLiteral("2015-03-04") }, { QStringLiteral("sex"), 2 } })
        << true << true << token;
    // An empty picture address is left out of the body altogether, so the service sees no portrait
    // key rather than an empty one.
    QTest::newRow("profile update, picture unchanged")
        << "profileNoPortrait"
        << "PUT" << QStringLiteral("/qm-common/user/%1").arg(s_storedUserId) << QString()
        << json({ { QStringLiteral("cnName"), QStringLiteral("小红") },
               { QStringLiteral("enName"), QStringLiteral("Lily") },
               { QStringLiteral("birDate"), QStringLiteral("2015-03-04") }, { QStringLiteral("sex"), 2 } })
        << true << true << token;
    QTest::newRow("schedule") << "schedule"
                              << "GET"
                              << "/qm-client/class-sch/listByStuId"
                              << QStringLiteral("stuId=%1&num=1&row=500&debug=false").arg(saved) << QByteArray() << true
                              << false << token;
    QTest::newRow("schedule, debug mode")
        << "scheduleDebug"
        << "GET"
        << "/qm-client/class-sch/listByStuId" << QStringLiteral("stuId=%1&num=1&row=500&debug=true").arg(saved)
        << QByteArray() << true << false << token;
    // The lesson id comes from the store here as well; it travels in the query as id, where the
    // POST calls use classSchId.
    QTest::newRow("is paid") << "isPay"
                             << "GET"
                             << "/qm-client/class-sch/isPay"
                             << QStringLiteral("stuId=%1&id=%2").arg(saved).arg(s_currentLessonId) << QByteArray()
                             << true << false << token;
    // One of two calls, with enter class, that carry a course-empty delegate next to the token
    // one.
    QTest::newRow("preview start") << "startPrepare"
                                   << "POST"
                                   << "/qm-client/stu-prepare-detail/start" << QString() << json(lessonBody) << true
                                   << false << tokenAndCourse;
    QTest::newRow("preview end") << "prepareEnd"
                                 << "POST"
                                 << "/qm-client/stu-prepare-detail/end" << QString() << json(lessonBody) << true
                                 << false << token;
    QTest::newRow("enter class") << "enterClass"
                                 << "POST"
                                 << "/qm-client/stu-lesson-detail/start" << QString() << json(lessonBody) << true
                                 << true << tokenAndCourse;
    QTest::newRow("end class") << "endClass"
                               << "POST"
                               << "/qm-client/stu-lesson-detail/end" << QString() << json(lessonBody) << true << true
                               << token;
    QTest::newRow("award") << "award"
                           << "POST"
                           << "/qm-client/stu-lesson-detail/award" << QString()
                           << json({ { QStringLiteral("stuId"), s_savedUserId },
                                  { QStringLiteral("classSchId"), StudentRoutes::s_secondLessonId },
                                  { QStringLiteral("awardCnt"), 3 } })
                           << true << true << token;
    QTest::newRow("course list") << "courses"
                                 << "GET"
                                 << "/qm-client/course-info"
                                 << "num=1&row=500" << QByteArray() << true << false << token;
    QTest::newRow("lesson list") << "courseParts"
                                 << "GET"
                                 << QStringLiteral("/qm-client/course-detail/%1").arg(StudentRoutes::s_secondCourseId)
                                 << "num=1&row=500" << QByteArray() << true << false << token;
    QTest::newRow("class records") << "records"
                                   << "GET" << QString(QStringLiteral("/qm-client/stu-lesson-detail/") + saved)
                                   << "num=1&row=500" << QByteArray() << true << false << token;
    QTest::newRow("performance")
        << "performance"
        << "GET"
        << "/qm-client/stu-lesson-detail/listOnSameClass"
        << QStringLiteral("classSchId=%1&stuId=%2").arg(StudentRoutes::s_firstRecordId).arg(saved) << QByteArray()
        << true << false << token;
    QTest::newRow("homework detail")
        << "homework"
        << "GET"
        << "/qm-client/stu-work-detail/getByStuIdAndClassSchId"
        << QStringLiteral("classSchId=%1&stuId=%2").arg(StudentRoutes::s_firstRecordId).arg(saved) << QByteArray()
        << true << false << token;
    QTest::newRow("lesson detail") << "lessonDetail"
                                   << "GET"
                                   << QStringLiteral("/qm-client/class-sch/%1").arg(StudentRoutes::s_firstRecordId)
                                   << QString() << QByteArray() << true << false << token;
    // Scores 4.0, 3.5, 3.6 and not scored: two smiles of four.
    QTest::newRow("homework upload") << "uploadHomework"
                                     << "POST"
                                     << "/qm-client/stu-work-detail/do" << QString()
                                     << json({ { QStringLiteral("classSchId"), StudentRoutes::s_firstRecordId },
                                            { QStringLiteral("stuId"), s_savedUserId },
                                            { QStringLiteral("audioUrls"),
                                                QJsonArray { QStringLiteral("https://files.example/b.mp3"),
                                                    QStringLiteral("https://files.example/a.mp3") } },
                                            { QStringLiteral("questionCnt"), 4 }, { QStringLiteral("smileCnt"), 2 },
                                            { QStringLiteral("version"), 2 } })
                                     << true << true << token;
    QTest::newRow("homework upload, no recordings")
        << "uploadHomeworkNoAudio"
        << "POST"
        << "/qm-client/stu-work-detail/do" << QString()
        << json({ { QStringLiteral("classSchId"), StudentRoutes::s_firstRecordId },
               { QStringLiteral("stuId"), s_savedUserId }, { QStringLiteral("audioUrls"), QJsonArray() },
               { QStringLiteral("questionCnt"), 4 }, { QStringLiteral("smileCnt"), 2 },
               { QStringLiteral("version"), 2 } })
        << true << true << token;
}

void TestStudentRequests::sendsItsCall()
{
    QFETCH(QString, name);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, query);
    QFETCH(QByteArray, body);
    QFETCH(bool, withToken);
    QFETCH(bool, bodyLogged);
    QFETCH(QStringList, delegates);

    // Taken before the run, so that lines of earlier rows cannot satisfy the checks on the log
    // below.
    const LogMark logStart = logMark();
    std::shared_ptr<Answer> answer = run(name);
    QVERIFY(answer->done);
    QVERIFY2(answer->ok, qPrintable(answer->message));
    QCOMPARE(s_createdDelegates, delegates);

    const QList<RecordedRequest> sent = m_service.requests();
    QCOMPARE(sent.size(), 1);
    const RecordedRequest& request = sent.first();
    QCOMPARE(request.method, method);
    QCOMPARE(request.path, path);
    QCOMPARE(request.query, query);
    QCOMPARE(request.body, body);
    QCOMPARE(request.header(QStringLiteral("Content-Type")), QStringLiteral("application/json"));
    QCOMPARE(request.hasHeader(QStringLiteral("access-token")), withToken);
    if (withToken)
        QCOMPARE(request.header(QStringLiteral("access-token")), s_token);
    // The header counts bytes, and so does the size of a QByteArray: the name 小红 in the profile
    // adds six, not two.
    if (method == QLatin1String("POST") || method == QLatin1String("PUT"))
        QCOMPARE(request.header(QStringLiteral("Content-Length")), QString::number(body.size()));

    // The send line: the URL, directly followed by the body where it is logged (one line: its line
    // breaks written as escapes); then the outcome.
    const QString log = logText(logStart);
    const QString url = m_service.baseUrl() + path + (query.isEmpty() ? QString() : QLatin1Char('?') + query);
    // With bodyLogged the URL must run straight into the body's opening brace and an escaped line
    // break; without it the line must end there. This way a body that slips into the log is caught
    // even for a call such as preview start, which has one.
    QVERIFY2(log.contains(url + (bodyLogged ? QStringLiteral("{\\n") : QStringLiteral("\r\n"))), qPrintable(log));
    QVERIFY2(log.contains(labels().value(name).label + QStringLiteral(" 正常返回")), qPrintable(log));
    // The SMS code first, then the token in the store and the token in the service's sample
    // replies; the last could get in through a logged reply.
    QVERIFY(!log.contains(QStringLiteral("246810")));
    QVERIFY(!log.contains(s_token));
    QVERIFY(!log.contains(LocalService::sampleToken()));

    // One answer, then the request is gone.
    QTRY_VERIFY(answer->request.isNull());
}

void TestStudentRequests::lessonIsTheOneCurrentWhenMade_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("is paid") << "isPay";
    QTest::newRow("preview start") << "startPrepare";
    QTest::newRow("preview end") << "prepareEnd";
    QTest::newRow("enter class") << "enterClass";
    QTest::newRow("end class") << "endClass";
}

void TestStudentRequests::lessonIsTheOneCurrentWhenMade()
{
    // The request is sent later, on the request thread; by then the screens may have moved the
    // store on to another lesson.
    QFETCH(QString, name);
    // Runs after the request was made with the first lesson and before it starts, so the store
    // names the second lesson by the time of sending.
    std::shared_ptr<Answer> answer = run(name, [] {
        LuCourseBriefInfo next;
        next.id = StudentRoutes::s_secondLessonId;
        LuStudentDataManager::instance()->setCurrentCourseBriefInfo(next);
    });
    QVERIFY(answer->done);
    const QList<RecordedRequest> sent = m_service.requests();
    QCOMPARE(sent.size(), 1);
    // Of these five only the paid check is a GET, with its id in the query; the others carry
    // classSchId in the body. A missing id reads as 0.
    const int lesson = sent.first().body.isEmpty()
        ? QUrlQuery(sent.first().query).queryItemValue(QStringLiteral("id")).toInt()
        : QJsonDocument::fromJson(sent.first().body).object().value(QStringLiteral("classSchId")).toInt();
    QCOMPARE(lesson, s_currentLessonId);
}

void TestStudentRequests::signInStoresUser()
{
    LuStudentDataManager* store = LuStudentDataManager::instance();
    // Set up after init() has stored its record, so the single signal expected below comes from
    // the sign-in alone.
    QSignalSpy changed(store, &LuStudentDataManager::userDataChanged);
    std::shared_ptr<Answer> answer = run(QStringLiteral("login"));
    QVERIFY(answer->done);
    QCOMPARE(answer->ok, true);
    QCOMPARE(answer->code, 0);
    QCOMPARE(store->userData().id, StudentRoutes::s_sampleStudentId);
    QCOMPARE(store->userData().cnName, QStringLiteral("小明"));
    QCOMPARE(store->userData().accessToken, LocalService::sampleToken());
    QCOMPARE(LuStudentSettings::userId(), StudentRoutes::s_sampleStudentId);
    // The token must reach both places: the record in the store and the saved settings.
    QCOMPARE(LuStudentSettings::accessToken(), LocalService::sampleToken());
    QCOMPARE(changed.count(), 1);
    // The send log shows the channel and the masked number, never the code.
    const QString log = logText();
    // logText() without a mark reads the debug logs from the start, so the two absences hold for
    // everything the earlier tests left in them as well.
    QVERIFY(log.contains(QStringLiteral("139****5678")));
    QVERIFY(!log.contains(QStringLiteral("13912345678")));
    QVERIFY(log.contains(QStringLiteral("\"PC\"")));
    QVERIFY(!log.contains(QStringLiteral("246810")));

    // The same reply with a server error stores nothing.
    Script script;
    // Only the code and the message are scripted; the route still supplies its data, and the
    // request has to turn that data down.
    script.errorCode = 3;
    script.errorMessage = QStringLiteral("验证码错误");
    m_service.script(QStringLiteral("/qm-common/oauth/sms/stu"), script);
    // The first sign-in left the sample's id and token behind, and a second write of the same
    // values could not be noticed. Putting back 77 and the test token makes it visible.
    UserData before = store->userData();
    before.id = s_storedUserId;
    before.accessToken = s_token;
    store->setUserData(before);
    answer = run(QStringLiteral("login"));
    QCOMPARE(answer->ok, false);
    QCOMPARE(answer->code, 3);
    QCOMPARE(answer->message, QStringLiteral("验证码错误"));
    QCOMPARE(store->userData().id, s_storedUserId);
    // The token in the settings was the sample's after the first sign-in, so this also relies on
    // setUserData() having renewed it there.
    QCOMPARE(LuStudentSettings::accessToken(), s_token);
}

void TestStudentRequests::userInformationMergesIntoStoredRecord()
{
    // The reply names another id and token and has no Chinese name.
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/qm-common/user-stu/[0-9]+"), [](const RecordedRequest&) {
        Reply reply;
        reply.data
            = QJsonObject { { QStringLiteral("id"), 999 }, { QStringLiteral("accessToken"), QStringLiteral("other") },
                  { QStringLiteral("enName"), QStringLiteral("Tommy") }, { QStringLiteral("awardCnt"), 40 } };
        return reply;
    });
    LuStudentDataManager* store = LuStudentDataManager::instance();
    std::shared_ptr<Answer> answer = run(QStringLiteral("userInformation"));
    // The usual route goes back before the first check, because a failing check leaves the method
    // at once and init() does not restore routes. The route added last is the one that answers.
    m_service.addRoute(
        QStringLiteral("GET"), QStringLiteral("/qm-common/user-stu/[0-9]+"), [this](const RecordedRequest&) {
            Reply reply;
            reply.data = m_service.sampleStudent();
            return reply;
        });
    QCOMPARE(answer->ok, true);
    const UserData user = store->userData();
    // Absent in the reply, so the old name stays; the fields the reply does have, enName and
    // awardCnt, are taken over.
    QCOMPARE(user.cnName, QStringLiteral("旧名字"));
    QCOMPARE(user.enName, QStringLiteral("Tommy"));
    QCOMPARE(user.awardCnt, 40);
    // Neither 77 from the old record nor 999 from the reply: the record gets the saved id, the one
    // the request was sent for. The token in the reply is ignored in the same way.
    QCOMPARE(user.id, s_savedUserId);
    QCOMPARE(user.accessToken, s_token);
    QCOMPARE(LuStudentSettings::accessToken(), s_token);

    // A failed reload keeps the stored record.
    Script script;
    // A failed flag alone is enough; the error code need not be set.
    script.success = false;
    m_service.script(QStringLiteral("/qm-common/user-stu/%1").arg(s_savedUserId), script);
    answer = run(QStringLiteral("userInformation"));
    QCOMPARE(answer->ok, false);
    QCOMPARE(store->userData().enName, QStringLiteral("Tommy"));
}

void TestStudentRequests::scheduleStoresListThenTotal()
{
    m_service.addRoute(
        QStringLiteral("GET"), QStringLiteral("/qm-client/class-sch/listByStuId"), [](const RecordedRequest&) {
            Reply reply;
            reply.data = StudentRoutes::sampleSchedule();
            // More than the three lessons in the list, so that a total counted from the list would
            // be told apart from the one in the reply.
            reply.total = 9;
            return reply;
        });
    LuStudentDataManager* store = LuStudentDataManager::instance();
    // -1 stands for no total received yet, as left by init().
    QCOMPARE(store->courseBriefInfoTotal(), -1);
    QSignalSpy changed(store, &LuStudentDataManager::courseBriefInfoListChanged);
    std::shared_ptr<Answer> answer = run(QStringLiteral("schedule"));
    QCOMPARE(answer->ok, true);
    QTRY_COMPARE(changed.count(), 1);
    const LuCourseBriefInfoList list = store->courseBriefInfoList();
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.first().id, StudentRoutes::s_firstLessonId);
    QCOMPARE(list.first().duration, 1800);
    QCOMPARE(list.first().isPay, true);
    // The total is the service's, not the number of lessons received.
    QCOMPARE(store->courseBriefInfoTotal(), 9);

    // A reply of the wrong shape leaves the schedule as it was.
    Script script;
    // The envelope is intact and only its data has the wrong type, which is why the request fails
    // with code 0 instead of an error code. Neither the list nor the total may change.
    script.wrongTypes = true;
    m_service.script(QStringLiteral("/qm-client/class-sch/listByStuId"), script);
    answer = run(QStringLiteral("schedule"));
    QCOMPARE(answer->ok, false);
    QCOMPARE(answer->code, 0);
    QCOMPARE(store->courseBriefInfoList().size(), 3);
    QCOMPARE(store->courseBriefInfoTotal(), 9);
    // Puts the usual schedule back for the tests that follow, with a total that agrees with its
    // three lessons.
    m_service.addRoute(
        QStringLiteral("GET"), QStringLiteral("/qm-client/class-sch/listByStuId"), [](const RecordedRequest&) {
            Reply reply;
            reply.data = StudentRoutes::sampleSchedule();
            reply.total = 3;
            return reply;
        });
}

void TestStudentRequests::noticeListsAreStored()
{
    LuStudentDataManager* store = LuStudentDataManager::instance();
    QVERIFY(run(QStringLiteral("courses"))->ok);
    const LuCourseInfoList courses = store->courseInfoList();
    QCOMPARE(courses.size(), 2);
    QCOMPARE(courses.at(1).id, StudentRoutes::s_secondCourseId);
    QCOMPARE(courses.at(1).enName, QStringLiteral("Phonics"));

    QVERIFY(run(QStringLiteral("courseParts"))->ok);
    const LuCoursePartDetailInfoList parts = store->coursePartDetailInfoList();
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts.first().courseId, StudentRoutes::s_secondCourseId);
    QCOMPARE(parts.first().isUse, true);
    QCOMPARE(parts.last().isUse, false);

    // A failed reload keeps the previous lists.
    Script script;
    script.errorCode = 5;
    m_service.script(QStringLiteral("/qm-client/course-info"), script);
    QCOMPARE(run(QStringLiteral("courses"))->code, 5);
    // The two courses are still there from the first call within this test; init() emptied the
    // store before that.
    QCOMPARE(store->courseInfoList().size(), 2);
}

void TestStudentRequests::typedAnswersCarryDecodedResults()
{
    std::shared_ptr<Answer> answer = run(QStringLiteral("isPay"));
    QCOMPARE(answer->ok, true);
    QCOMPARE(answer->payload.value(0).toBool(), true);

    answer = run(QStringLiteral("prepareEnd"));
    QCOMPARE(answer->ok, true);
    QCOMPARE(answer->payload.value(0).toInt(), StudentRoutes::s_prepareAwardCount);

    answer = run(QStringLiteral("records"));
    QCOMPARE(answer->ok, true);
    const auto records = answer->payload.value(0).value<LuCourseRecordInfoList>();
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.first().classSchId, StudentRoutes::s_firstRecordId);
    QCOMPARE(records.first().isMvp, true);
    QCOMPARE(records.first().tchEnName, QStringLiteral("Anna"));

    answer = run(QStringLiteral("homework"));
    QCOMPARE(answer->ok, true);
    const auto homework = answer->payload.value(0).value<LuCourseHomeworkInfo>();
    QCOMPARE(homework.score, StudentRoutes::s_homeworkScore);
    QCOMPARE(homework.courseDetailWorkUrl, m_service.baseUrl() + QLatin1String(StudentRoutes::s_workListPath));

    answer = run(QStringLiteral("lessonDetail"));
    QCOMPARE(answer->ok, true);
    const auto detail = answer->payload.value(0).value<LuCourseDetailInfo>();
    QCOMPARE(detail.id, StudentRoutes::s_firstRecordId);
    QCOMPARE(detail.courseEnName, QStringLiteral("Starter English"));
    QVERIFY(detail.classDate.isValid());

    answer = run(QStringLiteral("uploadHomework"));
    QCOMPARE(answer->ok, true);
    QCOMPARE(answer->payload.value(0).toInt(), StudentRoutes::s_homeworkAwardCount);
    // The signal carries the score as a float, so the expected value is narrowed the same way
    // before comparing.
    QCOMPARE(answer->payload.value(1).toFloat(), float(StudentRoutes::s_homeworkScore));

    // None of these writes the store.
    QVERIFY(LuStudentDataManager::instance()->afterClassCourseRecordInfoList().isEmpty());
    // The class records reached the caller through the signal alone; the request itself puts them
    // in neither list.
    QVERIFY(LuStudentDataManager::instance()->mineCourseRecordInfoList().isEmpty());
}

void TestStudentRequests::paidCheckReadsOnlyJsonTrue()
{
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/qm-client/class-sch/isPay"), [](const RecordedRequest&) {
        Reply reply;
        // In C++ a 1 would count as true, but in JSON it is a number and not a boolean, so the
        // answer has to be false.
        reply.data = 1;
        return reply;
    });
    std::shared_ptr<Answer> answer = run(QStringLiteral("isPay"));
    m_service.addRoute(
        QStringLiteral("GET"), QStringLiteral("/qm-client/class-sch/isPay"), [](const RecordedRequest& request) {
            Reply reply;
            // The usual answer depends on the lesson: true when the query ends with the first
            // lesson's id, false otherwise.
            reply.data = request.query.endsWith(QStringLiteral("id=%1").arg(StudentRoutes::s_firstLessonId));
            return reply;
        });
    QCOMPARE(answer->ok, true);
    QCOMPARE(answer->payload.value(0).toBool(), false);
}

void TestStudentRequests::ownPerformanceEntryComesFirstAndIsMarked_data()
{
    QTest::addColumn<int>("storedId");
    QTest::addColumn<int>("firstStuId");
    QTest::addColumn<bool>("firstMarked");

    // The sample list holds 1235, the sample student, 1236.
    QTest::newRow("own entry second") << int(StudentRoutes::s_sampleStudentId) << int(StudentRoutes::s_sampleStudentId)
                                      << true;
    // 1236 stands last in the sample, so its move to the front passes both other entries.
    QTest::newRow("own entry last") << 1236 << 1236 << true;
    // 555 is not in the list, which then keeps its order, with 1235 in front and no entry marked.
    QTest::newRow("no own entry") << 555 << 1235 << false;
}

void TestStudentRequests::ownPerformanceEntryComesFirstAndIsMarked()
{
    QFETCH(int, storedId);
    QFETCH(int, firstStuId);
    QFETCH(bool, firstMarked);

    // The stored user record decides, not the saved id.
    UserData user = LuStudentDataManager::instance()->userData();
    user.id = storedId;
    LuStudentDataManager::instance()->setUserData(user);
    // In the second and third row this id differs from the record's; a request that went by the
    // saved id would mark the sample student instead.
    LuStudentSettings::setUserId(s_savedUserId);

    std::shared_ptr<Answer> answer = run(QStringLiteral("performance"));
    QCOMPARE(answer->ok, true);
    const auto list = answer->payload.value(0).value<LuCoursePerformanceInfoList>();
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.first().stuId, firstStuId);
    QCOMPARE(list.first().isCurrentStudent, firstMarked);
    QCOMPARE(list.at(1).isCurrentStudent, false);
    QCOMPARE(list.at(2).isCurrentStudent, false);
    // Three entries and three different ids together show that moving the own entry neither lost
    // nor doubled one.
    QSet<int> ids;
    for (const LuCoursePerformanceInfo& entry : list)
        ids.insert(entry.stuId);
    QCOMPARE(ids, (QSet<int> { 1235, int(StudentRoutes::s_sampleStudentId), 1236 }));
}

void TestStudentRequests::homeworkUploadWithoutDataGivesZeros()
{
    m_service.addRoute(QStringLiteral("POST"), QStringLiteral("/qm-client/stu-work-detail/do"),
        [](const RecordedRequest&) { return Reply(); });
    std::shared_ptr<Answer> answer = run(QStringLiteral("uploadHomework"));
    m_service.addRoute(
        QStringLiteral("POST"), QStringLiteral("/qm-client/stu-work-detail/do"), [](const RecordedRequest&) {
            Reply reply;
            reply.data = QJsonObject { { QStringLiteral("awardCnt"), StudentRoutes::s_homeworkAwardCount },
                { QStringLiteral("score"), StudentRoutes::s_homeworkScore } };
            return reply;
        });
    QCOMPARE(answer->ok, true);
    // Missing data is not an error for an upload: the request still succeeds, with 0 for the award
    // count and 0 for the score.
    QCOMPARE(answer->payload, (QVariantList { 0, 0.0f }));
}

// Crosses nine requests with six kinds of failure, 54 rows in all. -1 means that no readable
// envelope came back, 0 that the envelope had no error code, and 3 is the service's own code
// passed on.
void TestStudentRequests::failuresAnswerWithEmptyResult_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    struct Target {
        // A plain C string, because addRow() formats row names in the manner of printf.
        const char* name;
        QString path;
        // The decoder reads a payload of another type as a default value rather than failing.
        bool scalar;
    };
    const QString saved = QString::number(s_savedUserId);
    const QList<Target> targets {
        { "login", QStringLiteral("/qm-common/oauth/sms/stu"), false },
        { "enterClass", QStringLiteral("/qm-client/stu-lesson-detail/start"), true },
        { "isPay", QStringLiteral("/qm-client/class-sch/isPay"), true },
        { "prepareEnd", QStringLiteral("/qm-client/stu-prepare-detail/end"), true },
        { "records", QStringLiteral("/qm-client/stu-lesson-detail/") + saved, false },
        { "performance", QStringLiteral("/qm-client/stu-lesson-detail/listOnSameClass"), false },
        { "homework", QStringLiteral("/qm-client/stu-work-detail/getByStuIdAndClassSchId"), false },
        { "lessonDetail", QStringLiteral("/qm-client/class-sch/%1").arg(StudentRoutes::s_firstRecordId), false },
        { "uploadHomework", QStringLiteral("/qm-client/stu-work-detail/do"), true },
    };
    const QString network = QStringLiteral("网络异常");
    for (const Target& target : targets) {
        const QString name = QString::fromLatin1(target.name);
        QTest::addRow("%s: connection refused", target.name)
            << name << target.path << "refused" << false << -1 << network;
        QTest::addRow("%s: HTTP 500", target.name) << name << target.path << "http500" << false << -1 << network;
        // The service did answer, so the message is not the network one but empty, though the code
        // is -1 as well.
        QTest::addRow("%s: not JSON", target.name) << name << target.path << "notJson" << false << -1 << QString();
        QTest::addRow("%s: success false", target.name)
            << name << target.path << "successFalse" << false << 0 << QStringLiteral("服务繁忙");
        QTest::addRow("%s: error code 3", target.name)
            << name << target.path << "errorCode" << false << 3 << QStringLiteral("参数错误");
        // Here the expected flag is the target's scalar value: the paid check succeeds with false
        // when its data has the wrong type, while the class records fail. The code stays 0 in both
        // cases.
        QTest::addRow("%s: wrong data type", target.name)
            << name << target.path << "wrongType" << target.scalar << 0 << QString();
    }
}

void TestStudentRequests::failuresAnswerWithEmptyResult()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QString, failure);
    QFETCH(bool, ok);
    QFETCH(int, code);
    QFETCH(QString, message);

    QTcpServer closed;
    Script script;
    if (failure == QLatin1String("refused")) {
        // Listening for a moment gets a port that is free; once it is closed, nothing answers
        // there and the connection is refused.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // Read before close(), since a server that is not listening reports port 0.
        const quint16 port = closed.serverPort();
        closed.close();
        setServerApi(QStringLiteral("http://127.0.0.1:%1").arg(port));
    } else if (failure == QLatin1String("http500")) {
        script.httpStatus = 500;
    } else if (failure == QLatin1String("notJson")) {
        script.malformed = true;
    } else if (failure == QLatin1String("successFalse")) {
        script.success = false;
        script.errorMessage = QStringLiteral("服务繁忙");
    } else if (failure == QLatin1String("errorCode")) {
        script.errorCode = 3;
        script.errorMessage = QStringLiteral("参数错误");
    } else {
        script.wrongTypes = true;
    }
    // Also set for the refused rows, where it stays at its defaults and has no effect because the
    // service is not reached.
    m_service.script(path, script);

    const LogMark logStart = logMark();
    // Compared at the end for the sign-in, which must leave the record alone when it fails.
    const UserData before = LuStudentDataManager::instance()->userData();
    std::shared_ptr<Answer> answer = run(name);
    QVERIFY(answer->done);
    QCOMPARE(answer->ok, ok);
    if (answer->hasCode) {
        QCOMPARE(answer->code, code);
        QCOMPARE(answer->message, message);
    }
    // One request per failure, so nothing is sent a second time. The refused calls went to the
    // closed port and do not show up here.
    if (failure != QLatin1String("refused"))
        QCOMPARE(m_service.requestsTo(path).size(), 1);
    // Leaves out the rows that count as a success and the two network failures, whose log lines
    // are not looked at. The rest must log the label, a space and the failure word.
    if (!ok && failure != QLatin1String("refused") && failure != QLatin1String("http500")) {
        const Labels words = labels().value(name);
        QVERIFY(logText(logStart).contains(words.label + QLatin1Char(' ') + words.failureWord));
    }

    // Whatever went wrong, the result is the empty one.
    if (name == QLatin1String("isPay")) {
        QCOMPARE(answer->payload, QVariantList { false });
    } else if (name == QLatin1String("prepareEnd")) {
        QCOMPARE(answer->payload, QVariantList { 0 });
    } else if (name == QLatin1String("uploadHomework")) {
        QCOMPARE(answer->payload, (QVariantList { 0, 0.0f }));
    } else if (name == QLatin1String("records")) {
        QVERIFY(answer->payload.value(0).value<LuCourseRecordInfoList>().isEmpty());
    } else if (name == QLatin1String("performance")) {
        QVERIFY(answer->payload.value(0).value<LuCoursePerformanceInfoList>().isEmpty());
    } else if (name == QLatin1String("homework")) {
        const auto info = answer->payload.value(0).value<LuCourseHomeworkInfo>();
        // -1 is the id of a record that was not filled; it tells an empty result from a decoded
        // one.
        QCOMPARE(info.id, -1);
        QVERIFY(info.courseDetailWorkUrl.isEmpty());
    } else if (name == QLatin1String("lessonDetail")) {
        const auto info = answer->payload.value(0).value<LuCourseDetailInfo>();
        QCOMPARE(info.id, -1);
        QVERIFY(info.courseEnName.isEmpty());
    } else if (name == QLatin1String("login")) {
        // Sign-in has no payload, so the store and the saved token are checked instead.
        QCOMPARE(LuStudentDataManager::instance()->userData().id, before.id);
        QCOMPARE(LuStudentSettings::accessToken(), s_token);
    }
    QTRY_VERIFY(answer->request.isNull());
}

void TestStudentRequests::delegatesSeeServerCode()
{
    Script script;
    script.errorCode = 102;
    m_service.script(QStringLiteral("/qm-client/stu-lesson-detail/start"), script);
    // Enter class has a token and a course-empty delegate, hence the two entries expected below.
    std::shared_ptr<Answer> answer = run(QStringLiteral("enterClass"));
    QCOMPARE(answer->ok, false);
    QCOMPARE(answer->code, 102);
    // Both delegates hear the code, after the caller's answer.
    QTRY_COMPARE(s_delegateCodes, (QList<int> { 102, 102 }));

    // Sign-in carries none.
    s_delegateCodes.clear();
    // Both lists still hold the entries from enter class; without clearing, the checks for empty
    // lists would fail.
    s_createdDelegates.clear();
    m_service.script(QStringLiteral("/qm-common/oauth/sms/stu"), script);
    answer = run(QStringLiteral("login"));
    QCOMPARE(answer->code, 102);
    QVERIFY(s_createdDelegates.isEmpty());
    // Delegates hear a code after the answer, so an empty list means something only once the
    // request is gone.
    QTRY_VERIFY(answer->request.isNull());
    QVERIFY(s_delegateCodes.isEmpty());
}

// No GUI is needed, as recordingFactory() replaces the delegates that could show boxes.
QTEST_GUILESS_MAIN(TestStudentRequests)
#include "tst_studentrequests.moc"
