/*
 * Drives the real main window through signing in, moving between areas and signing out, with the
 * server side answered by a local service in the same process. The cases use one window, one
 * settings store and one service, and each leaves the page, token and fields that the next one
 * starts from, so their order matters. Input goes through key presses, clicks and emitted signals;
 * the results are read from the widgets, the saved settings and the service's list of received
 * requests. Replies arrive through the event loop, so most checks on them wait or retry, while
 * checks that nothing was sent first let pending events run.
 */
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QScopeGuard>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpServer>
#include <QtTest>

#include "app/lumainwindow.h"
#include "app/lustudentcentralwidget.h"
#include "frame/lustudentleftwidget.h"
#include "frame/lustudentwidget.h"
#include "frame/luuseractionbutton.h"
#include "core/globalsignal.h"
#include "core/lulocalstorage.h"
#include "core/lupathmanager.h"
#include "core/luserversettings.h"
#include "core/lustudentsettings.h"
#include "core/threadmanager.h"
#include "core/luutils.h"
#include "homework/lustudentafterclasscontroller.h"
#include "homework/lustudentafterclassrecordwidget.h"
#include "homework/lustudentafterclasswidget.h"
#include "homework/luperfromanceitemwidget.h"
#include "homework/luperfromancelistwidget.h"
#include "localservice.h"
#include "mine/lucourserecorditembutton.h"
#include "mine/lucourserecordlistwidget.h"
#include "mine/lustudentminecontroller.h"
#include "mine/lustudentminecourseplanwidget.h"
#include "mine/lustudentminemenuwidget.h"
#include "mine/lustudentminerecordwidget.h"
#include "mine/lustudentminewidget.h"
#include "web/lustudentwecodeerrordelegate.h"
#include "web/luwebengineview.h"
#include "model/lustudentdatamanager.h"
#include "platform/rtc/lurtcengine.h"
#include "schedule/lustudentattendclasscontroller.h"
#include "schedule/lustudentattendclasswidget.h"
#include "schedule/lustudentnoticeclasswidget.h"
#include "service/lustudenthttpenterclass.h"
#include "service/lustudenthttpgetuserinformation.h"
#include "signin/lunlineedit.h"
#include "signin/lunloginroundrectwidget.h"
#include "signin/lustudentlogincontroller.h"
#include "signin/lustudentloginwidget.h"
#include "signin/nenterlineedit.h"
#include "signinroutes.h"
#include "studentroutes.h"
#include "support/fulldisk.h"
#include "support/logreader.h"
#include "support/messageboxdriver.h"
#include "widgets/luchartletbutton.h"
#include "widgets/lumessagebox.h"
#include "widgets/lupagewaitwidget.h"

using lutest::LocalService;
using lutest::RecordedRequest;
using lutest::SigninRoutes;

namespace {
// Counts the message boxes that are shown.
class BoxCounter : public QObject {
public:
    // tokenErrorSignsOutOnce() sets this back to zero before it counts, because earlier cases show
    // boxes too.
    int shown = 0;
    QStringList texts;

protected:
    // Installed on the application object, the filter sees the events of all widgets, so a box is
    // counted whoever opens it. Returning false lets the event go on to its receiver; true would
    // swallow it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<LuMessageBox*>(watched)) {
                ++shown;
                texts.append(LuMessageBoxDriver::read(box).text);
            }
        }
        return false;
    }
};

// Builds the picture in memory, so the tests need no image file. The bytes are made once and kept,
// because signInWithReturn() compares the downloaded file with them byte by byte.
QByteArray portraitPng()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(QColor(200, 120, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

// The whole sign-in road in one process: the main window with its pages against the local service.
// The cases share the window and run in order; each starts from the state the previous one left.
class TestSignin : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order of their declaration. Moving or inserting a case
    // changes the state in which the following ones begin.
    void initTestCase();
    void cleanupTestCase();
    void freshProfileShowsEmptyForm();
    void codeRequestNeedsPhone();
    void codeRequestIsSentAndCountsDown();
    void emptyFieldRefused();
    void debugAccessCodeSendsNothing();
    void wrongCodeClearsToken();
    void unreachableService_data();
    void unreachableService();
    void signInWithReturn();
    void navigationSwitchesAreas();
    void navigationGuards();
    void tokenErrorSignsOutOnce();
    void savedCredentialsSignInByThemselves();
    void refreshReplyWithoutCredentialsKeepsSaved();
    void logoutForgetsStudent();
    void refreshFailureKeepsToken_data();
    void refreshFailureKeepsToken();
    void signInReplyWithoutCredentials_data();
    void signInReplyWithoutCredentials();
    void signInOnFullDisk();
    void signOutForgetsTheStudentsPages_data();
    void signOutForgetsTheStudentsPages();

private:
    void setApi(const QString& api);
    void signInThroughForm(const QString& phone, const QString& code);
    void expectNoSignInWithOldCode();
    // Takes the number of reports that existed before an action and gives those that came after
    // it.
    QList<RecordedRequest> reportsSince(int from) const;

    LocalService m_service;
    // Created in initTestCase() and deleted by hand in cleanupTestCase(), after the service has
    // stopped.
    SigninRoutes* m_routes = nullptr;
    LuMainWindow* m_window = nullptr;
    LuStudentCentralWidget* m_central = nullptr;
    LuStudentLoginWidget* m_loginPage = nullptr;
    LuStudentWidget* m_frame = nullptr;
    LuNLoginRoundRectWidget* m_card = nullptr;
    // What the service sends as the head picture, and what the saved file must contain.
    QByteArray m_portrait;
    BoxCounter m_boxes;
};

// Points the program at another server by writing its settings file. The relative name puts that
// file into the working directory. The server model is written and synced before serverGroup() is
// asked, so a group name that depends on it is already the right one.
void TestSignin::setApi(const QString& api)
{
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("App/ServerModel"), 0);
    settings.sync();
    settings.setValue(LuServerSettings::serverGroup() + QStringLiteral("/serverApi"), api);
    settings.sync();
}

