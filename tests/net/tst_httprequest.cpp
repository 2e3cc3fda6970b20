/*
 * Runs the HTTP request classes against scripted local services and checks three things: what the
 * caller is told, what the service recorded and what reached the log files. A typical test scripts
 * a path on m_service, moves a request to the HTTP thread, starts it through run() and then reads
 * an AnswerRecorder; a few tests use LuHttpClient directly on the test's own thread. The tests
 * share the stored sign-in, the server address, the timeout setting and the log files. init()
 * resets the address, the timeout, the scripts and the recorded requests before each test, while
 * tests that replace the stored token call signIn() again themselves. Log files keep growing
 * across tests, so several checks compare against a count, a size or a copy taken beforehand.
 */
#include <algorithm>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include "core/lulogger.h"
#include "core/lupathmanager.h"
#include "core/luserversettings.h"
#include "core/lustudentsettings.h"
#include "core/threadmanager.h"
#include "localservice.h"
#include "model/lujsoncodec.h"
#include "model/lumetatypes.h"
#include "model/luoperatingdetail.h"
#include "model/lureplystatus.h"
#include "model/lustudentdatamanager.h"
#include "model/userdata.h"
#include "model/versiondata.h"
#include "nettesthelpers.h"
#include "service/luhttpcheckversion.h"
#include "service/luhttpclient.h"
#include "service/luhttperrordelegate.h"
#include "service/luhttpgetservertime.h"
#include "service/luhttprefreshtoken.h"
#include "service/luhttpuploadfiles.h"
#include "service/luhttpuploadopratingdetial.h"
#include "service/lulogmasker.h"

using namespace nettest;

namespace {
const QString s_token = QStringLiteral("tok-SECRET-5a7d3e");
// Digits only, because secretsNeverLogged() also puts it into a JSON reply without quotes, where
// it has to be a valid number.
const QString s_smsCode = QStringLiteral("864213");

// A request of any method and path, decoded by the envelope's success rule only.
class ProbeRequest : public LuHttpRequest {
public:
    ProbeRequest(LuHttpOperation operation, const QString& path, const QByteArray& body = QByteArray())
        : m_operation(operation)
        , m_path(path)
        , m_body(body)
    {
    }

    // Every probe carries the token and has its URL and body logged, which the redirect and log
    // tests depend on.
    void slotRequest() override { sendCall(m_operation, m_path, WithToken, m_body, LogUrlAndBody); }

protected:
    void messageParsing(const QByteArray& reply) override
    {
        answerReply(reply, &LuJsonCodec::isReplySucceeded, { QStringLiteral("ProbeRequest"), DataError });
    }

private:
    LuHttpOperation m_operation;
    QString m_path;
    QByteArray m_body;
};

// Notes when it was called relative to the caller's own answer.
class OrderDelegate : public LuHttpErrorDelegate {
public:
    // The recorder is not owned and has to outlive every onError() call.
    explicit OrderDelegate(const AnswerRecorder* recorder)
        : recorder(recorder)
    {
    }
    void onError(bool ok, int errorCode, const QString&) override
    {
        // The number of answers is read at the moment of the call: 1 means the caller had its
        // answer first, 0 would mean the delegate overtook it.
        calls.append({ ok, errorCode, recorder->answers.size() });
    }
    struct Call {
        bool ok;
        int errorCode;
        int answersBefore;
    };
    QList<Call> calls;
    const AnswerRecorder* recorder;
};

// Moves a request that has not started yet, so that its slots run on the HTTP thread. It must be
// called from the thread the request lives on, and the request must have no parent, or Qt refuses
// the move. Returning the pointer lets the call sit inside run().
template <typename Request> Request* onHttpThread(Request* request)
{
    request->moveToThread(ThreadManager::httpThread());
    return request;
}

QJsonObject bodyObject(const lutest::RecordedRequest& request)
{
    // A body that is not a JSON object gives an empty object, so a later value() lookup yields 0
    // or an empty string and the comparison fails instead of crashing.
    return QJsonDocument::fromJson(request.body).object();
}

// Sets the request timeout in the ini file of the working directory. Zero or less removes the key,
// which puts the built-in default back in force; init() uses this to undo a test's own value.
void setRequestTimeout(int ms)
{
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    if (ms > 0)
        settings.setValue(QStringLiteral("Classroom/requestTimeoutMs"), ms);
    else
        settings.remove(QStringLiteral("Classroom/requestTimeoutMs"));
    // Writes the change out now, before the next request is started.
    settings.sync();
}

// Returns a base URL, not just a port, at which nothing listens. The system picks a free port for
// the temporary server, and the server's destructor closes it again on return, so a connection
// attempt is refused at once.
QString freeClosedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    // The port has to be read while the server still listens; a closed server reports 0.
    return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
}
} // namespace

// QtTest runs the private slots in the order they are declared: initTestCase() first,
// cleanupTestCase() last, and init() before every test function and every row of its _data()
// table.
class TstHttpRequest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void wireFormat_data();
    void wireFormat();
    void serverTimeSetsClock();
    void checkVersionDecodes();
    void refreshTokenStoresUser();
    void refreshFailureKeepsUser();
    void operationReport_data();
    void operationReport();
    void uploadFiles();
    void uploadWithUnreadableFileFails();
    void failureKinds_data();
    void failureKinds();
    void abortReportsFailureOnce();
    void keptAliveConnectionAnswersPromptly();
    void replyLimit_data();
    void replyLimit();
    void insecureEndpointRefused();
    void secretsNeverLogged();
    void bodiesAreCutInTheLog();
    void redirectRule_data();
    void redirectRule();
    void redirects();
    void locationOnlyRedirectsOn3xx_data();
    void locationOnlyRedirectsOn3xx();
    void delegateRunsAfterCaller();
    void answersOnGuiThread();
    void hundredInFlight();

private:
    bool run(LuHttpRequest* request, AnswerRecorder& recorder, int timeoutMs = 10000);
    void signIn();

    lutest::LocalService m_service;
    // A second origin, used as the target of a redirect that must not be followed; it should
    // record no request at all.
    lutest::LocalService m_otherService;
};

void TstHttpRequest::initTestCase()
{
    // Signals that cross from the HTTP thread to this one are queued, and Qt can only queue
    // argument types that are registered, so this comes before any request.
    registerLuMetaTypes();
    // The result is dropped on purpose: the call makes sure the instance exists before the HTTP
    // thread is started.
    LuPathManager::instance();
    QVERIFY(m_service.start());
    QVERIFY(m_otherService.start());
    // Endpoints of the probe requests: a plain success envelope.
    for (const QString& method : { QStringLiteral("GET"), QStringLiteral("POST") })
        m_service.addRoute(
            method, QStringLiteral("/probe/.*"), [](const lutest::RecordedRequest&) { return lutest::Reply(); });
    setServerApi(m_service.baseUrl());
    signIn();
    ThreadManager::ensureStarted(ThreadManager::httpThread());
}

