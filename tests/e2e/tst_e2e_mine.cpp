// The personal centre with the real program under X against the local service, driven from outside
// (clicks and keys through xdotool); what it did is read from the service's record and its settings.
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "homeworkroutes.h"
#include "localservice.h"
#include "mineroutes.h"
#include "programdriver.h"
#include "signinroutes.h"
#include "studentroutes.h"
#include "updateroutes.h"

using lutest::LocalService;
using lutest::MineRoutes;
using lutest::RecordedRequest;
using lutest::SigninRoutes;
using lutest::StudentRoutes;

namespace {

const QString s_phone = QStringLiteral("13800138000");
const QString s_userPath = QStringLiteral("/qm-common/user-stu/%1").arg(StudentRoutes::s_sampleStudentId);
const QString s_recordsPath = QStringLiteral("/qm-client/stu-lesson-detail/%1").arg(StudentRoutes::s_sampleStudentId);
const QString s_profilePath = QStringLiteral("/qm-common/user/%1").arg(StudentRoutes::s_sampleStudentId);
const QString s_uploadPath = QStringLiteral("/file/upload");
const QString s_performancePath = QStringLiteral("/qm-client/stu-lesson-detail/listOnSameClass");
const QString s_homeworkPath = QStringLiteral("/qm-client/stu-work-detail/getByStuIdAndClassSchId");

// Points on a 1920 x 1080 screen at scale 1.0; the page area starts below the 20-pixel title bar.
// The navigation bar stands at (320, 94), 255 wide; its fourth button "我 的" at y 754, 147 high.
const QPoint s_mineButton(320 + 127, 20 + 94 + 754 + 73);
// The personal centre fills the area right of the bar (x 575, 1060 high). Menu tiles: 292 x 250 at
// x 39 + 333 i, y 530 - 436; the sign-out button at (302, 530 + 353), 352 x 112.
const QPoint s_profileTile(575 + 39 + 333 + 146, 20 + 94 + 125);
const QPoint s_recordsTile(575 + 39 + 666 + 146, 20 + 94 + 125);
// The second row of tiles 319 lower: "课时信息" its first.
const QPoint s_lessonHoursTile(575 + 39 + 146, 20 + 94 + 319 + 125);
const QPoint s_logoutButton(575 + 302 + 176, 20 + 530 + 353 + 56);
// A point of the sign-out button off its caption: its grey, where the lesson-hours page is white.
const QPoint s_logoutButtonGround(575 + 302 + 30, 20 + 530 + 353 + 15);
// The navigation buttons' background, off their pictures and captions: light blue when selected.
const QPoint s_attendClassGround(320 + 20, 20 + 94 + 310 + 20);
const QPoint s_mineGround(320 + 20, 20 + 94 + 751 + 20);
const QColor s_selectedGround(233, 248, 255);
// The lesson-hours page's "模拟在其他设备登录" button.
const QColor s_elsewhereYellow(0xff, 0xc9, 0x3c);
// The H5 pages' web view at (61, 530 - 335) in the personal centre.
const QPoint s_webViewOrigin(575 + 61, 20 + 195);
// Title bars at (61, 94), 943 x 80, with the back button at their left.
const QPoint s_backButton(575 + 61 + 40, 20 + 94 + 40);
// The records' grid at (61, 530 - 239); with three records the second tile at x 467, 452 wide; a
// point below its picture.
const QPoint s_secondRecord(575 + 61 + 467 + 226, 20 + 291 + 350);
// The class detail: the tab bar at (61, 530 - 326), 943 x 80, "课后作业" its right third; the
// homework tile at (61, 530 - 213) with its button centred at y 566, 361 x 109.
const QPoint s_homeworkTab(575 + 61 + 786, 20 + 204 + 40);
const QPoint s_tryAgainButton(575 + 61 + 471, 20 + 317 + 566 + 54);
// Between the detail's tab bar (ending at 284) and its tiles (from 317) the page background shows;
// the homework's pages (from 214) are white there.
const QPoint s_homeworkPanel(575 + 61 + 470, 20 + 300);
// The profile card at (106, 243); rows at x 33 with their round button at (695, 24), 53 x 53: the
// head row at y 37, the English name at 256, the birthday at 360. The birthday pop-up under its row
// at (348, 243 + 360 + 101 - 18), 545 x 92, the year box its first third. "保存" at (359, 883).
const QPoint s_headButton(575 + 106 + 33 + 695 + 26, 20 + 243 + 37 + 24 + 26);
const QPoint s_englishButton(575 + 106 + 33 + 695 + 26, 20 + 243 + 256 + 24 + 26);
const QPoint s_birthdayButton(575 + 106 + 33 + 695 + 26, 20 + 243 + 360 + 24 + 26);
const QPoint s_yearBox(575 + 348 + 90, 20 + 686 + 46);
const QPoint s_saveButton(575 + 359 + 176, 20 + 530 + 353 + 56);
// Message box: "是" (292, 240), 244 x 99, of a question; the one wide button (116, 240), 351 x 97.
const QPoint s_questionYes(292 + 122, 240 + 49);
const QPoint s_messageButton(116 + 175, 240 + 48);

bool nearColour(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 && qAbs(a.blue() - b.blue()) <= 8;
}

// Whether the screen shows (near) white at the point.
bool screenWhiteAt(const QPoint& point)
{
    const QImage screen = ProgramDriver::screenshot(QStringLiteral("mine-poll"));
    if (screen.isNull())
        return false;
    const QColor colour = screen.pixelColor(point);
    return colour.red() >= 245 && colour.green() >= 245 && colour.blue() >= 245;
}

QByteArray picturePng()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(QColor(220, 90, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestEndToEndMine : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void classDetailHomeworkProfileSignOut();
    void nextSignInStartsOnSchedule_data();
    void nextSignInStartsOnSchedule();

private:
    void signIn();
    QString iniValue(const QString& key) const;
    int blankedPages() const;

    std::unique_ptr<LocalService> m_service;
    std::unique_ptr<lutest::HomeworkRoutes> m_homework;
    std::unique_ptr<MineRoutes> m_mine;
    std::unique_ptr<SigninRoutes> m_signins;
    std::unique_ptr<lutest::UpdateRoutes> m_updates;
    std::unique_ptr<ProgramDriver> m_driver;
};

void TestEndToEndMine::initTestCase()
{
    for (const char* tool : { "xdotool", "import" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP("xdotool and ImageMagick are needed");
    }
    QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
}

void TestEndToEndMine::init()
{
    ProgramDriver::resetProfile();
    m_service = std::make_unique<LocalService>();
    StudentRoutes::install(*m_service);
    m_homework = std::make_unique<lutest::HomeworkRoutes>(*m_service);
    m_mine = std::make_unique<MineRoutes>(*m_service);
    m_signins = std::make_unique<SigninRoutes>(*m_service);
    m_updates = std::make_unique<lutest::UpdateRoutes>(*m_service);
    QVERIFY(m_service->start());
    m_driver = std::make_unique<ProgramDriver>();
    m_driver->setServerApi(m_service->baseUrl());
}

void TestEndToEndMine::cleanup()
{
    if (QTest::currentTestFailed() && m_driver)
        m_driver->reportFailure();
    m_driver.reset();
    if (m_service)
        m_service->stop();
    m_updates.reset();
    m_signins.reset();
    m_mine.reset();
    m_homework.reset();
    m_service.reset();
}

QString TestEndToEndMine::iniValue(const QString& key) const
{
    QSettings settings(ProgramDriver::programConfigFolder() + QStringLiteral("/LuStudent.ini"), QSettings::IniFormat);
    return settings.value(key).toString();
}

void TestEndToEndMine::signIn()
{
    QVERIFY(m_driver->start());
    QVERIFY(m_driver->waitForWindow(ProgramDriver::s_mainWindowSize, 30000));
    QVERIFY(ProgramDriver::typeSignIn(s_phone, QString::fromLatin1(SigninRoutes::s_sampleCode)));
    QVERIFY(m_driver->waitUntil(
        [this] { return !m_service->requestsTo(QStringLiteral("/qm-common/oauth/sms/stu")).isEmpty(); }, 10000));
    // The sign-in loads the schedule under the wait overlay; the frame takes clicks once it is in.
    QVERIFY(m_driver->waitForSchedule(1));
}

// The web pages the program has emptied so far, as its log of page addresses tells.
int TestEndToEndMine::blankedPages() const
{
    return m_driver->output().count(QStringLiteral("onUrlChanged \"about:blank\""));
}

void TestEndToEndMine::classDetailHomeworkProfileSignOut()
{
    QTemporaryDir pictures;
    const QString picture = pictures.filePath(QStringLiteral("new-head.png"));
    {
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(picturePng());
    }
    signIn();
    if (QTest::currentTestFailed())
        return;

    // "我的": the menu, and the user record asked for.
    m_service->clearRequests();
    QVERIFY(ProgramDriver::click(s_mineButton));
    QVERIFY(m_driver->waitUntil([this] { return !m_service->requestsTo(s_userPath).isEmpty(); }, 10000));
    ProgramDriver::screenshot(QStringLiteral("mine-menu"));

    // The class records; a click on the second class opens its detail on the performance tab.
    QVERIFY(ProgramDriver::click(s_recordsTile));
    QVERIFY(m_driver->waitUntil([this] { return !m_service->requestsTo(s_recordsPath).isEmpty(); }, 10000));
    QTest::qWait(1500);
    ProgramDriver::screenshot(QStringLiteral("mine-records"));
    const QString secondClass = QStringLiteral("classSchId=%1").arg(StudentRoutes::s_secondRecordId);
    const auto askedFor = [this, &secondClass](const QString& path) {
        for (const RecordedRequest& request : m_service->requestsTo(path))
            if (request.query.contains(secondClass))
                return true;
        return false;
    };
    QVERIFY(ProgramDriver::click(s_secondRecord));
    QVERIFY(m_driver->waitUntil([&] { return askedFor(s_performancePath); }, 10000));
    QTest::qWait(1000);
    ProgramDriver::screenshot(QStringLiteral("mine-detail"));

    // The homework tab of a homework done before: "再试一次" downloads the work list and the
    // homework runs in the after-class area.
    QVERIFY(ProgramDriver::click(s_homeworkTab));
    QVERIFY(m_driver->waitUntil([&] { return askedFor(s_homeworkPath); }, 10000));
    QTest::qWait(1000);
    ProgramDriver::screenshot(QStringLiteral("mine-detail-homework"));
    const QString workList = QString::fromLatin1(lutest::HomeworkRoutes::s_workListPath);
    QVERIFY(m_service->requestsTo(workList).isEmpty());
    QVERIFY(!screenWhiteAt(s_homeworkPanel));
    QVERIFY(ProgramDriver::click(s_tryAgainButton));
    QVERIFY(m_driver->waitUntil([&] { return !m_service->requestsTo(workList).isEmpty(); }, 10000));
    // The homework's first question is playing: its page takes the clicks from here on, whether or
    // not a loaded machine has repainted it yet.
    QVERIFY(m_driver->waitUntil(
        [this] { return m_driver->output().contains(QStringLiteral("start play question")); }, 30000));
    QTest::qWait(500);
    ProgramDriver::screenshot(QStringLiteral("mine-homework-started"));

    // Back: the running homework asks first; "离开" leaves it for the after-class area.
    QVERIFY(ProgramDriver::click(s_backButton));
    const std::optional<MappedWindow> leave = m_driver->waitForWindow(ProgramDriver::s_messageBoxSize);
    QVERIFY(leave);
    ProgramDriver::screenshot(QStringLiteral("mine-homework-leave"));
    QVERIFY(ProgramDriver::click(leave->geometry.topLeft() + s_questionYes));
    QVERIFY(m_driver->waitForNoWindow(ProgramDriver::s_messageBoxSize));
    QCOMPARE(m_service->requestsTo(workList).size(), 1);

    // "我的" again: the menu.
    m_service->clearRequests();
    QVERIFY(ProgramDriver::click(s_mineButton));
    QVERIFY(m_driver->waitUntil([this] { return !m_service->requestsTo(s_userPath).isEmpty(); }, 10000));
    QTest::qWait(500);

    // The profile: a new head picture from a file, a new English name and an earlier birth year.
    m_service->clearRequests();
    QVERIFY(ProgramDriver::click(s_profileTile));
    QVERIFY(m_driver->waitUntil([this] { return !m_service->requestsTo(s_userPath).isEmpty(); }, 10000));
    QTest::qWait(500);
    const QList<MappedWindow> before = m_driver->mappedWindows();
    QVERIFY(ProgramDriver::click(s_headButton));
    std::optional<MappedWindow> dialog;
    QVERIFY(m_driver->waitUntil(
        [&] {
            for (const MappedWindow& window : m_driver->mappedWindows()) {
                bool known = false;
                for (const MappedWindow& old : before)
                    known = known || old.id == window.id;
                if (!known && window.geometry.width() > 200)
                    dialog = window;
            }
            return bool(dialog);
        },
        10000));
    ProgramDriver::screenshot(QStringLiteral("mine-picture-dialog"));
    // A click into the file-name field (the row above the file types, along the dialog's bottom)
    // gives it the keys, however far the dialog has come in setting itself up.
    QVERIFY(ProgramDriver::click(
        dialog->geometry.topLeft() + QPoint(dialog->geometry.width() / 2, dialog->geometry.height() - 58)));
    QVERIFY(ProgramDriver::key(QStringLiteral("ctrl+a")));
    QVERIFY(ProgramDriver::type(picture));
    QVERIFY(ProgramDriver::key(QStringLiteral("Return")));
    QVERIFY(m_driver->waitUntil(
        [&] {
            for (const MappedWindow& window : m_driver->mappedWindows())
                if (window.id == dialog->id)
                    return false;
            return true;
        },
        10000));

    QVERIFY(ProgramDriver::click(s_englishButton));
    QVERIFY(ProgramDriver::key(QStringLiteral("ctrl+a")));
    QVERIFY(ProgramDriver::type(QStringLiteral("Leo")));
    QVERIFY(ProgramDriver::click(s_birthdayButton));
    QTest::qWait(300);
    QVERIFY(ProgramDriver::click(s_yearBox));
    QTest::qWait(300);
    QVERIFY(ProgramDriver::key(QStringLiteral("Up")));
    QVERIFY(ProgramDriver::key(QStringLiteral("Return")));
    QTest::qWait(300);
    ProgramDriver::screenshot(QStringLiteral("mine-profile-edited"));

    QVERIFY(ProgramDriver::click(s_saveButton));
    QVERIFY(m_driver->waitUntil([this] { return !m_service->requestsTo(s_profilePath).isEmpty(); }, 10000));
    QTest::qWait(500);
    // The picture went up first, then exactly one profile update with its address.
    const QList<RecordedRequest> uploads = m_service->requestsTo(s_uploadPath);
    QCOMPARE(uploads.size(), 1);
    QCOMPARE(uploads.first().parts.first().content, picturePng());
    QCOMPARE(uploads.first().parts.first().fileName, QStringLiteral("123.png"));
    const QList<RecordedRequest> puts = m_service->requestsTo(s_profilePath);
    QCOMPARE(puts.size(), 1);
    int uploadAt = -1;
    int putAt = -1;
    const QList<RecordedRequest> all = m_service->requests();
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i).path == s_uploadPath)
            uploadAt = i;
        if (all.at(i).path == s_profilePath)
            putAt = i;
    }
    QVERIFY(uploadAt >= 0 && uploadAt < putAt);
    const QJsonObject body = QJsonDocument::fromJson(puts.first().body).object();
    QCOMPARE(body.value(QStringLiteral("enName")).toString(), QStringLiteral("Leo"));
    QCOMPARE(body.value(QStringLiteral("birDate")).toString(), QStringLiteral("2013-06-01"));
    QVERIFY(body.value(QStringLiteral("portrait"))
                .toString()
                .startsWith(m_service->baseUrl() + QStringLiteral("/uploads/")));
    QCOMPARE(m_mine->savedProfile().value(QStringLiteral("enName")).toString(), QStringLiteral("Leo"));