// The order matters here: the routes are in place before the service starts, its address is known
// only after the start, and the settings have to name that address before the window and its pages
// are built.
void TestSignin::initTestCase()
{
    lutest::StudentRoutes::install(m_service);
    m_routes = new SigninRoutes(m_service);
    m_portrait = portraitPng();
    const QByteArray png = m_portrait;
    m_service.addRoute(
        QStringLiteral("GET"), QStringLiteral("/uploads/sample/portrait.png"), [png](const RecordedRequest&) {
            lutest::Reply reply;
            reply.rawBody = png;
            reply.contentType = "image/png";
            return reply;
        });
    QVERIFY(m_service.start());
    setApi(m_service.baseUrl());
    qApp->installEventFilter(&m_boxes);

    // Emptied before the window exists, so the first call in the list is one made while the window
    // and its pages are built.
    LuRtcEngine::clearCalls();
    m_window = LuMainWindow::instance();
    m_central = new LuStudentCentralWidget(m_window);
    m_window->setCentralWidget(m_central);
    m_loginPage = qobject_cast<LuStudentLoginWidget*>(m_central->page(0));
    m_frame = qobject_cast<LuStudentWidget*>(m_central->page(1));
    // A page of another type at index 0 or 1 gives a null pointer; stopping here keeps the later
    // cases from using it.
    QVERIFY(m_loginPage && m_frame);
    m_card = m_loginPage->card();
    m_window->showOnWorkArea();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // A widget has the keyboard focus only while its window is active, and many cases check
    // hasFocus().
    QApplication::setActiveWindow(m_window);
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(m_window));

    // Building the frame started the engine with the configured (valid) App ID.
    QVERIFY(!LuRtcEngine::calls().isEmpty());
    QVERIFY(LuRtcEngine::calls().constFirst().startsWith(QStringLiteral("initialize(")));
    QVERIFY(LuRtcEngine::calls().constFirst().endsWith(QStringLiteral("-> 0")));
    QVERIFY(m_frame->startRtcEngine());
}

// The window goes first, while the service can still answer it, then the worker threads, then the
// service. The routes object is deleted last, when no request can reach it.
void TestSignin::cleanupTestCase()
{
    qApp->removeEventFilter(&m_boxes);
    LuMainWindow::deleteInstance();
    ThreadManager::releaseThreads();
    m_service.stop();
    delete m_routes;
}

// Signs in as a person would: the number, Return to move on to the code field, the code, and
// Return to send. Both fields are cleared first because earlier cases leave text in them. A failed
// check in a helper leaves only the helper, so the calling case goes on and fails at its own
// checks.
void TestSignin::signInThroughForm(const QString& phone, const QString& code)
{
    NEnterLineEdit* phoneField = m_card->phoneLineEdit()->lineEdit();
    NEnterLineEdit* codeField = m_card->codeLineEdit()->lineEdit();
    phoneField->clear();
    codeField->clear();
    QTest::keyClicks(phoneField, phone);
    QTest::keyClick(phoneField, Qt::Key_Return);
    // The code is typed only when its field has the focus.
    QTRY_VERIFY(codeField->hasFocus());
    QTest::keyClicks(codeField, code);
    QTest::keyClick(codeField, Qt::Key_Return);
}

// When nothing was added, mid() starts at the end of the list and gives an empty list, so callers
// can retry on the size.
QList<RecordedRequest> TestSignin::reportsSince(int from) const
{
    return m_service.requestsTo(QStringLiteral("/qm-client/opt-detail")).mid(from);
}

void TestSignin::expectNoSignInWithOldCode()
{
    // The code field is empty again: one press of the sign-in button sends nothing.
    QVERIFY(m_card->codeLineEdit()->lineEdit()->text().isEmpty());
    // The requests are compared as a count before and after the click, because earlier sign-ins
    // may still be in the list.
    const int signIns = m_service.requestsTo(QStringLiteral("/qm-common/oauth/sms/stu")).size();
    m_card->loginButton()->click();
    QVERIFY(m_card->isErrorVisible());
    QCOMPARE(m_card->errorText(), QStringLiteral("手机号或验证码不能为空"));
    QCoreApplication::processEvents();
    QCOMPARE(m_service.requestsTo(QStringLiteral("/qm-common/oauth/sms/stu")).size(), signIns);
    QCOMPARE(m_central->currentPage(), 0);
}

// With no saved account the page must wait for input; an automatic sign-in attempt would show up
// as a request.
void TestSignin::freshProfileShowsEmptyForm()
{
    QCOMPARE(m_central->currentPage(), 0);
    QTRY_VERIFY(m_card->phoneLineEdit()->lineEdit()->hasFocus());
    QVERIFY(m_card->phoneLineEdit()->lineEdit()->text().isEmpty());
    QVERIFY(!m_card->isErrorVisible());
    QVERIFY(m_service.requests().isEmpty());
}

// The refusal happens in the form itself. The button stays enabled, because a count-down that
// started without a request would lock the student out for nothing.
void TestSignin::codeRequestNeedsPhone()
{
    QTest::mouseClick(m_card->codeLineEdit()->codeButton(), Qt::LeftButton);
    QVERIFY(m_card->isErrorVisible());
    QCOMPARE(m_card->errorText(), QStringLiteral("请输入手机号"));
    QVERIFY(m_card->codeLineEdit()->codeButton()->isEnabled());
    // Gives events that are already queued their turn, so a request sent by mistake has a chance
    // to be seen.
    QCoreApplication::processEvents();
    QVERIFY(m_service.requestsTo(QStringLiteral("/qm-common/sms-code")).isEmpty());
}

void TestSignin::codeRequestIsSentAndCountsDown()
{
    QPushButton* button = m_card->codeLineEdit()->codeButton();
    QTest::keyClicks(m_card->phoneLineEdit()->lineEdit(), QStringLiteral("13800138000"));
    QTest::mouseClick(button, Qt::LeftButton);
    // Checked right after the click: the button is locked at once and not only when the service
    // answers, so a second click cannot send a second code.
    QVERIFY(!button->isEnabled());
    QTRY_COMPARE(m_service.requestsTo(QStringLiteral("/qm-common/sms-code")).size(), 1);
    const RecordedRequest sent = m_service.requestsTo(QStringLiteral("/qm-common/sms-code")).constFirst();
    QCOMPARE(sent.method, QStringLiteral("POST"));
    QVERIFY(sent.body.contains("13800138000"));
    QCOMPARE(LuStudentDataManager::instance()->verifyCodeInfo().phone, QStringLiteral("13800138000"));
    QCOMPARE(LuStudentDataManager::instance()->verifyCodeInfo().type, 1);
    // A successful code request hides the error text; the count-down goes on.
    QTRY_VERIFY(!m_card->isErrorVisible());
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("59s重新获取"), 1000);
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("58s重新获取"), 2500);
    // Calls the timer's slot 59 times in a row (i from 0 to 58), so the count-down runs out
    // without a minute of waiting.
    for (int i = 0; i <= 58; ++i)
        m_card->codeLineEdit()->slot_codeTimer();
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("获取验证码"));

    // A refused code request shows the service's text for its code and leaves the count-down running.
    lutest::Script refused;
    refused.errorCode = 409;
    refused.success = false;
    m_service.script(QStringLiteral("/qm-common/sms-code"), refused);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(m_card->isErrorVisible());
    // The text is set when the answer is handled, so it is retried. Taking the expected text from
    // LuUtils ties the check to the program's own table for code 409.
    QTRY_COMPARE(m_card->errorText(), LuUtils::verifyCodeErrorText(409));
}