// Stores the identity the checks expect: id 42 appears in the operation report's body and in the
// debug log's file name, and s_token in the access-token header.
void TstHttpRequest::signIn()
{
    LuStudentSettings::setUserId(42);
    LuStudentSettings::setAccessToken(s_token);
}

// Gives each test and each data row a fresh start, so that a check such as "exactly one request
// seen" counts only its own traffic. Routes added with addRoute() survive this, as does the stored
// sign-in.
void TstHttpRequest::init()
{
    setServerApi(m_service.baseUrl());
    setRequestTimeout(0);
    m_service.clearScripts();
    m_service.clearRequests();
    m_otherService.clearRequests();
}

void TstHttpRequest::cleanupTestCase()
{
    // The HTTP thread goes first, so that no request is still running when the services stop.
    ThreadManager::releaseThreads();
    m_service.stop();
    m_otherService.stop();
}

// Starts the request and spins the event loop until it has been destroyed, which it does by itself
// after answering. Returns false when that takes longer than timeoutMs. The recorder must be
// fresh, since a destruction counted earlier would end the wait at once, and the request pointer
// must not be used after a true result.
bool TstHttpRequest::run(LuHttpRequest* request, AnswerRecorder& recorder, int timeoutMs)
{
    // Watching starts before the request does, so neither the answer nor the destruction can be
    // missed.
    recorder.watch(request);
    request->startRequest();
    const bool gone = QTest::qWaitFor([&] { return recorder.destroyed() >= 1; }, timeoutMs);
    // The answer was posted before the request went; deliver it.
    QCoreApplication::processEvents();
    return gone;
}

void TstHttpRequest::wireFormat_data()
{
    // The number selects the request class in the switch of wireFormat(); a value above 2 falls
    // through to the operation report.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("token");
    QTest::newRow("server time") << 0 << "GET"
                                 << "/qm-common/common/getCurTimeStamp"
                                 << "" << true;
    // The version check is the one request here that goes out without the access-token header.
    QTest::newRow("version check") << 1 << "GET"
                                   << "/qm-client/profile/2/4"
                                   << "" << false;
    QTest::newRow("token refresh") << 2 << "GET"
                                   << "/qm-common/oauth/refresh"
                                   << "channel=PC" << true;
    QTest::newRow("operation report") << 3 << "POST"
                                      << "/qm-client/opt-detail"
                                      << "" << true;
}

void TstHttpRequest::wireFormat()
{
    QFETCH(int, kind);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, query);
    QFETCH(bool, token);

    LuHttpRequest* request = nullptr;
    switch (kind) {
    case 0:
        request = new LuHttpGetServerTime;
        break;
    case 1:
        request = new LuHttpCheckVersion;
        break;
    case 2:
        request = new LuHttpRefreshToken;
        break;
    default:
        request = new LuHttpUploadOpratingDetial;
        break;
    }
    AnswerRecorder recorder;
    QVERIFY(run(onHttpThread(request), recorder));
    // The token refresh row replaces the stored id and token with those of its reply; this puts
    // the usual ones back. The header checked below was recorded before that.
    signIn();

    const QList<lutest::RecordedRequest> seen = m_service.requests();
    // Exactly one request: nothing was repeated and no second call was made on the side.
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].method, method);
    QCOMPARE(seen[0].path, path);
    QCOMPARE(seen[0].query, query);
    QCOMPARE(seen[0].hasHeader(QStringLiteral("access-token")), token);
    if (token)
        QCOMPARE(seen[0].header(QStringLiteral("access-token")), s_token);
    QCOMPARE(seen[0].header(QStringLiteral("Content-Type")), QStringLiteral("application/json"));
    // A missing Content-Length would read as 0 here and fail for any body that is not empty.
    if (method == QLatin1String("POST"))
        QCOMPARE(seen[0].header(QStringLiteral("Content-Length")).toInt(), seen[0].body.size());
}

