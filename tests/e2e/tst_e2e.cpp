// The real program under X against the local service: the version check with the self-update, and
// the sign-in up to the student frame. The program is driven from outside only (X windows, clicks,
// typed keys); what it did is read from the service's record, its logs and its files.
#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTcpServer>
#include <QtTest>

#include <memory>

#include "localservice.h"
#include "programdriver.h"
#include "signinroutes.h"
#include "studentroutes.h"
#include "updateroutes.h"

using lutest::LocalService;
using lutest::RecordedRequest;
using lutest::SigninRoutes;
using lutest::UpdateRoutes;

namespace {
const QString kVersionPath = QString::fromLatin1(UpdateRoutes::versionPath);
const QString kPhone = QStringLiteral("13800138000");
const QString kPortraitPath = QStringLiteral("/uploads/sample/portrait.png");

// Points inside the windows, from their design sizes at scale 1.0 on a 1920 x 1080 screen.
// The update dialog: its page stack starts at y 243; "立即更新" alone is centred (178, 209, 194 x 87),
// "稍后再试" stands at (72, 209) when the update is optional.
const QPoint kForcedUpdateButton(178 + 97, 243 + 209 + 43);
const QPoint kLaterButton(72 + 97, 243 + 209 + 43);
// Message box: the one button of a message (116, 240, 351 x 97); "是" (292, 240) and "否" (47, 240),
// each 244 x 99, of a question.
const QPoint kMessageButton(116 + 175, 240 + 48);
const QPoint kQuestionYes(292 + 122, 240 + 49);
const QPoint kQuestionNo(47 + 122, 240 + 49);
// The sign-in page (1920 x 1060 below the 20-pixel title bar, scale 1.0): the card at (595, 363),
// 730 x 561 (scale 1.0565); the SMS-code row at (86, 231) in it, 594 x 70, with "获取验证码" at its
// right end (its caption spans x 1065 to 1236 on the screen); the page's bare background left of it.
const QPoint kCodeButton(1150, 20 + 363 + 231 + 35);
const QPoint kPageBackground(200, 600);
// The student frame: the navigation bar at (320, 94) in the page area, 255 wide; the head picture's
// centre 122 pixels down it.
const QPoint kHeadPicture(320 + 127, 20 + 94 + 122);

const QColor kPortraitColour(40, 160, 200);
// The panel colour of the update dialog's body.
const QColor kDialogPanel(245, 251, 255);

QByteArray portraitPng()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(kPortraitColour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool sameColour(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
}

int closedPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 0;
    const int port = server.serverPort();
    server.close();
    return port;
}
} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void versionCheckLetsProgramStart_data();
    void versionCheckLetsProgramStart();
    void forcedUpdateStartsInstaller();
    void wrongDigestAsksRetry();
    void failedCheckQuits_data();
    void failedCheckQuits();

    void freshProfileAsksForCode();
    void signInShowsStudentFrame();
    void savedCredentialsSignInByThemselves();

private:
    // Starts the program and waits for its main window; the window, or nothing.
    std::optional<MappedWindow> startToMainWindow();
    // Types the phone and the code into the sign-in page the way a student does, with Return.
    void signIn();
    QList<RecordedRequest> successReports() const;
    QString iniValue(const QString& key) const;

    std::unique_ptr<LocalService> service;
    std::unique_ptr<UpdateRoutes> updates;
    std::unique_ptr<SigninRoutes> signins;
    std::unique_ptr<ProgramDriver> driver;
    QByteArray portrait;
    QString marker;
};

void TestEndToEnd::initTestCase()
{
    portrait = portraitPng();
    for (const char* tool : { "xdotool", "import" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP("xdotool and ImageMagick are needed");
    }
    QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
}

void TestEndToEnd::init()
{
    ProgramDriver::resetProfile();
    service = std::make_unique<LocalService>();
    lutest::StudentRoutes::install(*service);
    signins = std::make_unique<SigninRoutes>(*service);
    updates = std::make_unique<UpdateRoutes>(*service);
    const QByteArray png = portrait;
    service->addRoute(QStringLiteral("GET"), kPortraitPath, [png](const RecordedRequest&) {
        lutest::Reply reply;
        reply.rawBody = png;
        reply.contentType = "image/png";
        return reply;
    });
    QVERIFY(service->start());

    driver = std::make_unique<ProgramDriver>();
    driver->setServerApi(service->baseUrl());
    marker = driver->workingFolder() + QStringLiteral("/installer-ran.txt");
    driver->setEnvironment(QString::fromLatin1(UpdateRoutes::markerVariable), marker);
}

void TestEndToEnd::cleanup()
{
    if (QTest::currentTestFailed() && driver) {
        ProgramDriver::screenshot(QStringLiteral("failed-") + QString::fromLatin1(QTest::currentTestFunction()));
        qInfo().noquote() << "program state" << driver->process().state() << "exit status"
                          << driver->process().exitStatus() << "code" << driver->process().exitCode() << "output:\n"
                          << driver->output().right(4000);
    }
    driver.reset();
    if (updates)
        updates->releaseInstaller(500);
    if (service)
        service->stop();
    updates.reset();
    signins.reset();
    service.reset();
}

std::optional<MappedWindow> TestEndToEnd::startToMainWindow()
{
    if (!driver->start())
        return std::nullopt;
    return driver->waitForWindow(ProgramDriver::mainWindowSize, 30000);
}

QString TestEndToEnd::iniValue(const QString& key) const
{
    QSettings settings(ProgramDriver::programConfigFolder() + QStringLiteral("/LuStudent.ini"), QSettings::IniFormat);
    return settings.value(key).toString();
}

QList<RecordedRequest> TestEndToEnd::successReports() const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest& request : service->requestsTo(QStringLiteral("/qm-client/opt-detail"))) {
        const QJsonObject report = QJsonDocument::fromJson(request.body).object();
        if (report.value(QStringLiteral("optType")).toInt() == 1
            && report.value(QStringLiteral("errorCode")).toInt() == 0)
            found.append(request);
    }
    return found;
}