// The phone number of the previous case is still in its field, so the empty code alone causes the
// refusal. The scripted 409 is removed here too, since it would otherwise stay for later code
// requests.
void TestSignin::emptyFieldRefused()
{
    m_service.clearScripts();
    m_service.clearRequests();
    m_card->codeLineEdit()->lineEdit()->clear();
    QTest::mouseClick(m_card->loginButton(), Qt::LeftButton);
    QCOMPARE(m_card->errorText(), QStringLiteral("手机号或验证码不能为空"));
    QVERIFY(m_card->isErrorVisible());
    QCoreApplication::processEvents();
    QVERIFY(m_service.requests().isEmpty());
}

// Typing the debug code into both fields switches the debug mode on instead of signing in. Nothing
// may be sent, and the code must not be saved as a user name.
void TestSignin::debugAccessCodeSendsNothing()
{
    const QString debugCode = LuServerSettings::debugAccessCode();
    QCOMPARE(debugCode.size(), 6);
    LuMessageBoxView seen;
    // The driver is armed before the keys are pressed, because the box opens during the sign-in
    // and needs someone to press its button. The callback copies the texts while the box still
    // exists, and they are compared after it is gone.
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("wideButton"), [&seen](LuMessageBox* box) { seen = LuMessageBoxDriver::read(box); });
    signInThroughForm(debugCode, debugCode);
    QCOMPARE(seen.text, QStringLiteral("进入调试模式!"));
    QCOMPARE(seen.wideCaption, QStringLiteral("确定"));
    QVERIFY(m_card->phoneLineEdit()->lineEdit()->text().isEmpty());
    QVERIFY(m_card->codeLineEdit()->lineEdit()->text().isEmpty());
    QVERIFY(m_card->phoneLineEdit()->lineEdit()->hasFocus());
    QVERIFY(LuStudentDataManager::instance()->debugMode());
    QCoreApplication::processEvents();
    QVERIFY(m_service.requests().isEmpty());
    QVERIFY(LuStudentSettings::userName().isEmpty());
}

// A token is saved beforehand, so that the empty token at the end shows that the refused sign-in
// removed it.
void TestSignin::wrongCodeClearsToken()
{
    LuStudentSettings::setAccessToken(QStringLiteral("left-over-token"));
    // Counted before the sign-in, so that only the report of this attempt is examined.
    const int reports = m_service.requestsTo(QStringLiteral("/qm-client/opt-detail")).size();
    QSignalSpy finished(LuStudentLoginController::instance(), &LuStudentLoginController::sigLoginFinished);
    signInThroughForm(QStringLiteral("13800138000"), QStringLiteral("111111"));
    // The number is saved when the button is pressed, before any answer.
    QCOMPARE(LuStudentSettings::userName(), QStringLiteral("13800138000"));
    QVERIFY(finished.wait());
    QCOMPARE(finished.constFirst().at(0).toBool(), false);
    QCOMPARE(finished.constFirst().at(1).toInt(), SigninRoutes::s_wrongCodeError);
    QCOMPARE(m_card->errorText(), QStringLiteral("请输入正确的验证码"));
    QVERIFY(m_card->isErrorVisible());
    QCOMPARE(m_central->currentPage(), 0);
    QVERIFY(LuStudentSettings::accessToken().isEmpty());
    QVERIFY(!LuPageWaitWidget::instance()->isVisible());
    // The report is a request of its own and may arrive after the sign-in has finished, so its
    // arrival is retried before its contents are read.
    QTRY_COMPARE(reportsSince(reports).size(), 1);
    const QJsonObject report = QJsonDocument::fromJson(reportsSince(reports).constFirst().body).object();
    QCOMPARE(report.value(QStringLiteral("optType")).toInt(), 1);
    QCOMPARE(report.value(QStringLiteral("errorCode")).toInt(), 3);
    QCOMPARE(report.value(QStringLiteral("errorMessage")).toString(), QStringLiteral("登录失败 code:201"));
}

void TestSignin::unreachableService_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("connection refused") << false;
    // A listener that takes the connection and never answers.
    QTest::newRow("never answered") << true;
}

// Both rows must end alike for the student, with a negative code and the network text, whether the
// connection is refused or stays silent.
void TestSignin::unreachableService()
{
    QFETCH(bool, silent);
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    // The port is taken from a listener that is really open. Closing that listener leaves a port
    // where nothing listens and the connection is refused; leaving it open gives a connection
    // without an answer.
    const quint16 port = listener.serverPort();
    if (!silent)
        listener.close();
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    // The silent row ends only when the request gives up, so the limit is lowered to 1000 ms, well
    // inside the ten seconds allowed below.
    settings.setValue(QStringLiteral("Classroom/requestTimeoutMs"), 1000);
    settings.sync();
    // The guard runs on every way out, including the early return of a failed check. Without it
    // the following cases would talk to the dead port with the short limit.
    auto restore = qScopeGuard([this] {
        QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
        settings.remove(QStringLiteral("Classroom/requestTimeoutMs"));
        settings.sync();
        setApi(m_service.baseUrl());
    });
    setApi(QStringLiteral("http://127.0.0.1:%1").arg(port));
    QSignalSpy finished(LuStudentLoginController::instance(), &LuStudentLoginController::sigLoginFinished);
    signInThroughForm(QStringLiteral("13800138000"), QLatin1String(SigninRoutes::s_sampleCode));
    QVERIFY(finished.wait(10000));
    QVERIFY(finished.constFirst().at(1).toInt() < 0);
    QCOMPARE(m_card->errorText(), QStringLiteral("请检查网络设置"));
    QCOMPARE(m_central->currentPage(), 0);
    QVERIFY(!LuPageWaitWidget::instance()->isVisible());
}