    // After the walk nothing the program wrote holds the token or the telephone number in the clear,
    // and all of it is the user's alone.
    QCOMPARE(ProgramDriver::filesHolding(LocalService::sampleToken().toUtf8()), QStringList());
    QCOMPARE(ProgramDriver::filesHolding(s_phone.toUtf8()), QStringList());
    QCOMPARE(ProgramDriver::openToOthers(), QStringList());

    // "退出": "是" clears the saved token and shows the sign-in page; nothing is sent.
    QTest::qWait(500);
    m_service->clearRequests();
    QVERIFY(!iniValue(QStringLiteral("UserInfo/AccessToken")).isEmpty());
    QVERIFY(ProgramDriver::click(s_logoutButton));
    const std::optional<MappedWindow> question = m_driver->waitForWindow(ProgramDriver::s_messageBoxSize);
    QVERIFY(question);
    ProgramDriver::screenshot(QStringLiteral("mine-logout-question"));
    QVERIFY(ProgramDriver::click(question->geometry.topLeft() + s_questionYes));
    QVERIFY(m_driver->waitForNoWindow(ProgramDriver::s_messageBoxSize));
    QVERIFY(m_driver->waitUntil([this] { return iniValue(QStringLiteral("UserInfo/AccessToken")).isEmpty(); }, 5000));
    QTest::qWait(500);
    ProgramDriver::screenshot(QStringLiteral("mine-signed-out"));
    QCOMPARE(m_service->requests().size(), 0);
}