void TstHttpRequest::serverTimeSetsClock()
{
    lutest::Script script;
    script.fixedBody
        = QByteArray(R"({"errorCode":0,"success":true,"errorMessage":"","total":0,"data":"2024-03-05 14:02:11"})");
    m_service.script(QStringLiteral("/qm-common/common/getCurTimeStamp"), script);
    // The spy is set up before the request starts, so that the one clock signal is counted
    // whenever it arrives.
    QSignalSpy clock(LuStudentDataManager::instance(), &LuStudentDataManager::serverTimeUpdate);

    AnswerRecorder recorder;
    QVERIFY(run(onHttpThread(new LuHttpGetServerTime), recorder));
    QCOMPARE(recorder.answers.size(), 1);
    QVERIFY(recorder.answers[0].ok);
    QCOMPARE(recorder.answers[0].code, 0);
    // The text has no time zone, so fromString() reads it as local time; the expected seconds
    // therefore depend on the machine's zone.
    const qint64 expected
        = QDateTime::fromString(QStringLiteral("2024-03-05 14:02:11"), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
              .toSecsSinceEpoch();
    // The clock keeps running after it is set, so one second of drift is allowed: a clock set to
    // 14:02:11 may already read 14:02:12 here.
    QVERIFY(qAbs(LuStudentDataManager::instance()->serverTime() - expected) <= 1);
    QTRY_COMPARE(clock.count(), 1);
    QVERIFY(logText(QStringLiteral("_debug.txt")).contains(QStringLiteral("LuHttpGetServerTime 正常返回")));
}

void TstHttpRequest::checkVersionDecodes()
{
    AnswerRecorder recorder;
    QList<VersionData> versions;
    QList<bool> oks;
    auto* request = new LuHttpCheckVersion;
    // AnswerRecorder does not keep the version, so the typed signal is caught here as well. With
    // the recorder as context object the lambda runs on the recorder's thread, not the HTTP
    // thread, and the lists need no lock.
    connect(request, &LuHttpCheckVersion::httpRequestFinished, &recorder,
        [&](bool ok, int, const QString&, const VersionData& version) {
            oks.append(ok);
            versions.append(version);
        });
    QVERIFY(run(onHttpThread(request), recorder));
    // Comparing the whole list proves that there was one answer and that it succeeded, which makes
    // the index 0 below valid.
    QCOMPARE(oks, QList<bool> { true });
    QCOMPARE(versions[0].buildId, 4);
    QCOMPARE(versions[0].buildVersion, QStringLiteral("8.18.pm"));
    QCOMPARE(versions[0].fileMd5, QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    QVERIFY(!versions[0].forceUpdate);
    QVERIFY(logText(QStringLiteral("_debug.txt")).contains(QStringLiteral("LuHttpCheckVersion 正常返回")));
}

void TstHttpRequest::refreshTokenStoresUser()
{
    QSignalSpy changed(LuStudentDataManager::instance(), &LuStudentDataManager::userDataChanged);
    AnswerRecorder recorder;
    QVERIFY(run(onHttpThread(new LuHttpRefreshToken), recorder));
    QCOMPARE(recorder.answers.size(), 1);
    QVERIFY(recorder.answers[0].ok);
    // The signal may arrive after the answer, hence the retrying check; the count also shows that
    // the user was stored once and not field by field.
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(LuStudentDataManager::instance()->userData().id, 1234);
    QCOMPARE(LuStudentDataManager::instance()->userData().enName, QStringLiteral("Tom"));
    QCOMPARE(LuStudentSettings::accessToken(), lutest::LocalService::sampleToken());
    QCOMPARE(LuStudentSettings::userId(), 1234);
    // The reply signed in user 1234; later tests expect user 42 again.
    signIn();
}

void TstHttpRequest::refreshFailureKeepsUser()
{
    // Plants a name that no reply contains, so that finding it afterwards shows the failed refresh
    // left the stored user alone.
    UserData before = LuStudentDataManager::instance()->userData();
    before.enName = QStringLiteral("Kept");
    before.accessToken = s_token;
    LuStudentDataManager::instance()->setUserData(before);
    // Puts id 42 and s_token into the settings, whatever setUserData() may have written there.
    signIn();
    lutest::Script script;
    script.errorCode = 102;
    script.success = false;
    script.errorMessage = QStringLiteral("token expired");
    m_service.script(QStringLiteral("/qm-common/oauth/refresh"), script);

    AnswerRecorder recorder;
    QVERIFY(run(onHttpThread(new LuHttpRefreshToken), recorder));
    QCOMPARE(recorder.answers.size(), 1);
    QVERIFY(!recorder.answers[0].ok);
    // For an answered but rejected call the service's own code and message reach the caller, not
    // the -1 and general text of a network failure.
    QCOMPARE(recorder.answers[0].code, 102);
    QCOMPARE(recorder.answers[0].message, QStringLiteral("token expired"));
    QCOMPARE(LuStudentDataManager::instance()->userData().enName, QStringLiteral("Kept"));
    QCOMPARE(LuStudentSettings::accessToken(), s_token);
    QVERIFY(logText(QStringLiteral("_debug.txt")).contains(QStringLiteral("LuHttpRefreshToken 数据返回异常")));
}

void TstHttpRequest::operationReport_data()
{
    // A value of -1 or an empty string means "not given", and the minimal row shows that such
    // fields are left out of the body altogether. The key lists are in sorted order because
    // QJsonObject::keys() returns them that way, with className before classSchId since N sorts
    // before S.
    QTest::addColumn<int>("className");
    QTest::addColumn<int>("classSchId");
    QTest::addColumn<QString>("errorMessage");
    QTest::addColumn<QString>("logUrl");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("minimal") << -1 << -1 << QString() << QString()
                             << QStringList { "attach", "errorCode", "optType", "userId" };
    QTest::newRow("full") << 77 << 88 << QStringLiteral("上传errorLog!!!") << QStringLiteral("http://127.0.0.1/l")
                          << QStringList { "attach", "className", "classSchId", "errorCode", "errorMessage", "logUrl",
                                 "optType", "userId" };
}

void TstHttpRequest::operationReport()
{
    QFETCH(int, className);
    QFETCH(int, classSchId);
    QFETCH(QString, errorMessage);
    QFETCH(QString, logUrl);
    QFETCH(QStringList, keys);

    // A copy of the whole log, so that any added line, whatever its text, fails the last check.
    const QString debugBefore = logText(QStringLiteral("_debug.txt"));
    auto* request = new LuHttpUploadOpratingDetial;
    // The first two numbers are the operation type 5 and the error code 4, as the body checks
    // below show.
    request->setDetail(LuOperatingDetail(5, 4, errorMessage, className, classSchId, logUrl));
    AnswerRecorder recorder;
    QVERIFY(run(onHttpThread(request), recorder));
    QCOMPARE(recorder.answers.size(), 1);
    QVERIFY(recorder.answers[0].ok);

    const QList<lutest::RecordedRequest> seen = m_service.requestsTo(QStringLiteral("/qm-client/opt-detail"));
    QCOMPARE(seen.size(), 1);
    const QJsonObject body = bodyObject(seen[0]);
    QCOMPARE(body.keys(), keys);
    QCOMPARE(body.value(QStringLiteral("userId")).toInt(), 42);
    QCOMPARE(body.value(QStringLiteral("optType")).toInt(), 5);
    QCOMPARE(body.value(QStringLiteral("errorCode")).toInt(), 4);
    QVERIFY(!body.value(QStringLiteral("attach")).toString().isEmpty());
    // The minimal row needs no such checks, as its key list already proves these four fields
    // absent.
    if (className != -1) {
        QCOMPARE(body.value(QStringLiteral("className")).toInt(), className);
        QCOMPARE(body.value(QStringLiteral("classSchId")).toInt(), classSchId);
        QCOMPARE(body.value(QStringLiteral("errorMessage")).toString(), errorMessage);
        QCOMPARE(body.value(QStringLiteral("logUrl")).toString(), logUrl);
    }
    // Reports write nothing to the debug log: neither the URL with its body nor the reply.
    QCOMPARE(logText(QStringLiteral("_debug.txt")), debugBefore);
}

void TstHttpRequest::uploadFiles()
{
    QTemporaryDir dir;
    const QStringList names { "a.mp3", "b.wav", "noSuffix" };
    QStringList paths;
    for (const QString& name : names) {
        // The file is closed and flushed when it goes out of scope at the end of each round,
        // before the upload reads it.
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each file contains its own name, so the content fetched back later tells which file it
        // came from.
        file.write("content of " + name.toUtf8());
        paths.append(file.fileName());
    }
    auto* request = new LuHttpUploadFiles;
    request->setFilePaths(paths);
    AnswerRecorder recorder;
    QList<bool> oks;
    QList<QStringList> urlLists;
    connect(request, &LuHttpUploadFiles::sigUploadFinished, &recorder,
        [&](bool ok, int, const QString&, const QStringList& urls) {
            oks.append(ok);
            urlLists.append(urls);
        });
    QVERIFY(run(onHttpThread(request), recorder));
    QCOMPARE(oks, QList<bool> { true });

    const QList<lutest::RecordedRequest> seen = m_service.requestsTo(QStringLiteral("/file/upload"));
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].method, QStringLiteral("POST"));
    QCOMPARE(seen[0].header(QStringLiteral("access-token")), s_token);
    // Only the start is compared, because the part boundary follows it.
    QVERIFY(seen[0].header(QStringLiteral("Content-Type")).startsWith(QStringLiteral("multipart/form-data")));
    QStringList fileNames;
    for (const lutest::RecordedPart& part : seen[0].parts) {
        QCOMPARE(part.name, QStringLiteral("file"));
        fileNames.append(part.fileName);
    }
    // Sorted, so this check does not depend on the order of the parts in the body.
    fileNames.sort();
    // The local names are not sent: each part is called 123 plus the file's suffix, and a file
    // without a suffix becomes "123." with the dot kept.
    QCOMPARE(fileNames, (QStringList { "123.", "123.mp3", "123.wav" }));

    QCOMPARE(urlLists[0].size(), 3);
    QStringList served;
    // This list is deliberately not sorted: the address at each position must lead to the file at
    // the same position in the paths given to the request.
    for (const QString& url : urlLists[0])
        served.append(QString::fromUtf8(m_service.uploadedFile(url)));
    QCOMPARE(served, (QStringList { "content of a.mp3", "content of b.wav", "content of noSuffix" }));
    QVERIFY(logText(QStringLiteral("_debug.txt")).contains(QStringLiteral("LuHttpUploadFiles 正常返回")));
}