// The full successful sign-in: the request, the saved token and user id, the frame with its first
// area, the head picture and the success report. The cases after it use the signed-in frame that
// it leaves.
void TestSignin::signInWithReturn()
{
    m_service.clearRequests();
    // A picture from an earlier run is removed, so the file found later must have been written by
    // this sign-in.
    QFile::remove(LuPathManager::instance()->headImagePath());
    QSignalSpy finished(LuStudentLoginController::instance(), &LuStudentLoginController::sigLoginFinished);
    signInThroughForm(QStringLiteral("13800138000"), QLatin1String(SigninRoutes::s_sampleCode));
    // The overlay is on while the request runs.
    QVERIFY(LuPageWaitWidget::instance()->isVisible());
    QVERIFY(finished.wait());
    QCOMPARE(finished.constFirst().at(0).toBool(), true);
    QCOMPARE(finished.constFirst().at(1).toInt(), 0);
    // The schedule that the sign-in loads has its own overlay.
    QTRY_VERIFY(!LuPageWaitWidget::instance()->isVisible());
    QCOMPARE(m_central->currentPage(), 1);
    QVERIFY(!m_card->isErrorVisible());

    const QList<RecordedRequest> signIns = m_service.requestsTo(QStringLiteral("/qm-common/oauth/sms/stu"));
    QCOMPARE(signIns.size(), 1);
    QCOMPARE(signIns.constFirst().method, QStringLiteral("POST"));
    // A sign-in has no token yet, and the request must not carry one left from before.
    QVERIFY(!signIns.constFirst().hasHeader(QStringLiteral("access-token")));
    const QJsonObject body = QJsonDocument::fromJson(signIns.constFirst().body).object();
    QCOMPARE(body.value(QStringLiteral("phone")).toString(), QStringLiteral("13800138000"));
    QCOMPARE(body.value(QStringLiteral("smsCode")).toString(), QLatin1String(SigninRoutes::s_sampleCode));

    QCOMPARE(LuStudentSettings::accessToken(), LocalService::sampleToken());
    QCOMPARE(LuStudentSettings::userId(), lutest::StudentRoutes::s_sampleStudentId);

    LuStudentLeftWidget* bar = m_frame->leftWidget();
    QTRY_COMPARE(bar->nameLabel()->text(), QStringLiteral("Tom"));
    QCOMPARE(m_frame->areaStack()->currentWidget()->objectName(), QStringLiteral("LuStudentAttendClassWidget"));
    QVERIFY(bar->findButton(LuUserActionAttendClass)->isSelected());
    // Selecting one button must release the others, so each of the other three is checked as well.
    for (LuUserActionButtonEnum other : { LuUserActionAfterClass, LuUserActionNoticeClass, LuUserActionMine })
        QVERIFY(!bar->findButton(other)->isSelected());

    // The head picture comes from the service and is kept as the user's head picture file.
    const QString headPath = LuPathManager::instance()->headImagePath();
    // The picture is fetched after the sign-in has finished, so its file is given up to ten
    // seconds to appear.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(headPath), 10000);
    QFile head(headPath);
    QVERIFY(head.open(QIODevice::ReadOnly));
    QCOMPARE(head.readAll(), m_portrait);

    // The report of the refused sign-in before may arrive late here; the success has its own.
    const auto successReports = [this] {
        // Counts the reports with type 1 and error code 0 and passes over the rest. It is a
        // function so that the retry below reads the service's list anew each time.
        int count = 0;
        for (const RecordedRequest& request : m_service.requestsTo(QStringLiteral("/qm-client/opt-detail"))) {
            const QJsonObject report = QJsonDocument::fromJson(request.body).object();
            if (report.value(QStringLiteral("optType")).toInt() == 1
                && report.value(QStringLiteral("errorCode")).toInt() == 0)
                ++count;
        }
        return count;
    };
    QTRY_COMPARE(successReports(), 1);
}

// Goes through the four areas by mouse and then by signal. After each step the shown page, the
// bar's current action and the relayed signal must agree.
void TestSignin::navigationSwitchesAreas()
{
    LuStudentLeftWidget* bar = m_frame->leftWidget();
    QStackedWidget* stack = m_frame->areaStack();
    QSignalSpy relayed(GlobalSignal::instance(), &GlobalSignal::userActionButtonClicked);
    struct Step {
        LuUserActionButtonEnum action;
        const char* page;
    };
    // The schedule comes last: it is shown at the start, so visiting it first would not prove a
    // change.
    const Step steps[] = { { LuUserActionNoticeClass, "LuStudentNoticeClassWidget" },
        { LuUserActionMine, "LuStudentMineWidget" }, { LuUserActionAfterClass, "LuStudentAfterClassWidget" },
        { LuUserActionAttendClass, "LuStudentAttendClassWidget" } };
    for (const Step& step : steps) {
        QTest::mouseClick(bar->findButton(step.action), Qt::LeftButton);
        QCOMPARE(stack->currentWidget()->objectName(), QLatin1String(step.page));
        QCOMPARE(bar->currentAction(), step.action);
        QCOMPARE(relayed.last().at(0).value<LuUserActionButtonEnum>(), step.action);
    }
    // The hub's request behaves as a click; a target without a button does nothing.
    emit GlobalSignal::instance()->userActionButtonClick(LuUserActionMine);
    QCOMPARE(stack->currentWidget(), static_cast<QWidget*>(m_frame->minePage()));
    // An action without a button must change neither the page nor the relay count, so the count is
    // taken just before it is requested.
    const int relays = relayed.count();
    emit GlobalSignal::instance()->userActionButtonClick(LuUserActionButtonEnum(7));
    QCOMPARE(relayed.count(), relays);
    QCOMPARE(stack->currentWidget(), static_cast<QWidget*>(m_frame->minePage()));
    // The fourth button rounds off the bar.
    QVERIFY(bar->findButton(LuUserActionMine)->styleSheet().contains(QStringLiteral("border-bottom-left-radius:20px")));
    QVERIFY(bar->findButton(LuUserActionAttendClass)
                ->styleSheet()
                .contains(QStringLiteral("border-bottom-left-radius:0px")));
    // Returns to the schedule, which the next case takes as its starting page.
    m_frame->setCurrentArea(LuUserActionAttendClass);
    emit GlobalSignal::instance()->userActionButtonClick(LuUserActionAttendClass);
}

