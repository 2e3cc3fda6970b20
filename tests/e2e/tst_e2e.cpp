// The real program under X against the local service: the version check with the self-update, and
// the sign-in up to the student frame. The program is driven from outside only (X windows, clicks,
// typed keys); what it did is read from the service's record, its logs and its files.
#include <QBuffer>
#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QtTest>

#include <memory>

#include "localservice.h"
#include "classroomroutes.h"
#include "classroomservice.h"
#include "programdriver.h"
#include "signinroutes.h"
#include "studentroutes.h"
#include "scheduleroutes.h"
#include "updateroutes.h"

using lutest::LocalService;
using lutest::RecordedRequest;
using lutest::SigninRoutes;
using lutest::UpdateRoutes;

namespace {
const QString s_versionPath = QString::fromLatin1(UpdateRoutes::s_versionPath);
const QString s_phone = QStringLiteral("13800138000");
const QString s_portraitPath = QStringLiteral("/uploads/sample/portrait.png");

// Points inside the windows, from their design sizes at scale 1.0 on a 1920 x 1080 screen.
// The update dialog: its page stack starts at y 243; "立即更新" alone is centred (178, 209, 194 x 87),
// "稍后再试" stands at (72, 209) when the update is optional.
const QPoint s_forcedUpdateButton(178 + 97, 243 + 209 + 43);
const QPoint s_laterButton(72 + 97, 243 + 209 + 43);
// Message box: the one button of a message (116, 240, 351 x 97); "是" (292, 240) and "否" (47, 240),
// each 244 x 99, of a question.
const QPoint s_messageButton(116 + 175, 240 + 48);
const QPoint s_questionYes(292 + 122, 240 + 49);
const QPoint s_questionNo(47 + 122, 240 + 49);
// The sign-in page (1920 x 1060 below the 20-pixel title bar, scale 1.0): the card at (595, 363),
// 730 x 561 (scale 1.0565); the SMS-code row at (86, 231) in it, 594 x 70, with "获取验证码" at its
// right end (its caption spans x 1065 to 1236 on the screen); the page's bare background left of it.
const QPoint s_codeButton(1150, 20 + 363 + 231 + 35);
const QPoint s_pageBackground(200, 600);
// The student frame: the navigation bar at (320, 94) in the page area, 255 wide; the head picture's
// centre 122 pixels down it.
// The attend-class page (scale 1.0) starts right of the navigation bar, at x 575: "预  习" at
// (94, h/2 + 355) in it, 356 x 117, h = 1060. The preview page fills the central area: "完成预习"
// at (1014, 461) x 1.039 down, 350 x 111; the video in the middle.
const QPoint s_prepareButton(575 + 94 + 178, 20 + 530 + 355 + 58);
// "进入教室" beside it, at (614, h/2 + 355) in the page.
const QPoint s_enterButton(575 + 614 + 178, 20 + 530 + 355 + 58);
const QPoint s_finishButton(1014 + 175, 20 + 479 + 57);
const QPoint s_videoCentre(960, 20 + 530);
const QPoint s_headPicture(320 + 127, 20 + 94 + 122);
// The preview page's controls once slid in (the page 1920 x 1060, its y factor 1060 / 1020): the back
// button at (87, 27) 54 x 54; the control bar at (307, 938) 1307 x 68, in which (its y factor 68 / 66)
// the backward, play and forward buttons stand at x 24, 97 and 171 (54 x 55 at y 7) and the slider at
// (368, 21) 797 x 24. A spot of the bar's bare white right of the total time. The video widget spans
// x 60 to 1860 and the picture of a 16:9 video the height from y 44 to 1056, under both bars.
const QPoint s_previewBack(87 + 27, 20 + 28 + 27);
const QPoint s_previewBackward(307 + 24 + 27, 20 + 974 + 7 + 28);
const QPoint s_previewPlay(307 + 97 + 27, 20 + 974 + 7 + 28);
const QPoint s_previewForward(307 + 171 + 27, 20 + 974 + 7 + 28);
const QRect s_previewSlider(307 + 368, 20 + 974 + 21, 797, 24);
// Just inside the top edge of the bar once in; the picture's last rows (it ends at y 1056 on the
// screen, above the bar's lower edge), the last it uncovers on its way out.
const QPoint s_previewBarTop(1600, 20 + 974 + 2);
const QPoint s_previewBarGone(1600, 1054);
// The slider's handle and played part, and the 24-pixel handle's width.
const QColor s_sliderOrange(254, 182, 55);
constexpr int s_sliderHandle = 24;

const QColor s_portraitColour(40, 160, 200);
// The panel colour of the update dialog's body.
const QColor s_dialogPanel(245, 251, 255);

QByteArray portraitPng()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(s_portraitColour);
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

// The picture of the long blue video.
bool videoBlue(const QColor& colour)
{
    return colour.blue() > 200 && colour.red() < 60 && colour.green() < 60;
}

// Where the slider's handle stands on a picture of the screen, as seconds of a video of that length;
// -1 when no handle shows.
double sliderSeconds(const QImage& screen, int totalSeconds)
{
    const int y = s_previewSlider.center().y();
    int handleEnd = -1;
    for (int x = s_previewSlider.left(); x <= s_previewSlider.right(); ++x) {
        const QColor c = screen.pixelColor(x, y);
        if (qAbs(c.red() - s_sliderOrange.red()) <= 16 && qAbs(c.green() - s_sliderOrange.green()) <= 16
            && qAbs(c.blue() - s_sliderOrange.blue()) <= 16)
            handleEnd = x;
    }
    if (handleEnd < 0)
        return -1;
    const double travel = s_previewSlider.width() - s_sliderHandle;
    return (handleEnd + 1 - s_sliderHandle - s_previewSlider.left()) / travel * totalSeconds;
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

    void previewToEndThenEntry();
    void previewObeysThePointer();
    void classroomConnectionRoad();

private:
    // The schedule's first lesson (the one about to start) previews this video of the service.
    void previewWithVideo(const QString& path);
    // The positions the preview was asked to seek to, in milliseconds, from the program's output.
    QList<int> previewSeeks() const;
    // Starts the program and waits for its main window; the window, or nothing.
    std::optional<MappedWindow> startToMainWindow();
    // Types the phone and the code into the sign-in page the way a student does, with Return.
    void signIn();
    QList<RecordedRequest> successReports() const;
    QString iniValue(const QString& key) const;

    std::unique_ptr<LocalService> m_service;
    std::unique_ptr<UpdateRoutes> m_updates;
    std::unique_ptr<SigninRoutes> m_signins;
    std::unique_ptr<lutest::ScheduleRoutes> m_schedule;
    std::unique_ptr<ProgramDriver> m_driver;
    QByteArray m_portrait;
    QString m_marker;
};

void TestEndToEnd::initTestCase()
{
    m_portrait = portraitPng();
    for (const char* tool : { "xdotool", "import" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP("xdotool and ImageMagick are needed");
    }
    QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
}

void TestEndToEnd::init()
{
    ProgramDriver::resetProfile();
    m_service = std::make_unique<LocalService>();
    lutest::StudentRoutes::install(*m_service);
    m_schedule = std::make_unique<lutest::ScheduleRoutes>(*m_service, lutest::ScheduleRoutes::defaultMediaDir());
    m_signins = std::make_unique<SigninRoutes>(*m_service);
    m_updates = std::make_unique<UpdateRoutes>(*m_service);
    const QByteArray png = m_portrait;
    m_service->addRoute(QStringLiteral("GET"), s_portraitPath, [png](const RecordedRequest&) {
        lutest::Reply reply;
        reply.rawBody = png;
        reply.contentType = "image/png";
        return reply;
    });
    QVERIFY(m_service->start());

    m_driver = std::make_unique<ProgramDriver>();
    m_driver->setServerApi(m_service->baseUrl());
    m_marker = m_driver->workingFolder() + QStringLiteral("/installer-ran.txt");
    m_driver->setEnvironment(QString::fromLatin1(UpdateRoutes::s_markerVariable), m_marker);
}

void TestEndToEnd::cleanup()
{
    if (QTest::currentTestFailed() && m_driver) {
        ProgramDriver::screenshot(QStringLiteral("failed-") + QString::fromLatin1(QTest::currentTestFunction()));
        qInfo().noquote() << "program state" << m_driver->process().state() << "exit status"
                          << m_driver->process().exitStatus() << "code" << m_driver->process().exitCode() << "output:\n"
                          << m_driver->output().right(4000);
    }
    m_driver.reset();
    if (m_updates)
        m_updates->releaseInstaller(500);
    if (m_service)
        m_service->stop();
    m_updates.reset();
    m_signins.reset();
    m_schedule.reset();
    m_service.reset();
}

std::optional<MappedWindow> TestEndToEnd::startToMainWindow()
{
    if (!m_driver->start())
        return std::nullopt;
    return m_driver->waitForWindow(ProgramDriver::s_mainWindowSize, 30000);
}

QString TestEndToEnd::iniValue(const QString& key) const
{
    QSettings settings(ProgramDriver::programConfigFolder() + QStringLiteral("/LuStudent.ini"), QSettings::IniFormat);
    return settings.value(key).toString();
}

QList<RecordedRequest> TestEndToEnd::successReports() const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest& request : m_service->requestsTo(QStringLiteral("/qm-client/opt-detail"))) {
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
        m_updates->removeVersionInfo();

    QVERIFY(startToMainWindow());
    const QList<RecordedRequest> requests = m_service->requests();
    QVERIFY(!requests.isEmpty());
    QCOMPARE(requests.constFirst().method, QStringLiteral("GET"));
    QCOMPARE(requests.constFirst().path, s_versionPath);
    QVERIFY(!requests.constFirst().hasHeader(QStringLiteral("access-token")));
    QTRY_VERIFY_WITH_TIMEOUT(
        ProgramDriver::debugLog().contains(QStringLiteral("LuVersionManageController 无需更新，正常启动")), 5000);
    QVERIFY(m_driver->waitForNoWindow(ProgramDriver::s_updateDialogSize, 0));
    QCOMPARE(m_updates->installerRequests(), 0);
}

void TestEndToEnd::forcedUpdateStartsInstaller()
{
    m_updates->setVersionInfo(m_updates->newerVersion(true));
    QVERIFY(m_driver->start());
    const std::optional<MappedWindow> dialog = m_driver->waitForWindow(ProgramDriver::s_updateDialogSize);
    QVERIFY(dialog);

    // A forced update shows "立即更新" alone: where "稍后再试" would stand, the body is bare.
    QImage screen;
    QVERIFY(m_driver->waitUntil(
        [&] {
            screen = ProgramDriver::screenshot(QStringLiteral("forced-update-dialog"));
            return !screen.isNull()
                && !sameColour(screen.pixelColor(dialog->geometry.topLeft() + s_forcedUpdateButton), s_dialogPanel);
        },
        5000));
    QVERIFY(sameColour(screen.pixelColor(dialog->geometry.topLeft() + s_laterButton), s_dialogPanel));

    QVERIFY(ProgramDriver::click(dialog->geometry.topLeft() + s_forcedUpdateButton));
    QVERIFY(m_driver->waitForExit(20000));
    QCOMPARE(m_driver->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_driver->process().exitCode(), 0);
    QVERIFY(!m_driver->mainWindowEverMapped());
    QCOMPARE(m_updates->installerRequests(), 1);

    // The installer was started as the program file itself, from a folder of the user alone.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_marker), 10000);
    QFile ran(m_marker);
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
    m_updates->setVersionInfo(m_updates->newerVersion(true, QStringLiteral("0123456789ABCDEF0123456789ABCDEF")));
    QVERIFY(m_driver->start());
    std::optional<MappedWindow> dialog = m_driver->waitForWindow(ProgramDriver::s_updateDialogSize);
    QVERIFY(dialog);
    QVERIFY(ProgramDriver::click(dialog->geometry.topLeft() + s_forcedUpdateButton));

    // "下载失败,是否重试？" with "是" / "否".
    std::optional<MappedWindow> question = m_driver->waitForWindow(ProgramDriver::s_messageBoxSize);
    QVERIFY(question);
    ProgramDriver::screenshot(QStringLiteral("wrong-digest-question"));
    QCOMPARE(m_updates->installerRequests(), 1);

    // "是" downloads again and asks again.
    QVERIFY(ProgramDriver::click(question->geometry.topLeft() + s_questionYes));
    QVERIFY(m_driver->waitUntil([this] { return m_updates->installerRequests() == 2; }, 10000));
    question = m_driver->waitForWindow(ProgramDriver::s_messageBoxSize);
    QVERIFY(question);

    // "否" goes back to the offer; the program keeps waiting for the student.
    QVERIFY(ProgramDriver::click(question->geometry.topLeft() + s_questionNo));
    QVERIFY(m_driver->waitForNoWindow(ProgramDriver::s_messageBoxSize));
    QVERIFY(m_driver->waitForWindow(ProgramDriver::s_updateDialogSize));
    ProgramDriver::screenshot(QStringLiteral("wrong-digest-back-to-offer"));

    QCOMPARE(m_driver->process().state(), QProcess::Running);
    QVERIFY(!m_driver->mainWindowEverMapped());
    QCOMPARE(m_updates->installerRequests(), 2);
    QVERIFY(!QFile::exists(m_marker));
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
        m_driver->setServerApi(QStringLiteral("http://127.0.0.1:%1").arg(port));
    } else if (failure == QLatin1String("http500")) {
        lutest::Script script;
        script.httpStatus = 500;
        m_service->script(s_versionPath, script);
    } else {
        lutest::Script script;
        script.success = false;
        script.errorCode = 500;
        script.errorMessage = QStringLiteral("服务异常");
        m_service->script(s_versionPath, script);
    }