void TstHttpRequest::uploadWithUnreadableFileFails()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("present.mp3")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Only the name is built; the file is never created. One such path among readable ones is
    // enough to fail the whole upload.
    const QString missing = dir.filePath(QStringLiteral("missing.mp3"));

    auto* request = new LuHttpUploadFiles;
    request->setFilePaths({ file.fileName(), missing });
    AnswerRecorder recorder;
    QList<QVariantList> answers;
    connect(request, &LuHttpUploadFiles::sigUploadFinished, &recorder,
        [&](bool ok, int code, const QString& message, const QStringList& urls) {
            // Packs all four arguments into one list, so that a single comparison covers the
            // complete answer.
            answers.append({ ok, code, message, urls });
        });
    QVERIFY(run(onHttpThread(request), recorder));
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers[0], (QVariantList { false, -1, QStringLiteral("网络异常"), QStringList() }));
    // Nothing was sent, not even the readable file: the failure comes before any contact with the
    // service.
    QVERIFY(m_service.requestsTo(QStringLiteral("/file/upload")).isEmpty());
    // The temporary folder's name differs from run to run, so this line can only come from this
    // test.
    QVERIFY(logText(QStringLiteral("_debug.txt")).contains(QStringLiteral("file open failed!!!!") + missing));
}

// Two groups of failure. When no usable reply arrives, the caller gets -1 with the general network
// text and the line goes to the error log. When a reply arrives but cannot be accepted, the line
// goes to the debug log and the caller gets the envelope's code and message, or -1 and no text if
// it is not JSON at all.
void TstHttpRequest::failureKinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("logSuffix");
    QTest::addColumn<QString>("logLine");
    const QString network = QStringLiteral("网络异常");
    // The number that follows is the QNetworkReply::NetworkError value: 1 for a refused
    // connection, 203 for a 404, 401 for a 500 and 5 for a cancelled operation.
    const QString error = QStringLiteral("http request finished with error : ");
    // Ends the searched text right after the number, so that looking for error 5 does not also
    // match a longer number that begins with 5.
    const QString end = QStringLiteral("\r\n");
    const QString decode = QStringLiteral("LuHttpGetServerTime 数据返回异常");
    QTest::newRow("connection refused") << "refused" << false << -1 << network << "_error.txt"
                                        << QString(error + "1" + end);
    QTest::newRow("http 404") << "404" << false << -1 << network << "_error.txt" << QString(error + "203" + end);
    QTest::newRow("http 500") << "500" << false << -1 << network << "_error.txt" << QString(error + "401" + end);
    QTest::newRow("not json") << "malformed" << false << -1 << QString() << "_debug.txt" << decode;
    // The code is 0 although the call failed, so a caller has to go by ok and not by the code.
    QTest::newRow("success false") << "successFalse" << false << 0 << "停止服务"
                                   << "_debug.txt" << decode;
    QTest::newRow("error code") << "errorCode" << false << 7 << "参数错误"
                                << "_debug.txt" << decode;
    QTest::newRow("wrong data type") << "wrongType" << false << 0 << QString() << "_debug.txt" << decode;
    QTest::newRow("unreadable time") << "badTime" << false << 0 << QString() << "_debug.txt" << decode;
    QTest::newRow("slower than the caller waits")
        << "slow" << false << -1 << network << "_error.txt" << QString(error + "5" + end);
    // The 700 ms is the value failureKinds() writes to the settings for this row.
    QTest::newRow("never answered") << "silent" << false << -1 << network << "_error.txt"
                                    << QStringLiteral(" http request timed out after 700 ms\r\n");
    // 16777216 is 16 * 1024 * 1024; the scripted reply is one byte longer.
    QTest::newRow("reply over 16 MiB") << "oversized" << false << -1 << network << "_error.txt"
                                       << QString(" reply larger than 16777216 bytes refused" + end);
}