// Two flags in the data manager can stop a change of area: a device test refuses it outright,
// while a homework lets the student choose. When the change is stopped, the page must stay, and
// after the device test also the bar's action.
void TestSignin::navigationGuards()
{
    LuStudentLeftWidget* bar = m_frame->leftWidget();
    QStackedWidget* stack = m_frame->areaStack();
    LuStudentDataManager* store = LuStudentDataManager::instance();
    // Remembered as a pointer, so the checks below mean the very same page and not just one of the
    // same type.
    QWidget* attend = stack->currentWidget();

    // A running device test keeps the area.
    store->setDeviceTesting(true);
    LuMessageBoxView seen;
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("wideButton"), [&seen](LuMessageBox* box) { seen = LuMessageBoxDriver::read(box); });
    emit GlobalSignal::instance()->userActionButtonClick(LuUserActionAfterClass);
    QCOMPARE(seen.text, QStringLiteral("设备检测未完成"));
    QCOMPARE(seen.wideCaption, QStringLiteral("继续检测"));
    QCOMPARE(stack->currentWidget(), attend);
    QCOMPARE(bar->currentAction(), LuUserActionAttendClass);
    QVERIFY(!bar->findButton(LuUserActionAfterClass)->isSelected());
    // Cleared before the homework part, so that the next box can only come from the homework flag.
    store->setDeviceTesting(false);

    // A running homework asks; "继续" stays, "离开" leaves and clears the flag.
    store->setHomeworkRunning(true);
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("cancelButton"), [&seen](LuMessageBox* box) { seen = LuMessageBoxDriver::read(box); });
    QTest::mouseClick(bar->findButton(LuUserActionAfterClass), Qt::LeftButton);
    QCOMPARE(seen.text, QStringLiteral("作业还未完成呢,确定离开吗?"));
    QCOMPARE(seen.confirmCaption, QStringLiteral("离开"));
    QCOMPARE(seen.cancelCaption, QStringLiteral("继续"));
    QCOMPARE(stack->currentWidget(), attend);
    QVERIFY(store->isHomeworkRunning());

    // The same click again, now answered with the other button: the area changes, and the flag
    // must be gone, or the next change would ask again.
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("confirmButton"));
    QTest::mouseClick(bar->findButton(LuUserActionAfterClass), Qt::LeftButton);
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("LuStudentAfterClassWidget"));
    QVERIFY(!store->isHomeworkRunning());
    // Back to the schedule for the following cases; with both flags cleared no box opens.
    emit GlobalSignal::instance()->userActionButtonClick(LuUserActionAttendClass);
}

// Several requests fail together because the account was taken over, yet the student must see one
// notice and be signed out once. The case then checks that token, code, records and the homework
// flag are gone, while the phone number stays for the next sign-in.
void TestSignin::tokenErrorSignsOutOnce()
{
    QCOMPARE(m_central->currentPage(), 1);
    // The schedule loads of the earlier clicks end first: the three requests below are the only ones.
    QTRY_VERIFY(!LuPageWaitWidget::instance()->isVisible());
    QVERIFY(!LuStudentSettings::accessToken().isEmpty());
    // Taken beforehand to show at the end that returning to the sign-in page did not start a
    // refresh.
    const int refreshes = m_service.requestsTo(QStringLiteral("/qm-common/oauth/refresh")).size();
    m_boxes.shown = 0;
    m_boxes.texts.clear();
    // The code of the sign-in is still in its field when the account is taken over elsewhere.
    m_card->codeLineEdit()->lineEdit()->setText(QString::fromLatin1(SigninRoutes::s_sampleCode));
    m_routes->setAnswerAllWithTokenError(true);
    // The student was handing in a homework.
    LuStudentDataManager::instance()->setHomeworkRunning(true);

    // Three student requests answered 102 together, one of them carrying the course-empty delegate.
    QList<QSignalSpy*> spies;
    // Three requests are the least that shows answers arriving before, during and after the
    // notice.
    QList<LuHttpRequest*> requests { new LuStudentHttpGetUserInformation, new LuStudentHttpGetUserInformation,
        new LuStudentHttpEnterClass };
    // Each request is moved to the network thread and watched before any is started; a spy made
    // after the start could miss a quick answer.
    for (LuHttpRequest* request : requests) {
        request->moveToThread(ThreadManager::httpThread());
        spies.append(new QSignalSpy(request, &LuHttpRequest::requestFinishedSignal));
    }
    LuMessageBoxView seen;
    // The loop below waits for this number plus three: with 4 answers so far it goes on at 7.
    const int answeredBefore = m_routes->tokenErrorAnswers();
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("wideButton"), [&seen, answeredBefore, this](LuMessageBox* box) {
        seen = LuMessageBoxDriver::read(box);
        // The notice shows at the first answer; the other two requests may still be on their way
        // on a loaded machine, and they too are answered with the token error.
        QDeadlineTimer deadline(10000);
        // Waiting inside the callback keeps the notice open while the other answers come in, which
        // is when a second box could wrongly appear. The deadline ends the loop if an answer stays
        // away.
        while (m_routes->tokenErrorAnswers() < answeredBefore + 3 && !deadline.hasExpired())
            QTest::qWait(10);
        // Switched off only now; earlier, a late request would get a normal answer and the case
        // would test fewer than three failures.
        m_routes->setAnswerAllWithTokenError(false);
    });
    for (LuHttpRequest* request : requests)
        request->startRequest();

    QTRY_COMPARE(seen.text, QStringLiteral("账号在其他设备登录，如非本人操作，请重新登录并注意不要转发验证码!"));
    QCOMPARE(seen.wideCaption, QStringLiteral("确定"));
    // Each request has to finish exactly once, also those whose error no longer opens a box.
    for (QSignalSpy* spy : spies)
        QTRY_COMPARE(spy->count(), 1);
    qDeleteAll(spies);
    QTRY_COMPARE(m_central->currentPage(), 0);
    // Let every delegate see its answer.
    QTRY_VERIFY(!LuMessageBoxDriver::openBox());
    // Delivers what is still queued before the boxes are counted, since a second notice could be
    // waiting there.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(m_boxes.shown, 1);

    QVERIFY(LuStudentSettings::accessToken().isEmpty());
    QCOMPARE(m_card->phoneLineEdit()->lineEdit()->text(), QStringLiteral("13800138000"));
    QVERIFY(m_card->codeLineEdit()->lineEdit()->hasFocus());
    expectNoSignInWithOldCode();
    // With the token gone, showing the sign-in page must not try to sign in by itself.
    QCOMPARE(m_service.requestsTo(QStringLiteral("/qm-common/oauth/refresh")).size(), refreshes);
    // The student's records are forgotten with the token.
    QCOMPARE(LuStudentDataManager::instance()->userData().id, -1);
    QTRY_VERIFY(m_frame->leftWidget()->nameLabel()->text().isEmpty());
    QVERIFY(!LuStudentDataManager::instance()->isInLiveRoom());
    // That homework is over: the next student's areas neither ask nor ignore their results for it.
    QVERIFY(!LuStudentDataManager::instance()->isHomeworkRunning());
}