// ---- version check -------------------------------------------------------------------------------

void TestEndToEnd::versionCheckLetsProgramStart_data()
{
    QTest::addColumn<bool>("withVersionInfo");
    QTest::newRow("same build") << true;
    QTest::newRow("no versionInfo") << false;
}

void TestEndToEnd::versionCheckLetsProgramStart()
{
    QFETCH(bool, withVersionInfo);
    if (!withVersionInfo)
        updates->removeVersionInfo();

    QVERIFY(startToMainWindow());
    const QList<RecordedRequest> requests = service->requests();
    QVERIFY(!requests.isEmpty());
    QCOMPARE(requests.constFirst().method, QStringLiteral("GET"));
    QCOMPARE(requests.constFirst().path, kVersionPath);
    QVERIFY(!requests.constFirst().hasHeader(QStringLiteral("access-token")));
    QTRY_VERIFY_WITH_TIMEOUT(
        ProgramDriver::debugLog().contains(QStringLiteral("LuVersionManageController 无需更新，正常启动")), 5000);
    QVERIFY(driver->waitForNoWindow(ProgramDriver::updateDialogSize, 0));
    QCOMPARE(updates->installerRequests(), 0);
}

void TestEndToEnd::forcedUpdateStartsInstaller()
{
    updates->setVersionInfo(updates->newerVersion(true));
    QVERIFY(driver->start());
    const std::optional<MappedWindow> dialog = driver->waitForWindow(ProgramDriver::updateDialogSize);
    QVERIFY(dialog);

    // A forced update shows "立即更新" alone: where "稍后再试" would stand, the body is bare.
    QImage screen;
    QVERIFY(driver->waitUntil(
        [&] {
            screen = ProgramDriver::screenshot(QStringLiteral("forced-update-dialog"));
            return !screen.isNull()
                && !sameColour(screen.pixelColor(dialog->geometry.topLeft() + kForcedUpdateButton), kDialogPanel);
        },
        5000));
    QVERIFY(sameColour(screen.pixelColor(dialog->geometry.topLeft() + kLaterButton), kDialogPanel));

    QVERIFY(ProgramDriver::click(dialog->geometry.topLeft() + kForcedUpdateButton));
    QVERIFY(driver->waitForExit(20000));
    QCOMPARE(driver->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(driver->process().exitCode(), 0);
    QVERIFY(!driver->mainWindowEverMapped());
    QCOMPARE(updates->installerRequests(), 1);

    // The installer was started as the program file itself, from a folder of the user alone.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    QFile ran(marker);
    QVERIFY(ran.open(QIODevice::ReadOnly));
    const QFileInfo startedAs(QString::fromUtf8(ran.readAll()).trimmed());
    QVERIFY2(startedAs.isFile(), qPrintable(startedAs.filePath()));
    const QFile::Permissions othersMay = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFileInfo(startedAs.absolutePath()).permissions() & othersMay, QFile::Permissions());
    QCOMPARE(startedAs.permissions() & othersMay, QFile::Permissions());
    QVERIFY(ProgramDriver::debugLog().contains(QStringLiteral("LuVersionManageController 下载完成，启动安装包")));
    QVERIFY(!ProgramDriver::debugLog().contains(QStringLiteral("无需更新")));
}