void TstHttpRequest::failureKinds()
{
    QFETCH(QString, kind);
    QFETCH(bool, ok);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, logSuffix);
    QFETCH(QString, logLine);

    const QString path = QStringLiteral("/qm-common/common/getCurTimeStamp");
    lutest::Script script;
    if (kind == QLatin1String("refused"))
        setServerApi(freeClosedPort());
    else if (kind == QLatin1String("404"))
        script.httpStatus = 404;
    else if (kind == QLatin1String("500"))
        script.httpStatus = 500;
    else if (kind == QLatin1String("malformed"))
        script.malformed = true;
    else if (kind == QLatin1String("successFalse")) {
        script.success = false;
        script.errorMessage = message;
    } else if (kind == QLatin1String("errorCode")) {
        // Success is left at its default here, which shows that a non-zero error code alone is
        // enough for a failure.
        script.errorCode = code;
        script.errorMessage = message;
    } else if (kind == QLatin1String("wrongType"))
        script.wrongTypes = true;
    else if (kind == QLatin1String("badTime"))
        script.fixedBody = QByteArray(R"({"errorCode":0,"success":true,"errorMessage":"","data":"yesterday"})");
    else if (kind == QLatin1String("slow") || kind == QLatin1String("silent"))
        script.delayMs = 60000;
    // Starts a second chain instead of continuing the first, because the silent row needs both the
    // 60 s delay set above and a short timeout. The delay is far beyond the 10 s wait below, so
    // only the abort or the timeout can end those two rows.
    if (kind == QLatin1String("silent"))
        setRequestTimeout(700);
    else if (kind == QLatin1String("oversized"))
        script.fixedBody = QByteArray(LuHttpClient::s_defaultReplyLimit + 1, ' ');
    m_service.script(path, script);

    // Earlier tests and rows may have logged the same line already, so it is counted before and
    // must appear exactly once more afterwards.
    const int before = logText(logSuffix).count(logLine);
    const int clockBefore = LuStudentDataManager::instance()->serverTime();
    QElapsedTimer elapsed;
    elapsed.start();
    AnswerRecorder recorder;
    auto* request = onHttpThread(new LuHttpGetServerTime);
    // The steps of run() are written out here because the slow row has to act between the start
    // and the end of the request.
    recorder.watch(request);
    request->startRequest();
    if (kind == QLatin1String("slow")) {
        // The caller gives up while the service is still thinking.
        QTRY_COMPARE(m_service.requestsTo(path).size(), 1);
        // The request lives on the HTTP thread, so abort() is queued to run there and not called
        // from this thread. Waiting for the service to record the call first makes sure that an
        // open call is aborted.
        QMetaObject::invokeMethod(
            request, [request] { request->abort(); }, Qt::QueuedConnection);
    }
    QTRY_COMPARE_WITH_TIMEOUT(recorder.destroyed(), 1, 10000);
    QCoreApplication::processEvents();
    // Shows that the timeout did not fire early.
    if (kind == QLatin1String("silent"))
        QVERIFY2(elapsed.elapsed() >= 700, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(recorder.answers.size(), 1);
    QCOMPARE(recorder.answers[0].ok, ok);
    QCOMPARE(recorder.answers[0].code, code);
    QCOMPARE(recorder.answers[0].message, message);
    QCOMPARE(logText(logSuffix).count(logLine), before + 1);
    // The server clock only ran on: it moved by the time the request took, not to a new setting.
    const qint64 ran = elapsed.elapsed() / 1000;
    const int clockAfter = LuStudentDataManager::instance()->serverTime();
    // Both values are whole seconds, so one extra is allowed: a request of 0.1 s gives ran = 0,
    // yet the clock can step on by 1 if a second boundary falls within it.
    QVERIFY2(clockAfter >= clockBefore && clockAfter - clockBefore <= ran + 1,
        qPrintable(QStringLiteral("%1 -> %2 in %3 s").arg(clockBefore).arg(clockAfter).arg(ran)));
}

void TstHttpRequest::abortReportsFailureOnce()
{
    // A caller that gives up gets its failure at once, exactly once, and the client takes its next
    // call as before.
    const QString slowPath = QStringLiteral("/probe/slow");
    lutest::Script slow;
    slow.delayMs = 60000;
    m_service.script(slowPath, slow);
    LuHttpClient client;
    // requestFinished is overloaded; qOverload picks the version whose arguments are the result, a
    // text and the reply body.
    QSignalSpy finished(&client, qOverload<bool, const QString&, const QByteArray&>(&LuHttpClient::requestFinished));
    client.abort(); // nothing open: nothing to report
    client.get(QUrl(m_service.baseUrl() + slowPath));
    // Waits until the service has the request, so that abort() meets a call that is really open.
    QTRY_COMPARE(m_service.requestsTo(slowPath).size(), 1);
    client.abort();
    // Checked without running the event loop: the failure is reported before abort() returns.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    client.abort();
    // Gives a late signal from the aborted reply the chance to show up; the count must stay at 1.
    QCoreApplication::processEvents();
    QCOMPARE(finished.size(), 1);

    // No script covers this path, so the general probe route answers it with a plain success.
    client.get(QUrl(m_service.baseUrl() + QStringLiteral("/probe/next")));
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.size(), 2);
    QCOMPARE(finished.at(1).at(0).toBool(), true);
    QVERIFY(finished.at(1).at(2).toByteArray().contains("\"success\":true"));
}

void TstHttpRequest::keptAliveConnectionAnswersPromptly()
{
    // A client that keeps its connection gets each answer at once: the service does not hold the
    // body of an answer back until its headers are acknowledged (which a client delays by tens of
    // milliseconds). The median of ten round trips stays well below such a delay even on a busy
    // machine.
    QNetworkAccessManager manager;
    const QUrl url(m_service.baseUrl() + QStringLiteral("/qm-common/common/getCurTimeStamp"));
    QList<qint64> times;
    // Eleven rounds give ten samples, since the first one is not counted.
    for (int i = 0; i < 11; ++i) {
        QElapsedTimer timer;
        timer.start();
        QNetworkReply* reply = manager.get(QNetworkRequest(url));
        // The reply finishes from the event loop, which has not run since get(), so this spy
        // cannot come too late.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        reply->deleteLater();
        // The first round trip opens the connection.
        if (i > 0)
            times.append(timer.elapsed());
    }
    // After sorting, index 5 of the ten samples is the sixth fastest, so up to four slow rounds on
    // a busy machine do not fail the test.
    std::sort(times.begin(), times.end());
    QVERIFY2(
        times.at(times.size() / 2) < 15, qPrintable(QStringLiteral("median %1 ms").arg(times.at(times.size() / 2))));
}

void TstHttpRequest::replyLimit_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("ok");
    // The limit is inclusive: 1000 bytes pass with a limit of 1000, and 1001 are refused.
    QTest::newRow("at the limit") << 1000 << true;
    QTest::newRow("one byte over") << 1001 << false;
}