// A saved number, user id and token are enough to sign in: the page sends a refresh with that
// token and no code is needed.
void TestSignin::savedCredentialsSignInByThemselves()
{
    LuStudentSettings::setUserName(QStringLiteral("13800138000"));
    LuStudentSettings::setUserId(lutest::StudentRoutes::s_sampleStudentId);
    LuStudentSettings::setAccessToken(QStringLiteral("saved-token-1"));
    m_service.clearRequests();
    QSignalSpy finished(LuStudentLoginController::instance(), &LuStudentLoginController::sigLoginFinished);
    // Each showing of the sign-in page repeats the automatic sign-in.
    m_window->setCurrentPage(1);
    // Going to the other page first makes this a new showing; the page was already the current
    // one, and setting it again would not show it anew.
    m_window->setCurrentPage(0);
    QVERIFY(LuPageWaitWidget::instance()->isVisible());
    QVERIFY(finished.wait());
    QCOMPARE(finished.constFirst().at(0).toBool(), true);
    QCOMPARE(m_central->currentPage(), 1);
    const QList<RecordedRequest> refreshes = m_service.requestsTo(QStringLiteral("/qm-common/oauth/refresh"));
    QCOMPARE(refreshes.size(), 1);
    QCOMPARE(refreshes.constFirst().method, QStringLiteral("GET"));
    // The refresh is a GET without a body, so the query and the token header are all that it tells
    // the service.
    QCOMPARE(refreshes.constFirst().query, QStringLiteral("channel=PC"));
    QCOMPARE(refreshes.constFirst().header(QStringLiteral("access-token")), QStringLiteral("saved-token-1"));
    QVERIFY(m_service.requestsTo(QStringLiteral("/qm-common/oauth/sms/stu")).isEmpty());
    QTRY_COMPARE(m_frame->leftWidget()->nameLabel()->text(), QStringLiteral("Tom"));
}

// A refresh may succeed without sending a token or an id. The saved values must then stay, in the
// settings and in the loaded user data, instead of being overwritten with empty ones.
void TestSignin::refreshReplyWithoutCredentialsKeepsSaved()
{
    // Ends the session of the previous case; as that also clears the token, a new one is saved
    // after it.
    LuStudentLoginController::instance()->logout();
    QCOMPARE(m_central->currentPage(), 0);
    LuStudentSettings::setAccessToken(QStringLiteral("saved-token-2"));
    QJsonObject user = m_service.sampleStudent();
    user.remove(QStringLiteral("accessToken"));
    user.remove(QStringLiteral("id"));
    // The reply is the sample student without the two keys, so everything else about it stays
    // ordinary.
    m_service.addRoute(
        QStringLiteral("GET"), QStringLiteral("/qm-common/oauth/refresh"), [user](const RecordedRequest&) {
            lutest::Reply reply;
            reply.data = user;
            return reply;
        });
    QSignalSpy finished(LuStudentLoginController::instance(), &LuStudentLoginController::sigLoginFinished);
    m_window->setCurrentPage(1);
    m_window->setCurrentPage(0);
    QVERIFY(finished.wait());
    QCOMPARE(finished.constFirst().at(0).toBool(), true);
    QCOMPARE(LuStudentSettings::accessToken(), QStringLiteral("saved-token-2"));
    QCOMPARE(LuStudentSettings::userId(), lutest::StudentRoutes::s_sampleStudentId);
    QCOMPARE(LuStudentDataManager::instance()->userData().accessToken, QStringLiteral("saved-token-2"));
}

// Signing out by the controller, without a box. The code is put into its field first to show that
// it is removed, while the phone number is kept.
void TestSignin::logoutForgetsStudent()
{
    QCOMPARE(m_central->currentPage(), 1);
    // The schedule that the sign-in before loads has its own overlay; it ends first.
    QTRY_VERIFY(!LuPageWaitWidget::instance()->isVisible());
    m_service.clearRequests();
    m_card->codeLineEdit()->lineEdit()->setText(QString::fromLatin1(SigninRoutes::s_sampleCode));
    LuStudentLoginController::instance()->logout();
    QCOMPARE(m_central->currentPage(), 0);
    QVERIFY(LuStudentSettings::accessToken().isEmpty());
    QCOMPARE(m_card->phoneLineEdit()->lineEdit()->text(), QStringLiteral("13800138000"));
    expectNoSignInWithOldCode();
    QVERIFY(LuStudentDataManager::instance()->userData().enName.isEmpty());
    QCoreApplication::processEvents();
    // The sign-in page is shown again by the sign-out, and an automatic refresh at that moment
    // would sign the student straight back in.
    QVERIFY(m_service.requestsTo(QStringLiteral("/qm-common/oauth/refresh")).isEmpty());
    QVERIFY(!LuPageWaitWidget::instance()->isVisible());
}

// The first three rows give no usable answer from the service, so they share code -1 and the
// network text, and the token survives. Only 102 is a verdict on the token itself.
void TestSignin::refreshFailureKeepsToken_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("tokenKept");
    QTest::newRow("no answer") << "refused" << -1 << "请检查网络设置" << true;
    QTest::newRow("server failure 503") << "503" << -1 << "请检查网络设置" << true;
    QTest::newRow("reply that does not read") << "malformed" << -1 << "请检查网络设置" << true;
    QTest::newRow("token no longer valid") << "102" << 102 << "请输入正确的验证码" << false;
}

void TestSignin::refreshFailureKeepsToken()
{
    QFETCH(QString, failure);
    QFETCH(int, code);
    QFETCH(QString, shown);
    QFETCH(bool, tokenKept);
    // The page is brought up before the account is saved, so the automatic sign-in under test is
    // the one started further down.
    m_window->setCurrentPage(0);
    m_service.clearScripts();
    LuStudentSettings::setUserName(QStringLiteral("13800138000"));
    LuStudentSettings::setUserId(lutest::StudentRoutes::s_sampleStudentId);
    LuStudentSettings::setAccessToken(QStringLiteral("saved-token-3"));
    const QString path = QStringLiteral("/qm-common/oauth/refresh");
    lutest::Script script;
    if (failure == QLatin1String("refused")) {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // The port of a listener that is closed again right away, so the connection is refused.
        // The script stays at its defaults in this row.
        const quint16 port = closed.serverPort();
        closed.close();
        setApi(QStringLiteral("http://127.0.0.1:%1").arg(port));
    } else if (failure == QLatin1String("503")) {
        script.httpStatus = 503;
    } else if (failure == QLatin1String("malformed")) {
        script.malformed = true;
    } else {
        script.errorCode = 102;
        script.success = false;
    }
    m_service.script(path, script);

    // The next start: the sign-in page refreshes the saved token by itself.
    QSignalSpy finished(LuStudentLoginController::instance(), &LuStudentLoginController::sigLoginFinished);
    m_window->setCurrentPage(1);
    m_window->setCurrentPage(0);
    QVERIFY(finished.wait());
    // Address and scripts are put back before the first check on the result, because a failed
    // check returns at once and would leave them for the next row.
    setApi(m_service.baseUrl());
    m_service.clearScripts();
    QCOMPARE(finished.constFirst().at(0).toBool(), false);
    QCOMPARE(finished.constFirst().at(1).toInt(), code);
    QCOMPARE(m_central->currentPage(), 0);
    QCOMPARE(m_card->errorText(), shown);
    QVERIFY(!LuPageWaitWidget::instance()->isVisible());
    // Only the service's word that the token is invalid ends it; otherwise the next start tries again.
    QCOMPARE(LuStudentSettings::accessToken(), tokenKept ? QStringLiteral("saved-token-3") : QString());
    // The user id stays in all four rows, even where the token is removed.
    QCOMPARE(LuStudentSettings::userId(), lutest::StudentRoutes::s_sampleStudentId);
}