void TestEndToEndMine::nextSignInStartsOnSchedule_data()
{
    QTest::addColumn<bool>("elsewhere");
    QTest::newRow("signed in elsewhere") << true;
    QTest::newRow("退出") << false;
}

// A student leaves the lesson-hours page by being signed in elsewhere, or by going back and "退出";
// the next sign-in starts on the schedule, and "我 的" shows its menu, not the page left behind.
void TestEndToEndMine::nextSignInStartsOnSchedule()
{
    QFETCH(bool, elsewhere);
    signIn();
    if (QTest::currentTestFailed())
        return;

    m_service->clearRequests();
    QVERIFY(ProgramDriver::click(s_mineButton));
    QVERIFY(m_driver->waitUntil([this] { return !m_service->requestsTo(s_userPath).isEmpty(); }, 10000));
    QVERIFY(ProgramDriver::click(s_lessonHoursTile));
    const QString laidOut = QString::fromLatin1(MineRoutes::s_laidOutPath);
    QVERIFY(m_driver->waitUntil([&] { return !m_service->requestsTo(laidOut).isEmpty(); }, 15000));
    const QJsonObject centre = QJsonDocument::fromJson(m_service->requestsTo(laidOut).constLast().body)
                                   .object()
                                   .value(QStringLiteral("elsewhere"))
                                   .toObject();
    const QPoint elsewhereButton = s_webViewOrigin
        + QPoint(
            qRound(centre.value(QStringLiteral("x")).toDouble()), qRound(centre.value(QStringLiteral("y")).toDouble()));
    ProgramDriver::screenshot(QStringLiteral("mine-lesson-hours"));
    const int blankedBefore = blankedPages();

    if (elsewhere) {
        // The page is on the screen (a loaded page is not yet a shown one): its button's yellow.
        QVERIFY(m_driver->waitUntil(
            [&] {
                const QImage screen = ProgramDriver::screenshot(QStringLiteral("mine-poll"));
                return !screen.isNull() && nearColour(screen.pixelColor(elsewhereButton), s_elsewhereYellow);
            },
            15000));
        QVERIFY(ProgramDriver::click(elsewhereButton));
        const std::optional<MappedWindow> notice = m_driver->waitForWindow(ProgramDriver::s_messageBoxSize);
        QVERIFY(notice);
        QVERIFY(ProgramDriver::click(notice->geometry.topLeft() + s_messageButton));
    } else {
        QVERIFY(ProgramDriver::click(s_backButton));
        QVERIFY(m_driver->waitUntil([] { return !screenWhiteAt(s_logoutButtonGround); }, 10000));
        QVERIFY(ProgramDriver::click(s_logoutButton));
        const std::optional<MappedWindow> question = m_driver->waitForWindow(ProgramDriver::s_messageBoxSize);
        QVERIFY(question);
        QVERIFY(ProgramDriver::click(question->geometry.topLeft() + s_questionYes));
    }
    QVERIFY(m_driver->waitForNoWindow(ProgramDriver::s_messageBoxSize));
    QVERIFY(m_driver->waitUntil([this] { return iniValue(QStringLiteral("UserInfo/AccessToken")).isEmpty(); }, 5000));
    // The web pages of that student are emptied with the sign-out.
    QVERIFY(m_driver->waitUntil([&] { return blankedPages() > blankedBefore; }, 10000));

    // The sign-in page keeps the telephone number; the code goes into the code field (the card at
    // (595, 383) on the screen, the field at (82, 219) in it, left of its "获取验证码").
    m_service->clearRequests();
    QVERIFY(ProgramDriver::click(QPoint(595 + 82 + 220, 20 + 363 + 219 + 33)));
    QVERIFY(ProgramDriver::type(QString::fromLatin1(SigninRoutes::s_sampleCode)));
    QVERIFY(ProgramDriver::key(QStringLiteral("Return")));
    QVERIFY(m_driver->waitUntil(
        [this] { return !m_service->requestsTo(QStringLiteral("/qm-common/oauth/sms/stu")).isEmpty(); }, 10000));
    QVERIFY(m_driver->waitForSchedule(2));

    // The schedule: "上 课" selected, "我 的" not.
    const QImage screen = ProgramDriver::screenshot(QStringLiteral("mine-next-sign-in"));
    QVERIFY(!screen.isNull());
    QVERIFY2(nearColour(screen.pixelColor(s_attendClassGround), s_selectedGround),
        qPrintable(screen.pixelColor(s_attendClassGround).name()));
    QVERIFY2(
        nearColour(screen.pixelColor(s_mineGround), Qt::white), qPrintable(screen.pixelColor(s_mineGround).name()));

    // "我 的" opens on its menu.
    QVERIFY(ProgramDriver::click(s_mineButton));
    QVERIFY(m_driver->waitUntil([this] { return !m_service->requestsTo(s_userPath).isEmpty(); }, 10000));
    QVERIFY(m_driver->waitUntil([] { return !screenWhiteAt(s_logoutButtonGround); }, 10000));
    QVERIFY(m_service->requestsTo(QStringLiteral("/pay/webpay")).isEmpty());
}

QTEST_MAIN(TestEndToEndMine)
#include "tst_e2e_mine.moc"