void TstHttpRequest::replyLimit()
{
    QFETCH(int, size);
    QFETCH(bool, ok);
    const QString path = QStringLiteral("/probe/sized");
    lutest::Script script;
    // The content need not be JSON, because the client hands over the bytes without decoding them.
    script.fixedBody = QByteArray(size, 'x');
    m_service.script(path, script);

    LuHttpClient client;
    client.setReplyLimit(1000);
    QSignalSpy finished(&client, qOverload<bool, const QString&, const QByteArray&>(&LuHttpClient::requestFinished));
    client.get(QUrl(m_service.baseUrl() + path));
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), ok);
    // A reply over the limit yields an empty body, not the first 1000 bytes of it.
    QCOMPARE(finished.at(0).at(2).toByteArray(), ok ? script.fixedBody.value() : QByteArray());
}

void TstHttpRequest::insecureEndpointRefused()
{
    // A plain-text endpoint off this machine never sees the token.
    setServerApi(QStringLiteral("http://service.example.invalid"));
    AnswerRecorder recorder;
    QVERIFY(run(onHttpThread(new LuHttpRefreshToken), recorder));
    QCOMPARE(recorder.answers.size(), 1);
    QCOMPARE(recorder.answers[0].ok, false);
    QCOMPARE(recorder.answers[0].code, -1);
    QCOMPARE(recorder.answers[0].message, QStringLiteral("网络异常"));
    // An unresolvable host would give the caller the same -1 and text, so only this line shows
    // that the call was refused for its address and not for a failed lookup.
    QVERIFY(
        logText(QStringLiteral("_error.txt"))
            .contains(QStringLiteral(
                "refused an insecure endpoint: http://service.example.invalid/qm-common/oauth/refresh?channel=PC")));
}

void TstHttpRequest::secretsNeverLogged()
{
    // Static, because qInstallMessageHandler() takes a plain function pointer and the lambda
    // therefore cannot capture anything. The mutex is needed since messages can come from the HTTP
    // thread as well.
    static QMutex s_outputMutex;
    static QStringList s_output;
    static QtMessageHandler s_previous = nullptr;
    s_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        {
            // The lock covers only the append, so the previous handler does not run while it is
            // held.
            QMutexLocker locker(&s_outputMutex);
            s_output.append(text);
        }
        // Empty until qInstallMessageHandler() has returned, and another thread may print before
        // that.
        if (s_previous)
            s_previous(type, context, text);
    });

    // A sign-in: the SMS code in the body and in a query, the token in nested replies.
    const QString nested = QStringLiteral(R"({"errorCode":0,"success":true,"errorMessage":"","data":{"user":{"id":42,)"
                                          R"("accessToken":"%1"},"sessions":[{"accessToken":"%1","smsCode":%2}]}})")
                               .arg(s_token, s_smsCode);
    lutest::Script signInReply;
    signInReply.fixedBody = nested.toUtf8();
    m_service.script(QStringLiteral("/qm-common/oauth/sms/stu"), signInReply);
    const QByteArray body = LuJsonCodec::toJsonBody({ { QStringLiteral("phone"), QStringLiteral("13800000000") },
        { QStringLiteral("smsCode"), s_smsCode }, { QStringLiteral("channel"), QStringLiteral("PC") } });
    AnswerRecorder recorder;
    QVERIFY(run(onHttpThread(new ProbeRequest(LuHttpOperation::Post, QStringLiteral("/qm-common/oauth/sms/stu"), body)),
        recorder));
    QVERIFY(recorder.answers.value(0).ok);
    // The service still receives the real code: masking concerns the log, not what is sent.
    QCOMPARE(bodyObject(m_service.requestsTo(QStringLiteral("/qm-common/oauth/sms/stu")).value(0))
                 .value(QStringLiteral("smsCode"))
                 .toString(),
        s_smsCode);

    // Whether this call succeeds is of no interest and is not checked; it is made for its logged
    // URL, which has the code in the query.
    AnswerRecorder queryRecorder;
    QVERIFY(run(onHttpThread(new ProbeRequest(
                    LuHttpOperation::Get, QStringLiteral("/qm-common/sms?phone=1&smsCode=") + s_smsCode)),
        queryRecorder));

    AnswerRecorder refreshRecorder;
    QVERIFY(run(onHttpThread(new LuHttpRefreshToken), refreshRecorder));
    QVERIFY(refreshRecorder.answers.value(0).ok);
    // Remembered now, because signIn() overwrites it further down and the logs must be searched
    // for this token too.
    const QString refreshedToken = LuStudentSettings::accessToken();
    QCOMPARE(refreshedToken, lutest::LocalService::sampleToken());

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("log.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a log line");
    file.close();
    auto* upload = new LuHttpUploadFiles;
    upload->setFilePaths({ file.fileName() });
    AnswerRecorder uploadRecorder;
    QVERIFY(run(onHttpThread(upload), uploadRecorder));
    // Adds an entry to the error log, which is among the logs searched below.
    LuLogger::instance()->errorLog(QStringLiteral("after the sign-in"));

    QString outputText;
    {
        QMutexLocker locker(&s_outputMutex);
        outputText = s_output.join(QLatin1Char('\n'));
    }
    // The previous handler is put back before the checks, because a failing check returns from the
    // function at once.
    qInstallMessageHandler(s_previous);
    signIn();

    const QString logs = allLogText();
    for (const QString& secret : { s_smsCode, s_token, refreshedToken }) {
        QVERIFY2(!logs.contains(secret), qPrintable(secret));
        QVERIFY2(!outputText.contains(secret), qPrintable(secret));
    }
    const QString debug = logText(QStringLiteral("_debug.txt"));
    const QString masked = LuLogMasker::s_maskedValue;
    // The space after the colon tells the sources apart: the sent body is logged with it, the
    // scripted replies without. The number in the reply turns into a quoted masked text, as the
    // third check shows.
    QVERIFY(debug.contains(QStringLiteral("\"smsCode\": \"") + masked + QLatin1Char('"')));
    QVERIFY(debug.contains(QStringLiteral("\"accessToken\":\"") + masked + QLatin1Char('"')));
    QVERIFY(debug.contains(QStringLiteral("\"smsCode\":\"") + masked + QLatin1Char('"')));
    QVERIFY(debug.contains(QStringLiteral("smsCode=") + masked));
    // The telephone number keeps only its first 3 and last 4 digits.
    QVERIFY(debug.contains(QStringLiteral("\"phone\": \"138****0000\"")));
    // Searches every log and not just the debug log for the complete number.
    QVERIFY(!logs.contains(QStringLiteral("13800000000")));
}