// One row leaves the token out, the other sends the id with the wrong JSON type. Either one
// missing makes the reply unusable for a sign-in.
void TestSignin::signInReplyWithoutCredentials_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("no accessToken") << "token";
    QTest::newRow("id as a string") << "id";
}

// The service reports success, but its reply lacks what a session needs. Unlike a refresh, a first
// sign-in has no saved values to fall back on, so it has to fail and save nothing.
void TestSignin::signInReplyWithoutCredentials()
{
    QFETCH(QString, change);
    m_window->setCurrentPage(0);
    LuStudentSettings::setAccessToken(QString());
    // -1 is the value for no user, and finding it again at the end shows that no id was written.
    LuStudentSettings::setUserId(-1);
    const QString path = QStringLiteral("/qm-common/oauth/sms/stu");
    // Kept so that the normal sign-in can be put back; the later cases need it.
    const LocalService::Handler original = m_service.routeFor(QStringLiteral("POST"), path);
    QJsonObject user = m_service.sampleStudent();
    if (change == QLatin1String("token"))
        user.remove(QStringLiteral("accessToken"));
    else
        user.insert(QStringLiteral("id"), QString::number(lutest::StudentRoutes::s_sampleStudentId));
    m_service.addRoute(QStringLiteral("POST"), path, [user](const RecordedRequest&) {
        lutest::Reply reply;
        reply.data = user;
        return reply;
    });
    m_service.clearRequests();

    QSignalSpy finished(LuStudentLoginController::instance(), &LuStudentLoginController::sigLoginFinished);
    signInThroughForm(QStringLiteral("13800138000"), QLatin1String(SigninRoutes::s_sampleCode));
    QVERIFY(finished.wait());
    // Put back before the checks, which may return early.
    m_service.addRoute(QStringLiteral("POST"), path, original);
    QCOMPARE(finished.constFirst().at(0).toBool(), false);
    // The code is 0 although the sign-in failed, because the service itself reported no error; a
    // caller has to look at the first argument and not at the code alone.
    QCOMPARE(finished.constFirst().at(1).toInt(), 0);
    QCOMPARE(m_card->errorText(), QStringLiteral("登录失败"));
    QCOMPARE(m_central->currentPage(), 0);
    QVERIFY(LuStudentSettings::accessToken().isEmpty());
    QCOMPARE(LuStudentSettings::userId(), -1);
    QTRY_VERIFY(readLogFiles(QStringLiteral("_error.txt"))
                    .contains(QStringLiteral("LuStudentHttpLogin 登录返回缺少accessToken或有效id")));
    // Nothing was asked for a student 0.
    QCoreApplication::processEvents();
    // A schedule request here would mean that the program went on with a student it does not know.
    QVERIFY(m_service.requestsTo(QStringLiteral("/qm-client/class-sch/listByStuId")).isEmpty());
}

// The service accepts the sign-in while the settings cannot be written. The result must be a
// failure with its own code and text, with no token left and the overlay gone, and a second try
// with room on the disk must succeed.
void TestSignin::signInOnFullDisk()
{
    m_window->setCurrentPage(0);
    LuStudentSettings::setAccessToken(QString());
    QSignalSpy finished(LuStudentLoginController::instance(), &LuStudentLoginController::sigLoginFinished);
    {
        // The full disk lasts for this block only. The wait belongs inside it, because the token
        // is saved when the answer arrives, not when the form is sent.
        LuFullDisk disk;
        signInThroughForm(QStringLiteral("13800138000"), QLatin1String(SigninRoutes::s_sampleCode));
        QVERIFY(finished.wait());
    }
    // Let in by the service, but not remembered: the student is told the disk is at fault.
    QCOMPARE(finished.constFirst().at(0).toBool(), false);
    QCOMPARE(finished.constFirst().at(1).toInt(), LuLocalStorage::s_writeFailedCode);
    QCOMPARE(m_card->errorText(), QStringLiteral("本地存储空间不足或不可写"));
    QVERIFY(m_card->isErrorVisible());
    QCOMPARE(m_central->currentPage(), 0);
    QVERIFY(!LuPageWaitWidget::instance()->isVisible());
    QVERIFY(LuStudentSettings::accessToken().isEmpty());

    // With room again, the same sign-in goes through.
    signInThroughForm(QStringLiteral("13800138000"), QLatin1String(SigninRoutes::s_sampleCode));
    // The same spy has seen both attempts, so the second result is entry 1. QTRY_COMPARE also
    // copes with a signal that has already come.
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(finished.at(1).at(0).toBool(), true);
    QCOMPARE(LuStudentSettings::accessToken(), LocalService::sampleToken());
    QTRY_VERIFY(!LuPageWaitWidget::instance()->isVisible());
}

// The three ways differ in who ends the session: the student by the button, the service by its
// answer, or a web page by its prompt. All have to end in the same clean pages.
void TestSignin::signOutForgetsTheStudentsPages_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("退出") << "logout";
    QTest::newRow("the service: signed in elsewhere") << "service";
    QTest::newRow("the lesson-hours page: signed in elsewhere") << "page";
}