    QVERIFY(m_driver->start());
    // "网络不稳定，请检查您的网络设置！" with "确认".
    const std::optional<MappedWindow> notice = m_driver->waitForWindow(ProgramDriver::s_messageBoxSize);
    QVERIFY(notice);
    ProgramDriver::screenshot(QStringLiteral("check-failed-") + failure);
    QVERIFY(ProgramDriver::errorLog().contains(QStringLiteral("LuVersionManageController 版本控制接口请求失败")));
    // The notice waits for the student.
    QCOMPARE(m_driver->process().state(), QProcess::Running);

    QVERIFY(ProgramDriver::click(notice->geometry.topLeft() + s_messageButton));
    QVERIFY(m_driver->waitForExit(15000));
    QCOMPARE(m_driver->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_driver->process().exitCode(), 0);
    QVERIFY(!m_driver->mainWindowEverMapped());
    QCOMPARE(m_updates->installerRequests(), 0);
}

// ---- sign-in -------------------------------------------------------------------------------------

void TestEndToEnd::freshProfileAsksForCode()
{
    const std::optional<MappedWindow> window = startToMainWindow();
    QVERIFY(window);
    QVERIFY(ProgramDriver::pointAt(s_pageBackground));
    ProgramDriver::screenshot(QStringLiteral("sign-in-page"));
    // Nothing but the version check went out.
    QVERIFY(m_driver->waitUntil([this] { return !m_service->requests().isEmpty(); }, 5000));
    for (const RecordedRequest& request : m_service->requests())
        QCOMPARE(request.path, s_versionPath);

    // The focus is in the phone field: the typed digits are the number the code is asked for.
    QVERIFY(ProgramDriver::type(s_phone));
    QVERIFY(ProgramDriver::click(s_codeButton));
    QVERIFY(m_driver->waitUntil(
        [this] { return !m_service->requestsTo(QStringLiteral("/qm-common/sms-code")).isEmpty(); }, 10000));
    const RecordedRequest sent = m_service->requestsTo(QStringLiteral("/qm-common/sms-code")).constFirst();
    QCOMPARE(sent.method, QStringLiteral("POST"));
    QVERIFY2(sent.body.contains(s_phone.toUtf8()), sent.body.constData());
    QVERIFY(m_service->requestsTo(QStringLiteral("/qm-common/oauth/sms/stu")).isEmpty());
    ProgramDriver::screenshot(QStringLiteral("sign-in-code-asked"));
}