void TstHttpRequest::bodiesAreCutInTheLog()
{
    // A reply of 15 MB and a request body of 100 kB: each leaves one line of at most 2000 characters
    // and a note of how much was left out.
    const QByteArray reply
        = R"({"errorCode":0,"success":true,"errorMessage":"","total":0,"data":{"phone":"13800138000",)"
          R"("accessToken":"tok-LONG-REPLY","text":")"
        + QByteArray(15 * 1000 * 1000, 'r') + R"("}})";
    lutest::Script script;
    script.fixedBody = reply;
    m_service.script(QStringLiteral("/probe/long"), script);
    // The two raw line breaks inside the string make this invalid JSON, so the log has to cope
    // with a body it cannot parse. The probe sends it unchanged.
    const QByteArray body = R"({"note":")" + QByteArray(100 * 1000, 'b') + "\n\n" + R"("})";
    // The log's name consists of the day, the signed-in user's id 42 and the kind of log, so this
    // depends on signIn() being in force.
    const QString debugPath
        = QDir(LuPathManager::instance()->logDir())
              .filePath(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("_42_debug.txt"));
    // Size 0 if the file does not exist yet, in which case everything in it is read as new.
    const qint64 before = QFileInfo(debugPath).size();

    AnswerRecorder recorder;
    QVERIFY(run(
        onHttpThread(new ProbeRequest(LuHttpOperation::Post, QStringLiteral("/probe/long"), body)), recorder, 60000));
    QCOMPARE(recorder.answers.size(), 1);
    QVERIFY(recorder.answers[0].ok);

    QFile log(debugPath);
    // When the file is not there, the log folder's files tell whose or which day's file was written.
    QVERIFY2(log.open(QIODevice::ReadOnly),
        qPrintable(QDir(LuPathManager::instance()->logDir()).entryList(QDir::Files).join(QLatin1Char(' '))));
    // Skips what earlier tests wrote, so the checks below see only this request's entries.
    QVERIFY(log.seek(before));
    const QString added = QString::fromUtf8(log.readAll());
    // Room for three full lines, each with 200 characters for what surrounds the text. With a
    // limit of 2000 that makes 6600 characters, for more than 15 million transferred.
    QVERIFY2(added.size() < 3 * (LuLogMasker::s_maxLineLength + 200), qPrintable(QString::number(added.size())));
    // Collects the numbers from the cut marks, which look like " ...[+98000]", in the order they
    // were logged: the sent body first, then the reply.
    QList<qint64> leftOut;
    QRegularExpressionMatchIterator cuts
        = QRegularExpression(QStringLiteral(" \\.\\.\\.\\[\\+(\\d+)\\]")).globalMatch(added);
    while (cuts.hasNext())
        leftOut.append(cuts.next().captured(1).toLongLong());
    QCOMPARE(leftOut.size(), 2);
    // The sent body is a little over 100000 characters, so keeping at most 2000 leaves about 98000
    // out.
    QVERIFY(leftOut.at(0) > 95 * 1000);
    QVERIFY(leftOut.at(1) > 14 * 1000 * 1000);
    // Phone and token stand at the very start of the reply, within the part that is kept, so the
    // token's absence below is due to masking and not to the cut.
    QVERIFY(added.contains(QStringLiteral("\"phone\":\"138****8000\"")));
    QVERIFY(!added.contains(QStringLiteral("tok-LONG-REPLY")));
    // Every entry is one line: the sent body's line breaks are written as escapes.
    for (const QString& entry : added.split(QStringLiteral("\r\n\r\n"), Qt::SkipEmptyParts))
        QVERIFY2(!entry.contains(QLatin1Char('\n')), qPrintable(entry.left(200)));
}

// A redirect is allowed only if scheme, host and port all stay the same. A port that is not
// written counts as the scheme's default, so https with and without :443 is one origin. Even a
// step from http to https is refused, as it changes the scheme.
void TstHttpRequest::redirectRule_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("same origin") << "https://api.example.com/a"
                                 << "https://api.example.com/b?x=1" << true;
    QTest::newRow("default port spelled out") << "https://api.example.com/a"
                                              << "https://api.example.com:443/b" << true;
    QTest::newRow("https to http") << "https://api.example.com/a"
                                   << "http://api.example.com/a" << false;
    QTest::newRow("http to https") << "http://127.0.0.1:8080/a"
                                   << "https://127.0.0.1:8080/a" << false;
    QTest::newRow("other host") << "https://api.example.com/a"
                                << "https://evil.example.net/a" << false;
    QTest::newRow("other port") << "http://127.0.0.1:8080/a"
                                << "http://127.0.0.1:8081/a" << false;
}

void TstHttpRequest::redirectRule()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, allowed);
    // A plain rule on two addresses; no request is made, so the hosts need not exist.
    QCOMPARE(LuHttpClient::isRedirectAllowed(QUrl(from), QUrl(to)), allowed);
}

void TstHttpRequest::redirects()
{
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/probe/target"),
        [](const lutest::RecordedRequest&) { return lutest::Reply(); });
    lutest::Script sameOrigin;
    // A path without a host, which is resolved against the address of the request and so stays on
    // the same origin.
    sameOrigin.location = QStringLiteral("/probe/target");
    m_service.script(QStringLiteral("/probe/same"), sameOrigin);
    lutest::Script otherOrigin;
    otherOrigin.location = m_otherService.baseUrl() + QStringLiteral("/probe/target");
    m_service.script(QStringLiteral("/probe/other"), otherOrigin);
    lutest::Script loop;
    // Points back to itself, so only the client's own limit ends the chain.
    loop.location = QStringLiteral("/probe/loop");
    m_service.script(QStringLiteral("/probe/loop"), loop);

    // A GET to the same origin is followed.
    AnswerRecorder same;
    QVERIFY(run(onHttpThread(new ProbeRequest(LuHttpOperation::Get, QStringLiteral("/probe/same"))), same));
    QVERIFY(same.answers.value(0).ok);
    QCOMPARE(m_service.requestsTo(QStringLiteral("/probe/target")).size(), 1);
    // The repeated request carries the token again, which is why the target's origin matters.
    QCOMPARE(m_service.requestsTo(QStringLiteral("/probe/target"))[0].header(QStringLiteral("access-token")), s_token);

    // Another origin is never contacted.
    AnswerRecorder other;
    QVERIFY(run(onHttpThread(new ProbeRequest(LuHttpOperation::Get, QStringLiteral("/probe/other"))), other));
    QCOMPARE(other.answers.size(), 1);
    QCOMPARE(other.answers[0].message, QStringLiteral("网络异常"));
    // Anything the second service received would be listed here, so not even a connection that
    // ended in an error page could pass unseen.
    QVERIFY(m_otherService.requests().isEmpty());
    QVERIFY(logText(QStringLiteral("_error.txt"))
                .contains(QStringLiteral("redirect not followed: ") + otherOrigin.location.value()));

    // A redirected POST is not sent again.
    AnswerRecorder post;
    QVERIFY(run(onHttpThread(new ProbeRequest(LuHttpOperation::Post, QStringLiteral("/probe/same"), "{}")), post));
    QCOMPARE(post.answers.size(), 1);
    QCOMPARE(post.answers[0].ok, false);
    QCOMPARE(post.answers[0].message, QStringLiteral("网络异常"));
    // Still the one request of the first GET above; the POST added none.
    QCOMPARE(m_service.requestsTo(QStringLiteral("/probe/target")).size(), 1);

    // At most ten re-issues; the eleventh redirect reply is handed over with its own body.
    AnswerRecorder looping;
    QVERIFY(run(onHttpThread(new ProbeRequest(LuHttpOperation::Get, QStringLiteral("/probe/loop"))), looping));
    // One original call plus ten repeats makes eleven.
    QCOMPARE(m_service.requestsTo(QStringLiteral("/probe/loop")).size(), 11);
    QCOMPARE(looping.answers.size(), 1);
    QCOMPARE(looping.answers[0].ok, false);
    // The empty text shows that the last reply was passed on and failed in decoding; a redirect
    // that is refused gives the network text instead.
    QCOMPARE(looping.answers[0].message, QString());
}