// Whichever way a student is signed out, nothing of that student stays on the pages for the next
// one: the frame is back on the schedule, the personal centre on its menu with empty records and
// empty web pages, the after-class area on an empty record page.
void TestSignin::signOutForgetsTheStudentsPages()
{
    QFETCH(QString, road);
    // Each row ends signed out, so the next one signs in again. The first row finds the student
    // still signed in from the case before.
    if (m_central->currentPage() != 1) {
        QSignalSpy finished(LuStudentLoginController::instance(), &LuStudentLoginController::sigLoginFinished);
        signInThroughForm(QStringLiteral("13800138000"), QLatin1String(SigninRoutes::s_sampleCode));
        QVERIFY(finished.wait());
        QVERIFY(finished.constFirst().at(0).toBool());
    }
    QTRY_VERIFY(!LuPageWaitWidget::instance()->isVisible());
    LuStudentDataManager* store = LuStudentDataManager::instance();
    LuStudentMineWidget* mine = m_frame->minePage();
    LuStudentAfterClassWidget* afterClass = m_frame->findChild<LuStudentAfterClassWidget*>();
    QVERIFY(afterClass);

    // The student's class records, the latest lesson's performance and the lesson-hours page.
    LuCourseRecordInfo record;
    // The records are put into the data manager and the controller's finished signal is emitted by
    // hand, so the list is filled without a request. The same record twice must give two buttons.
    record.classSchId = 77;
    record.courseDetailCnName = QStringLiteral("动物");
    store->setMineCourseRecordInfoList({ record, record });
    emit LuStudentMineController::instance()->sigGetCourseRecordListFinished(true, 0, QString());
    QCOMPARE(mine->recordWidget()->recordListWidget()->findChildren<LuCourseRecordItemButton*>().size(), 2);
    store->setAfterClassCourseRecordInfoList({ record });
    LuCoursePerformanceInfo performance;
    // Performance data goes the same way: stored first, then announced, because the widget reads
    // the store when the signal comes.
    performance.stuId = lutest::StudentRoutes::s_sampleStudentId;
    store->setAfterClassCoursePerformanceInfoList({ performance });
    emit LuStudentAfterClassController::instance()->getPerfromanceInfoListFinished(true, 0, QString());
    LuPerfromanceListWidget* performances = afterClass->recordPage()->listWidget();
    QCOMPARE(performances->findChildren<LuPerfromanceItemWidget*>().size(), 1);
    LuWebEngineView* lessonHours = mine->coursePlanWidget()->webView();
    QSignalSpy loaded(lessonHours, &QWebEngineView::loadFinished);
    // A real page has to be loaded first; only then does the blank address at the end show that
    // the view was emptied.
    lessonHours->load(QUrl(m_service.baseUrl() + QStringLiteral("/pay/webpay?stuId=1")));
    QVERIFY(loaded.wait(20000));
    emit GlobalSignal::instance()->userActionButtonClick(LuUserActionMine);
    // The frame is taken away from both of its resting places, to the personal centre and there to
    // the records. A sign-out that resets only one of them would be noticed.
    emit GlobalSignal::instance()->mineMenuButtonClick(LuMineClassRecordPage);
    QTRY_VERIFY(!LuPageWaitWidget::instance()->isVisible());
    QCOMPARE(m_frame->leftWidget()->currentAction(), LuUserActionMine);

    // Created once the sign-in's own loading is over, so the count at the end covers only what the
    // sign-out causes.
    QSignalSpy schedules(
        LuStudentAttendClassController::instance(), &LuStudentAttendClassController::getCourseBriefDataListFinished);
    if (road == QLatin1String("logout")) {
        // The button is on the menu page, so that page is opened before the click.
        emit GlobalSignal::instance()->mineMenuButtonClick(LuMineMenuPage);
        LuMessageBoxDriver::pressWhenShown(QStringLiteral("confirmButton"));
        QTest::mouseClick(mine->menuWidget()->findChild<QPushButton*>(QStringLiteral("logoutButton")), Qt::LeftButton);
    } else if (road == QLatin1String("service")) {
        m_routes->setAnswerAllWithTokenError(true);
        LuMessageBoxDriver::pressWhenShown(QStringLiteral("wideButton"));
        auto* request = new LuStudentHttpGetUserInformation;
        request->moveToThread(ThreadManager::httpThread());
        request->startRequest();
        // The token error stays on until the sign-in page is back. Switched off sooner, the
        // request might get a normal answer and nobody would be signed out.
        QTRY_COMPARE(m_central->currentPage(), 0);
        m_routes->setAnswerAllWithTokenError(false);
    } else {
        LuStudentWECodeErrorDelegate page;
        QString answer;
        // The prompt is handed to the delegate directly, as if the page had reported code 102, so
        // this road needs no web page that fails.
        LuMessageBoxDriver::pressWhenShown(QStringLiteral("wideButton"));
        page.handlePrompt(
            QStringLiteral("errorOccuredInH5"), QJsonObject { { QStringLiteral("errorCode"), 102 } }, &answer);
    }
    // From here on all three ways are checked alike: first the settled sign-in page, then the
    // frame behind it.
    QTRY_COMPARE(m_central->currentPage(), 0);
    QTRY_VERIFY(!LuMessageBoxDriver::openBox());
    QVERIFY(LuStudentSettings::accessToken().isEmpty());

    QCOMPARE(m_frame->leftWidget()->currentAction(), LuUserActionAttendClass);
    QVERIFY(m_frame->leftWidget()->findButton(LuUserActionAttendClass)->isSelected());
    // Both buttons are checked, because selecting the schedule without releasing the old button
    // would leave two marked.
    QVERIFY(!m_frame->leftWidget()->findButton(LuUserActionMine)->isSelected());
    QCOMPARE(m_frame->areaStack()->currentWidget()->objectName(), QStringLiteral("LuStudentAttendClassWidget"));
    QCOMPARE(mine->stack()->currentWidget(), static_cast<QWidget*>(mine->menuWidget()));
    // Item widgets may be deleted later through the event loop, so the empty list is retried, here
    // and for the performance items.
    QTRY_VERIFY(mine->recordWidget()->recordListWidget()->findChildren<LuCourseRecordItemButton*>().isEmpty());
    QCOMPARE(afterClass->stack()->currentWidget(), static_cast<QWidget*>(afterClass->recordPage()));
    QTRY_VERIFY(performances->findChildren<LuPerfromanceItemWidget*>().isEmpty());
    QTRY_COMPARE(lessonHours->url(), QUrl(QStringLiteral("about:blank")));
    // Forgetting is not a click: nobody's schedule is asked for.
    QCoreApplication::processEvents();
    // Going back to the schedule by a click loads it; the same change during a sign-out must not,
    // as there is no student to load it for.
    QCOMPARE(schedules.count(), 0);
}

// Supplies main() with an application object, which the widgets and their event loop need.
QTEST_MAIN(TestSignin)
#include "tst_signin.moc"