void TestEndToEnd::wrongDigestAsksRetry()
{
    updates->setVersionInfo(updates->newerVersion(true, QStringLiteral("0123456789ABCDEF0123456789ABCDEF")));
    QVERIFY(driver->start());
    std::optional<MappedWindow> dialog = driver->waitForWindow(ProgramDriver::updateDialogSize);
    QVERIFY(dialog);
    QVERIFY(ProgramDriver::click(dialog->geometry.topLeft() + kForcedUpdateButton));

    // "下载失败,是否重试？" with "是" / "否".
    std::optional<MappedWindow> question = driver->waitForWindow(ProgramDriver::messageBoxSize);
    QVERIFY(question);
    ProgramDriver::screenshot(QStringLiteral("wrong-digest-question"));
    QCOMPARE(updates->installerRequests(), 1);

    // "是" downloads again and asks again.
    QVERIFY(ProgramDriver::click(question->geometry.topLeft() + kQuestionYes));
    QVERIFY(driver->waitUntil([this] { return updates->installerRequests() == 2; }, 10000));
    question = driver->waitForWindow(ProgramDriver::messageBoxSize);
    QVERIFY(question);

    // "否" goes back to the offer; the program keeps waiting for the student.
    QVERIFY(ProgramDriver::click(question->geometry.topLeft() + kQuestionNo));
    QVERIFY(driver->waitForNoWindow(ProgramDriver::messageBoxSize));
    QVERIFY(driver->waitForWindow(ProgramDriver::updateDialogSize));
    ProgramDriver::screenshot(QStringLiteral("wrong-digest-back-to-offer"));

    QCOMPARE(driver->process().state(), QProcess::Running);
    QVERIFY(!driver->mainWindowEverMapped());
    QCOMPARE(updates->installerRequests(), 2);
    QVERIFY(!QFile::exists(marker));
    QVERIFY(!ProgramDriver::debugLog().contains(QStringLiteral("启动安装包")));
}

void TestEndToEnd::failedCheckQuits_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("connection refused") << QStringLiteral("refused");
    QTest::newRow("HTTP 500") << QStringLiteral("http500");
    QTest::newRow("success false") << QStringLiteral("unsuccessful");
}