void TestEndToEnd::signIn()
{
    const std::optional<MappedWindow> window = startToMainWindow();
    QVERIFY(window);
    QVERIFY(ProgramDriver::pointAt(s_pageBackground));
    // Return in the phone field moves on to the code field; Return there signs in.
    QVERIFY(ProgramDriver::type(s_phone));
    QVERIFY(ProgramDriver::key(QStringLiteral("Return")));
    QVERIFY(ProgramDriver::type(QString::fromLatin1(SigninRoutes::s_sampleCode)));
    QVERIFY(ProgramDriver::key(QStringLiteral("Return")));
    QVERIFY(m_driver->waitUntil(
        [this] { return !m_service->requestsTo(QStringLiteral("/qm-common/oauth/sms/stu")).isEmpty(); }, 10000));
    // The sign-in reports itself once the student frame is shown.
    QVERIFY(m_driver->waitUntil([this] { return !successReports().isEmpty(); }, 15000));
}

void TestEndToEnd::signInShowsStudentFrame()
{
    signIn();
    if (QTest::currentTestFailed())
        return;

    const QList<RecordedRequest> signIns = m_service->requestsTo(QStringLiteral("/qm-common/oauth/sms/stu"));
    QCOMPARE(signIns.size(), 1);
    QCOMPARE(signIns.constFirst().method, QStringLiteral("POST"));
    QVERIFY(!signIns.constFirst().hasHeader(QStringLiteral("access-token")));
    const QJsonObject body = QJsonDocument::fromJson(signIns.constFirst().body).object();
    QCOMPARE(body.value(QStringLiteral("phone")).toString(), s_phone);
    QCOMPARE(body.value(QStringLiteral("smsCode")).toString(), QString::fromLatin1(SigninRoutes::s_sampleCode));

    // The head picture is kept as the file the service served.
    const QString head = ProgramDriver::programConfigFolder() + QStringLiteral("/Lu_head.png");
    QVERIFY(m_driver->waitUntil([&head] { return QFile::exists(head) && QFileInfo(head).size() > 0; }, 10000));
    QFile headFile(head);
    QVERIFY(headFile.open(QIODevice::ReadOnly));
    QCOMPARE(headFile.readAll(), m_portrait);

    QCOMPARE(successReports().size(), 1);
    QCOMPARE(successReports().constFirst().method, QStringLiteral("POST"));

    // What the sign-in leaves for the next start: the user id in the clear, the number and the token
    // only sealed.
    QVERIFY(!iniValue(QStringLiteral("UserInfo/userName")).isEmpty());
    QVERIFY(!iniValue(QStringLiteral("UserInfo/userName")).contains(s_phone));
    QCOMPARE(iniValue(QStringLiteral("UserInfo/userId")).toInt(), lutest::StudentRoutes::s_sampleStudentId);
    QVERIFY(!iniValue(QStringLiteral("UserInfo/AccessToken")).isEmpty());
    QVERIFY(!iniValue(QStringLiteral("UserInfo/AccessToken")).contains(LocalService::sampleToken()));
    // Nothing the program wrote holds the token or a telephone number in the clear (the logs hold
    // the masked number), and all of it is the user's alone.
    QCOMPARE(ProgramDriver::filesHolding(LocalService::sampleToken().toUtf8()), QStringList());
    QCOMPARE(ProgramDriver::filesHolding(s_phone.toUtf8()), QStringList());
    QCOMPARE(ProgramDriver::filesHolding(m_service->sampleStudent().value(QStringLiteral("phone")).toString().toUtf8()),
        QStringList());
    QVERIFY(ProgramDriver::debugLog().contains(QStringLiteral("138****8000")));
    QCOMPARE(ProgramDriver::openToOthers(), QStringList());

    // The frame shows the served head picture in the navigation bar (and the English name, checked by
    // eye on the picture).
    QVERIFY(m_driver->waitUntil(
        [] {
            const QImage screen = ProgramDriver::screenshot(QStringLiteral("student-frame"));
            return !screen.isNull() && sameColour(screen.pixelColor(s_headPicture), s_portraitColour);
        },
        5000));
}