void TstHttpRequest::locationOnlyRedirectsOn3xx_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("status");
    // How many requests the address in Location should receive.
    QTest::addColumn<int>("followed");
    QTest::newRow("POST answered 200") << "POST" << 200 << 0;
    QTest::newRow("POST answered 201") << "POST" << 201 << 0;
    QTest::newRow("GET answered 200") << "GET" << 200 << 0;
    QTest::newRow("GET answered 302") << "GET" << 302 << 1;
}

// A success that names a Location (a created resource) is the answer: the service did the work.
void TstHttpRequest::locationOnlyRedirectsOn3xx()
{
    QFETCH(QString, method);
    QFETCH(int, status);
    QFETCH(int, followed);
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/probe/created/1"),
        [](const lutest::RecordedRequest&) { return lutest::Reply(); });
    lutest::Script script;
    script.location = QStringLiteral("/probe/created/1");
    script.httpStatus = status;
    // A complete success envelope, so the rows that are not redirected succeed by this body alone.
    script.fixedBody = QByteArray(R"({"errorCode":0,"success":true,"errorMessage":"","total":0,"data":null})");
    m_service.script(QStringLiteral("/probe/create"), script);

    const LuHttpOperation operation = method == QLatin1String("POST") ? LuHttpOperation::Post : LuHttpOperation::Get;
    AnswerRecorder recorder;
    QVERIFY(run(onHttpThread(new ProbeRequest(operation, QStringLiteral("/probe/create"), "{}")), recorder));
    QCOMPARE(recorder.answers.size(), 1);
    // In the 302 row this success comes from the redirect's target, in the other rows from the
    // first reply itself.
    QCOMPARE(recorder.answers[0].ok, true);
    QCOMPARE(recorder.answers[0].code, 0);
    QCOMPARE(m_service.requestsTo(QStringLiteral("/probe/create")).size(), 1);
    QCOMPARE(m_service.requestsTo(QStringLiteral("/probe/created/1")).size(), followed);
}

void TstHttpRequest::delegateRunsAfterCaller()
{
    lutest::Script script;
    script.errorCode = 102;
    script.success = false;
    m_service.script(QStringLiteral("/probe/delegate"), script);
    AnswerRecorder recorder;
    auto* request = new ProbeRequest(LuHttpOperation::Get, QStringLiteral("/probe/delegate"));
    // QPointer turns null when the delegate is deleted, which lets the last check see that the
    // request took it along.
    QPointer<OrderDelegate> delegate = new OrderDelegate(&recorder);
    request->setErrorDelegate(delegate);
    // Passing null leaves the delegate already set in place: it still gets its call below.
    request->setErrorDelegate(nullptr);
    QVERIFY(run(onHttpThread(request), recorder));
    // Guards against a delegate that is already gone, where -1 makes the comparison fail without
    // following a null pointer.
    QTRY_COMPARE(delegate ? delegate->calls.size() : -1, 1);
    // True although the envelope says success is false, so the delegate's ok does not mean that
    // the service accepted the call; the error code carries that.
    QCOMPARE(delegate->calls[0].ok, true);
    QCOMPARE(delegate->calls[0].errorCode, 102);
    QCOMPARE(delegate->calls[0].answersBefore, 1);
    // The delegate goes with its request.
    QTRY_VERIFY(delegate.isNull());
}

void TstHttpRequest::answersOnGuiThread()
{
    AnswerRecorder recorder;
    QVERIFY(run(onHttpThread(new LuHttpGetServerTime), recorder));
    QCOMPARE(recorder.answers.size(), 1);
    // The request works on the HTTP thread, yet its answer is received on the application's main
    // thread.
    QCOMPARE(recorder.answers[0].thread, QCoreApplication::instance()->thread());
}

void TstHttpRequest::hundredInFlight()
{
    lutest::Script script;
    // Long enough that the requests overlap and do not finish one by one while the loop is still
    // starting others.
    script.delayMs = 200;
    m_service.script(QStringLiteral("/probe/slowish"), script);
    const int count = 100;
    // One counter per request: a total of 100 alone would not reveal one request answering twice
    // and another not at all. The increments run on the recorder's thread, so they need no lock.
    QVector<int> answers(count, 0);
    AnswerRecorder recorder;
    for (int i = 0; i < count; ++i) {
        auto* request = onHttpThread(new ProbeRequest(LuHttpOperation::Get, QStringLiteral("/probe/slowish")));
        connect(request, &LuHttpRequest::requestFinishedSignal, &recorder, [&answers, i] { ++answers[i]; });
        // One recorder watches all requests. run() does not fit here, since it stops waiting after
        // the first destruction.
        recorder.watch(request);
        request->startRequest();
    }
    QTRY_COMPARE_WITH_TIMEOUT(recorder.destroyed(), count, 60000);
    QCoreApplication::processEvents();
    QCOMPARE(recorder.answers.size(), count);
    QCOMPARE(answers, QVector<int>(count, 1));
    QCOMPARE(m_service.requestsTo(QStringLiteral("/probe/slowish")).size(), count);
    for (const Answer& answer : qAsConst(recorder.answers))
        QVERIFY(answer.ok);
}

QTEST_MAIN(TstHttpRequest)
#include "tst_httprequest.moc"