void TestEndToEnd::failedCheckQuits()
{
    QFETCH(QString, failure);
    if (failure == QLatin1String("refused")) {
        const int port = closedPort();
        QVERIFY(port > 0);
        driver->setServerApi(QStringLiteral("http://127.0.0.1:%1").arg(port));
    } else if (failure == QLatin1String("http500")) {
        lutest::Script script;
        script.httpStatus = 500;
        service->script(kVersionPath, script);
    } else {
        lutest::Script script;
        script.success = false;
        script.errorCode = 500;
        script.errorMessage = QStringLiteral("服务异常");
        service->script(kVersionPath, script);
    }

    QVERIFY(driver->start());
    // "网络不稳定，请检查您的网络设置！" with "确认".
    const std::optional<MappedWindow> notice = driver->waitForWindow(ProgramDriver::messageBoxSize);
    QVERIFY(notice);
    ProgramDriver::screenshot(QStringLiteral("check-failed-") + failure);
    QVERIFY(ProgramDriver::errorLog().contains(QStringLiteral("LuVersionManageController 版本控制接口请求失败")));
    // The notice waits for the student.
    QCOMPARE(driver->process().state(), QProcess::Running);

    QVERIFY(ProgramDriver::click(notice->geometry.topLeft() + kMessageButton));
    QVERIFY(driver->waitForExit(15000));
    QCOMPARE(driver->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(driver->process().exitCode(), 0);
    QVERIFY(!driver->mainWindowEverMapped());
    QCOMPARE(updates->installerRequests(), 0);
}

// ---- sign-in -------------------------------------------------------------------------------------

void TestEndToEnd::freshProfileAsksForCode()
{
    const std::optional<MappedWindow> window = startToMainWindow();
    QVERIFY(window);
    QVERIFY(ProgramDriver::pointAt(kPageBackground));
    ProgramDriver::screenshot(QStringLiteral("sign-in-page"));
    // Nothing but the version check went out.
    QVERIFY(driver->waitUntil([this] { return !service->requests().isEmpty(); }, 5000));
    for (const RecordedRequest& request : service->requests())
        QCOMPARE(request.path, kVersionPath);

    // The focus is in the phone field: the typed digits are the number the code is asked for.
    QVERIFY(ProgramDriver::type(kPhone));
    QVERIFY(ProgramDriver::click(kCodeButton));
    QVERIFY(driver->waitUntil(
        [this] { return !service->requestsTo(QStringLiteral("/qm-common/sms-code")).isEmpty(); }, 10000));
    const RecordedRequest sent = service->requestsTo(QStringLiteral("/qm-common/sms-code")).constFirst();
    QCOMPARE(sent.method, QStringLiteral("POST"));
    QVERIFY2(sent.body.contains(kPhone.toUtf8()), sent.body.constData());
    QVERIFY(service->requestsTo(QStringLiteral("/qm-common/oauth/sms/stu")).isEmpty());
    ProgramDriver::screenshot(QStringLiteral("sign-in-code-asked"));
}

void TestEndToEnd::signIn()
{
    const std::optional<MappedWindow> window = startToMainWindow();
    QVERIFY(window);
    QVERIFY(ProgramDriver::pointAt(kPageBackground));
    // Return in the phone field moves on to the code field; Return there signs in.
    QVERIFY(ProgramDriver::type(kPhone));
    QVERIFY(ProgramDriver::key(QStringLiteral("Return")));
    QVERIFY(ProgramDriver::type(QString::fromLatin1(SigninRoutes::sampleCode)));
    QVERIFY(ProgramDriver::key(QStringLiteral("Return")));
    QVERIFY(driver->waitUntil(
        [this] { return !service->requestsTo(QStringLiteral("/qm-common/oauth/sms/stu")).isEmpty(); }, 10000));
    // The sign-in reports itself once the student frame is shown.
    QVERIFY(driver->waitUntil([this] { return !successReports().isEmpty(); }, 15000));
}

void TestEndToEnd::signInShowsStudentFrame()
{
    signIn();
    if (QTest::currentTestFailed())
        return;

    const QList<RecordedRequest> signIns = service->requestsTo(QStringLiteral("/qm-common/oauth/sms/stu"));
    QCOMPARE(signIns.size(), 1);
    QCOMPARE(signIns.constFirst().method, QStringLiteral("POST"));
    QVERIFY(!signIns.constFirst().hasHeader(QStringLiteral("access-token")));
    const QJsonObject body = QJsonDocument::fromJson(signIns.constFirst().body).object();
    QCOMPARE(body.value(QStringLiteral("phone")).toString(), kPhone);
    QCOMPARE(body.value(QStringLiteral("smsCode")).toString(), QString::fromLatin1(SigninRoutes::sampleCode));

    // The head picture is kept as the file the service served.
    const QString head = ProgramDriver::programConfigFolder() + QStringLiteral("/Lu_head.png");
    QVERIFY(driver->waitUntil([&head] { return QFile::exists(head) && QFileInfo(head).size() > 0; }, 10000));
    QFile headFile(head);
    QVERIFY(headFile.open(QIODevice::ReadOnly));
    QCOMPARE(headFile.readAll(), portrait);

    QCOMPARE(successReports().size(), 1);
    QCOMPARE(successReports().constFirst().method, QStringLiteral("POST"));

    // What the sign-in leaves for the next start: the number and the user id in the clear, the token
    // only sealed.
    QCOMPARE(iniValue(QStringLiteral("UserInfo/userName")), kPhone);
    QCOMPARE(iniValue(QStringLiteral("UserInfo/userId")).toInt(), lutest::StudentRoutes::sampleStudentId);
    QVERIFY(!iniValue(QStringLiteral("UserInfo/AccessToken")).isEmpty());
    QVERIFY(!iniValue(QStringLiteral("UserInfo/AccessToken")).contains(LocalService::sampleToken()));

    // The frame shows the served head picture in the navigation bar (and the English name, checked by
    // eye on the picture).
    QVERIFY(driver->waitUntil(
        [] {
            const QImage screen = ProgramDriver::screenshot(QStringLiteral("student-frame"));
            return !screen.isNull() && sameColour(screen.pixelColor(kHeadPicture), kPortraitColour);
        },
        5000));
}

void TestEndToEnd::savedCredentialsSignInByThemselves()
{
    signIn();
    if (QTest::currentTestFailed())
        return;
    driver->kill();
    service->clearRequests();

    QVERIFY(startToMainWindow());
    QVERIFY(driver->waitUntil([this] { return !successReports().isEmpty(); }, 15000));
    const QList<RecordedRequest> refreshes = service->requestsTo(QStringLiteral("/qm-common/oauth/refresh"));
    QCOMPARE(refreshes.size(), 1);
    QCOMPARE(refreshes.constFirst().method, QStringLiteral("GET"));
    QCOMPARE(refreshes.constFirst().query, QStringLiteral("channel=PC"));
    QCOMPARE(refreshes.constFirst().header(QStringLiteral("access-token")), LocalService::sampleToken());
    QVERIFY(service->requestsTo(QStringLiteral("/qm-common/oauth/sms/stu")).isEmpty());
    QVERIFY(service->requestsTo(QStringLiteral("/qm-common/sms-code")).isEmpty());
    QCOMPARE(service->requests().constFirst().path, kVersionPath);
    QVERIFY(driver->waitUntil(
        [] {
            const QImage screen = ProgramDriver::screenshot(QStringLiteral("student-frame-saved-credentials"));
            return !screen.isNull() && sameColour(screen.pixelColor(kHeadPicture), kPortraitColour);
        },
        5000));
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_e2e.moc"