void TestEndToEnd::savedCredentialsSignInByThemselves()
{
    signIn();
    if (QTest::currentTestFailed())
        return;
    m_driver->kill();
    m_service->clearRequests();

    QVERIFY(startToMainWindow());
    QVERIFY(m_driver->waitUntil([this] { return !successReports().isEmpty(); }, 15000));
    const QList<RecordedRequest> refreshes = m_service->requestsTo(QStringLiteral("/qm-common/oauth/refresh"));
    QCOMPARE(refreshes.size(), 1);
    QCOMPARE(refreshes.constFirst().method, QStringLiteral("GET"));
    QCOMPARE(refreshes.constFirst().query, QStringLiteral("channel=PC"));
    QCOMPARE(refreshes.constFirst().header(QStringLiteral("access-token")), LocalService::sampleToken());
    QVERIFY(m_service->requestsTo(QStringLiteral("/qm-common/oauth/sms/stu")).isEmpty());
    QVERIFY(m_service->requestsTo(QStringLiteral("/qm-common/sms-code")).isEmpty());
    QCOMPARE(m_service->requests().constFirst().path, s_versionPath);
    QVERIFY(m_driver->waitUntil(
        [] {
            const QImage screen = ProgramDriver::screenshot(QStringLiteral("student-frame-saved-credentials"));
            return !screen.isNull() && sameColour(screen.pixelColor(s_headPicture), s_portraitColour);
        },
        5000));
}

// ---- schedule, preview and entry -----------------------------------------------------------------

void TestEndToEnd::previewWithVideo(const QString& path)
{
    const QString video = m_service->baseUrl() + path;
    lutest::ScheduleRoutes* schedule = m_schedule.get();
    m_service->addRoute(QStringLiteral("GET"), QStringLiteral("/qm-client/class-sch/listByStuId"),
        [schedule, video](const RecordedRequest&) {
            QJsonArray list = schedule->schedule(QDateTime::currentDateTime());
            QJsonObject first = list.at(0).toObject();
            first.insert(QStringLiteral("courseDetailPrepareUrl"), video);
            list.replace(0, first);
            lutest::Reply reply;
            reply.data = list;
            reply.total = list.size();
            return reply;
        });
}

QList<int> TestEndToEnd::previewSeeks() const
{
    QList<int> seeks;
    const QRegularExpression pattern(QStringLiteral("slotPlayerSeek =\\s+(-?\\d+)"));
    QRegularExpressionMatchIterator it = pattern.globalMatch(m_driver->output());
    while (it.hasNext())
        seeks.append(it.next().captured(1).toInt());
    return seeks;
}

void TestEndToEnd::previewToEndThenEntry()
{
    // The lesson about to start previews with the short red video.
    previewWithVideo(QStringLiteral("/media/short-red.webm"));
    signIn();
    if (QTest::currentTestFailed())
        return;
    const auto sent = [this](const QString& path) { return m_service->requestsTo(path).size(); };
    // The server time goes out before the schedule. Each request has a connection of its own, so the
    // service may see them in either order; the program's log shows the order they were sent in.
    QVERIFY(m_driver->waitUntil([&] { return sent(QStringLiteral("/qm-client/class-sch/listByStuId")) == 1; }, 10000));
    const QString output = m_driver->output();
    const int timeAt = output.indexOf(QStringLiteral("/qm-common/common/getCurTimeStamp"));
    const int scheduleAt = output.indexOf(QStringLiteral("/qm-client/class-sch/listByStuId"));
    QVERIFY2(timeAt >= 0 && timeAt < scheduleAt, qPrintable(output.left(4000)));
    ProgramDriver::screenshot(QStringLiteral("schedule"));

    // "预  习" on the paid lesson: no question, the preview starts and its video is on screen.
    QVERIFY(ProgramDriver::click(s_prepareButton));
    QVERIFY(
        m_driver->waitUntil([&] { return sent(QStringLiteral("/qm-client/stu-prepare-detail/start")) == 1; }, 10000));
    QVERIFY(m_driver->waitUntil(
        [] {
            const QColor centre = ProgramDriver::screenshot(QStringLiteral("preview")).pixelColor(s_videoCentre);
            return centre.red() > 200 && centre.green() < 60 && centre.blue() < 60;
        },
        15000));
    // The video ends by itself: the silent end request; then "完成预习" sends it again.
    QVERIFY(m_driver->waitUntil([&] { return sent(QStringLiteral("/qm-client/stu-prepare-detail/end")) == 1; }, 15000));
    ProgramDriver::screenshot(QStringLiteral("preview-end"));
    QVERIFY(ProgramDriver::click(s_finishButton));
    QVERIFY(m_driver->waitUntil([&] { return sent(QStringLiteral("/qm-client/stu-prepare-detail/end")) == 2; }, 10000));
    // The award notice "预习完成啦"; its button takes the student on.
    // (The notice kind is as wide as every message box and lower.)
    QRect notice;
    QVERIFY(m_driver->waitUntil(
        [this, &notice] {
            for (const MappedWindow& window : m_driver->mappedWindows()) {
                if (window.geometry.width() == ProgramDriver::s_messageBoxSize.width())
                    notice = window.geometry;
            }
            return notice.isValid();
        },
        10000));
    ProgramDriver::screenshot(QStringLiteral("prepare-award"));
    QVERIFY(ProgramDriver::pointAt(notice.center()));
    QVERIFY(ProgramDriver::key(QStringLiteral("Return")));

    // The lesson starts within 10 minutes: the entry follows by itself, up to the enter request and
    // the report with the engine's log.
    QVERIFY(m_driver->waitUntil([&] { return sent(QStringLiteral("/qm-client/class-sch/isPay")) == 1; }, 10000));
    QVERIFY(
        m_driver->waitUntil([&] { return sent(QStringLiteral("/qm-client/stu-lesson-detail/start")) == 1; }, 10000));
    QVERIFY(m_driver->waitUntil(
        [this] {
            for (const RecordedRequest& request : m_service->requestsTo(QStringLiteral("/qm-client/opt-detail"))) {
                const QJsonObject report = QJsonDocument::fromJson(request.body).object();
                if (report.value(QStringLiteral("optType")).toInt() == 3)
                    return report.value(QStringLiteral("errorCode")).toInt() == 0
                        && report.value(QStringLiteral("classSchId")).toInt() == lutest::ScheduleRoutes::s_soonLessonId;
            }
            return false;
        },
        15000));
}

// The preview's controls lie above its video and take the pointer: the back button asks, the jump
// buttons and the slider seek; the bars show at the open, slide out 5 s after it or after the last
// move unless the pointer rests on them, and come in at a move. Every move and click is made once,
// when the screen shows the bars where that move or click is valid.
void TestEndToEnd::previewObeysThePointer()
{
    // The long blue video: 40 seconds.
    constexpr int totalSeconds = 40;
    previewWithVideo(QStringLiteral("/media/long-blue.webm"));
    signIn();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_driver->waitUntil(
        [this] { return !m_service->requestsTo(QStringLiteral("/qm-client/class-sch/listByStuId")).isEmpty(); },
        10000));
    QVERIFY(ProgramDriver::click(s_prepareButton));
    QVERIFY(m_driver->waitUntil(
        [] { return videoBlue(ProgramDriver::screenshot(QStringLiteral("preview-long")).pixelColor(s_videoCentre)); },
        15000));

    // The bars fully in: the bar's white reaches its top edge. Fully out: the video shows at the
    // bottom of the picture and behind the back button.
    const auto barsIn = [](const QImage& screen) {
        return sameColour(screen.pixelColor(s_previewBarTop), Qt::white)
            && !videoBlue(screen.pixelColor(s_previewBack));
    };
    const auto barsOut = [](const QImage& screen) {
        return videoBlue(screen.pixelColor(s_previewBarGone)) && videoBlue(screen.pixelColor(s_previewBack));
    };
    const auto waitBars = [&](bool in, const QString& name) {
        return m_driver->waitUntil(
            [&] {
                const QImage screen = ProgramDriver::screenshot(name);
                return in ? barsIn(screen) : barsOut(screen);
            },
            15000);
    };

    // The bars show at the open and slide out by themselves 5 s later: no move is needed.
    QVERIFY(waitBars(false, QStringLiteral("preview-bars-out-after-open")));

    // One move onto a control brings the bars in under the pointer, where they stay: the click is
    // then taken. Play/pause: paused, the position stays where the seeks below put it.
    QVERIFY(ProgramDriver::pointAt(s_previewPlay));
    QVERIFY(waitBars(true, QStringLiteral("preview-bars-in")));
    QVERIFY(ProgramDriver::click(s_previewPlay));

    // A jump button seeks 15 seconds from the time shown, and the bar then shows where the player is.
    // The pointer stays on the bars from here on, so the bars stay in.
    const auto seekWith = [&](const QPoint& control, const QString& name) {
        const int before = previewSeeks().size();
        if (!waitBars(true, name) || !ProgramDriver::click(control))
            return -1;
        if (!m_driver->waitUntil([&] { return previewSeeks().size() > before; }, 5000))
            return -1;
        return previewSeeks().at(before);
    };
    double lastShown = -1;
    const auto barShows = [&](int ms, const QString& name) {
        return m_driver->waitUntil(
            [&] {
                lastShown = sliderSeconds(ProgramDriver::screenshot(name), totalSeconds);
                return lastShown >= 0 && qAbs(lastShown - ms / 1000.0) <= 2;
            },
            10000);
    };
    const int forward = seekWith(s_previewForward, QStringLiteral("preview-forward"));
    QVERIFY2(forward >= 15000 && forward <= 25000 && forward % 1000 == 0, qPrintable(QString::number(forward)));
    QVERIFY2(barShows(forward, QStringLiteral("preview-after-forward")), qPrintable(QString::number(lastShown)));
    const int backward = seekWith(s_previewBackward, QStringLiteral("preview-backward"));
    QVERIFY2(qAbs(backward - (forward - 15000)) <= 1000 && backward % 1000 == 0,
        qPrintable(QStringLiteral("%1 after %2").arg(backward).arg(forward)));
    QVERIFY2(barShows(backward, QStringLiteral("preview-after-backward")), qPrintable(QString::number(lastShown)));

    // A click at three quarters of the slider seeks to three quarters of the video.
    const QPoint threeQuarters(
        s_previewSlider.left() + s_previewSlider.width() * 3 / 4 + 3, s_previewSlider.center().y());
    const int sliderSeek = seekWith(threeQuarters, QStringLiteral("preview-slider"));
    QVERIFY2(qAbs(sliderSeek - totalSeconds * 750) <= 1000, qPrintable(QString::number(sliderSeek)));
    QVERIFY2(barShows(sliderSeek, QStringLiteral("preview-after-slider")), qPrintable(QString::number(lastShown)));

    // Off the bars, five seconds without a move take them out, and the next move brings them back.
    QVERIFY(ProgramDriver::pointAt(s_videoCentre));
    QElapsedTimer sinceMove;
    sinceMove.start();
    QVERIFY(waitBars(false, QStringLiteral("preview-bars-out")));
    QVERIFY2(sinceMove.elapsed() >= 4500, qPrintable(QString::number(sinceMove.elapsed())));
    QVERIFY(ProgramDriver::pointAt(s_previewBack));
    QVERIFY(waitBars(true, QStringLiteral("preview-bars-back")));

    // The back button asks first: "否" stays with the video, "是" leaves for the student frame.
    QVERIFY(ProgramDriver::click(s_previewBack));
    std::optional<MappedWindow> question = m_driver->waitForWindow(ProgramDriver::s_messageBoxSize, 10000);
    QVERIFY(question);
    ProgramDriver::screenshot(QStringLiteral("preview-leave-question"));
    QVERIFY(ProgramDriver::click(question->geometry.topLeft() + s_questionNo));
    QVERIFY(m_driver->waitForNoWindow(ProgramDriver::s_messageBoxSize));
    QVERIFY(videoBlue(ProgramDriver::screenshot(QStringLiteral("preview-stayed")).pixelColor(s_videoCentre)));
    // Off the bars meanwhile, they slide out; one move onto the back button brings them in again.
    QVERIFY(waitBars(false, QStringLiteral("preview-out-after-question")));
    QVERIFY(ProgramDriver::pointAt(s_previewBack));
    QVERIFY(waitBars(true, QStringLiteral("preview-leaving")));
    QVERIFY(ProgramDriver::click(s_previewBack));
    question = m_driver->waitForWindow(ProgramDriver::s_messageBoxSize, 10000);
    QVERIFY(question);
    QVERIFY(ProgramDriver::click(question->geometry.topLeft() + s_questionYes));
    QVERIFY(m_driver->waitForNoWindow(ProgramDriver::s_messageBoxSize));
    QVERIFY(m_driver->waitUntil(
        [] { return !videoBlue(ProgramDriver::screenshot(QStringLiteral("preview-left")).pixelColor(s_videoCentre)); },
        5000));
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_e2e.moc"

// ---- the classroom connection --------------------------------------------------------------------

void TestEndToEnd::classroomConnectionRoad()
{
    // The classroom socket of the local service, holding the demo lessons; a heartbeat from the
    // service every half second, a lease of two seconds.
    lutest::ClassroomService classroom;
    QVERIFY(classroom.start());
    lutest::ScheduleRoutes* schedule = m_schedule.get();
    lutest::ClassroomRoutes::install(
        *m_service, classroom, [schedule] { return schedule->schedule(QDateTime::currentDateTime()); });
    classroom.setHeartbeatInterval(1);
    classroom.setLeaseExpirationDuration(2);
    classroom.setServerHeartbeatMs(500);
    {
        QSettings settings(m_driver->workingFolder() + QStringLiteral("/LuServer.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("ReleaseServerInfo/serverWebSocket"), classroom.url());
    }

    signIn();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_driver->waitUntil(
        [this] { return !m_service->requestsTo(QStringLiteral("/qm-client/class-sch/listByStuId")).isEmpty(); },
        10000));

    // "进入教室" on the paid lesson about to start: the enter request, then the classroom socket.
    QVERIFY(ProgramDriver::click(s_enterButton));
    QVERIFY(m_driver->waitUntil([&classroom] { return classroom.handshakes().size() == 1; }, 20000));
    const lutest::ClassroomHandshake handshake = classroom.handshakes().constFirst();
    QCOMPARE(handshake.headers.value("accept-encoding"), QByteArray("identity"));
    QCOMPARE(handshake.headers.value("content-type"), QByteArray("application/json"));
    QVERIFY(m_driver->waitUntil([&classroom] { return !classroom.framesWithTag(101).isEmpty(); }, 10000));
    const QJsonObject login = classroom.framesWithTag(101).constFirst().json();
    QCOMPARE(login.value(QStringLiteral("accessToken")).toString(), LocalService::sampleToken());
    QCOMPARE(login.value(QStringLiteral("roomId")).toInt(), lutest::ScheduleRoutes::s_soonLessonId);

    // The login answer: the heartbeat every second, the companion document, the live class.
    QVERIFY(m_driver->waitUntil([&classroom] { return classroom.framesWithTag(11).size() >= 3; }, 15000));
    QVERIFY(m_driver->waitUntil(
        [this] {
            return !m_service
                        ->requestsTo(lutest::ClassroomService::companionPath(lutest::ScheduleRoutes::s_soonLessonId))
                        .isEmpty();
        },
        5000));
    QVERIFY(ProgramDriver::debugLog().contains(QStringLiteral("开启心跳包:1s")));
    const QList<lutest::ClassroomFrame> beats = classroom.framesWithTag(11);
    // On average: a timer that fires late keeps its schedule, so the next gap is shorter.
    const qint64 gap = (beats.constLast().atMs - beats.constFirst().atMs) / (beats.size() - 1);
    QVERIFY2(gap >= 700 && gap <= 1600, qPrintable(QString::number(gap)));
    ProgramDriver::screenshot(QStringLiteral("live-class"));

    // The service falls silent: the lease runs out and the student is asked.
    classroom.setSilent(true);
    std::optional<MappedWindow> question = m_driver->waitForWindow(ProgramDriver::s_messageBoxSize, 10000);
    QVERIFY(question);
    ProgramDriver::screenshot(QStringLiteral("reconnect-question"));
    // The answer is given after this moment (the click reaches the program while xdotool runs).
    const qint64 answeredAfter = classroom.now();
    QVERIFY(ProgramDriver::click(question->geometry.topLeft() + s_questionYes));

    // "是": the logout, the normal closing handshake, and a new handshake two seconds later.
    QVERIFY(m_driver->waitUntil([&classroom] { return classroom.framesWithTag(102).size() == 1; }, 10000));
    classroom.setSilent(false);
    QVERIFY(m_driver->waitUntil([&classroom] { return !classroom.closes().isEmpty(); }, 10000));
    QCOMPARE(classroom.closes().constFirst().connection, 1);
    QCOMPARE(classroom.closes().constFirst().closeCode, 1000);
    QVERIFY(m_driver->waitUntil([&classroom] { return classroom.handshakes().size() == 2; }, 15000));
    const qint64 delay = classroom.handshakes().at(1).atMs - answeredAfter;
    QVERIFY2(delay >= 2000, qPrintable(QString::number(delay)));
    const qint64 afterLogout = classroom.handshakes().at(1).atMs - classroom.framesWithTag(102).constFirst().atMs;
    qInfo("reconnect: new handshake %lld ms after the answer's click began, %lld ms after the logout arrived",
        static_cast<long long>(delay), static_cast<long long>(afterLogout));
    // The student signs in to the class again.
    QVERIFY(m_driver->waitUntil([&classroom] { return classroom.framesWithTag(101).size() == 2; }, 10000));
    QVERIFY(m_driver->waitUntil(
        [this] {
            return m_service->requestsTo(
                                lutest::ClassroomService::companionPath(lutest::ScheduleRoutes::s_soonLessonId))
                       .size()
                == 2;
        },
        10000));
    m_driver->kill();
    classroom.stop();
}
