/*
 * Checks the traffic between the courseware page and the program in both directions: what the page
 * gets through prompt, alert, navigation and the bridge, and what the program hands to it by
 * script. The fixture loads the page, evaluate() runs a script in it and returns its value, and
 * the page sends back what it saw as named reports. The view, the settings, the student store and
 * the overlay are shared by the cases, so a case that depends on one of them sets it first, and
 * several put it back.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include "app/lumainwindow.h"
#include "live/luanimationwidget.h"
#include "live/lupngsanimation.h"
#include "web/luscriptcall.h"
#include "live/lustudentlivecontroller.h"
#include "live/lustudentlivewidget.h"
#include "web/lustudentwecodeerrordelegate.h"
#include "web/luwebchannelbridge.h"
#include "web/luwebengineview.h"
#include "web/luwebpage.h"
#include "core/lustudentsettings.h"
#include "coursewarefixture.h"
#include "model/lustudentdatamanager.h"
#include "support/messageboxdriver.h"
#include "widgets/lumessagebox.h"

// The courseware's web view, page and bridge in the real web engine, with the sample courseware
// served over HTTP by the local service.
class TestWebView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pageAnswersEveryKnownKey();
    void hostileTextsReachThePageExactly_data();
    void hostileTextsReachThePageExactly();
    void broadcastArrivesAsData_data();
    void broadcastArrivesAsData();
    void foreignFrameGetsNothing();
    void foreignMainPageGetsNothing();
    void navigationRules_data();
    void navigationRules();
    void newWindowsStayInThePage();
    void promptsWithoutHandlerAnswerNull();
    void promptWithHtmlEntitiesIsParsed();
    void alertShowsMessageBox();
    void signOutPromptNeedsSavedToken();
    void bridgeSurvivesDeleteLater();
    void newPageDeletesCookies();
    void userAgentCarriesProgramVersion();

private:
    CoursewareFixture m_fixture;
};

// The token is stored before the page is loaded, because the page asks for it while loading; the
// first case only waits for that report.
void TestWebView::initTestCase()
{
    LuStudentSettings::setAccessToken(QStringLiteral("tok-123"));
    QVERIFY(m_fixture.start());
    QVERIFY(m_fixture.loadPage());
}

void TestWebView::cleanupTestCase()
{
    LuMainWindow::deleteInstance();
}

void TestWebView::pageAnswersEveryKnownKey()
{
    // The page asked for "token" and "colour": only the token comes back.
    QCOMPARE(m_fixture.waitForReports(QStringLiteral("clientData")), QStringList { QStringLiteral("token") });
    // prompt() blocks the script until the program answers, so it works as a synchronous call
    // whose result is a JSON text.
    const QVariant token = m_fixture.evaluate(QStringLiteral(
        "JSON.parse(prompt(JSON.stringify({msgTag: 'getClientDataSync', data: ['token', 'x']}))).token"));
    QCOMPARE(token.toString(), QStringLiteral("tok-123"));
}

// The rows bring quotes, backslashes, a closing script tag, template marks, line separators and
// control characters, which could end or change a script literal if pasted in unescaped. Those
// with code in them set window.pwned should they ever run.
void TestWebView::hostileTextsReachThePageExactly_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("blank") << QStringLiteral("Miss Lee");
    QTest::newRow("quote") << QStringLiteral("O'Brien");
    QTest::newRow("backslash") << QStringLiteral("back\\slash\\");
    QTest::newRow("script end") << QStringLiteral("</script><script>window.pwned=1</script>");
    QTest::newRow("line separators") << QStringLiteral("a\u2028b\u2029c");
    QTest::newRow("single-quoted escape") << QStringLiteral("'); window.pwned=1; ('");
    QTest::newRow("double-quoted escape") << QStringLiteral("\"); window.pwned=1; (\"");
    QTest::newRow("template") << QStringLiteral("${window.pwned=1}`");
    QTest::newRow("control") << QStringLiteral("tab\tline\nfeed\r\x01");
    QTest::newRow("wide") << QStringLiteral("中文 😀");
}

// The text travels as the teacher's name: into the store, from there by script into the page, and
// back in a report. It must return unchanged, and window.pwned must still be undefined, so no part
// of it ran.
void TestWebView::hostileTextsReachThePageExactly()
{
    QFETCH(QString, name);
    // A report of the row before would satisfy the wait below with the wrong name.
    m_fixture.courseware().clearReports();
    LuWebSocketLoginData data;
    data.teacher.enName = name;
    LuStudentDataManager::instance()->setWebSocketLoginData(data, false);
    LuStudentLiveController::instance()->passInformation(m_fixture.view());

    const QStringList received = m_fixture.waitForReports(QStringLiteral("passInformation"));
    QCOMPARE(received.size(), 1);
    const QJsonObject information = QJsonDocument::fromJson(received.first().toUtf8()).object();
    QCOMPARE(information.value(QStringLiteral("teacher")).toString(), name);
    QCOMPARE(m_fixture.evaluate(QStringLiteral("typeof window.pwned")).toString(), QStringLiteral("undefined"));
}

void TestWebView::broadcastArrivesAsData_data()
{
    QTest::addColumn<QString>("text");
    // An object literal run as a program would be a SyntaxError; as data it is just text.
    QTest::newRow("object") << QStringLiteral("{\n    \"msgTag\": 3001,\n    \"word\": \"it's\"\n}\n");
    QTest::newRow("code") << QStringLiteral("window.pwned=1");
    QTest::newRow("closing") << QStringLiteral("\"); window.pwned=1; //</script>");
}

// The page must receive exactly the text that was passed to postMessage(), line breaks included,
// as one message and not as code.
void TestWebView::broadcastArrivesAsData()
{
    QFETCH(QString, text);
    m_fixture.courseware().clearReports();
    m_fixture.view()->runJavaScript(LuScriptCall::postMessage(text));
    QCOMPARE(m_fixture.waitForReports(QStringLiteral("message")), QStringList { text });
    QCOMPARE(m_fixture.evaluate(QStringLiteral("typeof window.pwned")).toString(), QStringLiteral("undefined"));
}

void TestWebView::foreignFrameGetsNothing()
{
    // Another site's frame inside the courseware, in class: it gets no token, no relay, no sign-out
    // and no way to the bridge, while the courseware around it has its channel.
    LuStudentSettings::setAccessToken(QStringLiteral("tok-123"));
    LuStudentDataManager::instance()->setInLiveRoom(true);
    // Any count-down seen from here on must have been started by the page loaded next.
    LuAnimationWidget::instance()->stopAllAnimations();
    QVERIFY(m_fixture.loadPage(true));
    QCOMPARE(m_fixture.waitForReports(QStringLiteral("foreignToken")), QStringList { QStringLiteral("null") });
    QCOMPARE(m_fixture.waitForReports(QStringLiteral("foreignRelay")), QStringList { QStringLiteral("null") });
    // Waits until the frame has tried to sign out; the checks of the token and the message box
    // below would prove nothing before that.
    QCOMPARE(m_fixture.waitForReports(QStringLiteral("foreignSignOut")).size(), 1);
    QCOMPARE(m_fixture.waitForReports(QStringLiteral("foreignBridge")), QStringList { QStringLiteral("no transport") });
    QVERIFY(!LuAnimationWidget::instance()->countDownAnimation()
        || !LuAnimationWidget::instance()->countDownAnimation()->isRunning());
    // The sign-out of the foreign frame did nothing; the main page still gets its data and its
    // bridge still acts.
    QCOMPARE(LuStudentSettings::accessToken(), QStringLiteral("tok-123"));
    QVERIFY(!LuMessageBoxDriver::openBox());
    QCOMPARE(m_fixture.waitForReports(QStringLiteral("clientData")), QStringList { QStringLiteral("token") });
    // The main page's own message shows that the bridge works, so the frame's lack of effect does
    // not come from a dead channel. The closing 1 gives the script a plain value to return.
    m_fixture.evaluate(
        QStringLiteral("courseware.post({msgTag: 'countDown', start: 1, needCountOver: 0, prompt: ''}); 1"));
    QTRY_VERIFY_WITH_TIMEOUT(LuAnimationWidget::instance()->countDownAnimation()
            && LuAnimationWidget::instance()->countDownAnimation()->isRunning(),
        10000);
    LuAnimationWidget::instance()->stopAllAnimations();
    LuStudentDataManager::instance()->setInLiveRoom(false);
}

void TestWebView::foreignMainPageGetsNothing()
{
    // Another site in the main frame (a page reached by a link): no token, no relay, no sign-out,
    // and its bridge messages start nothing, even in class.
    LuStudentDataManager::instance()->setInLiveRoom(true);
    LuAnimationWidget::instance()->stopAllAnimations();
    m_fixture.foreignCourseware().clearReports();
    m_fixture.view()->load(QUrl(m_fixture.foreignService().baseUrl() + QStringLiteral("/courseware/foreign")));
    QCOMPARE(m_fixture.waitForReports(QStringLiteral("foreignToken")), QStringList { QStringLiteral("null") });
    QCOMPARE(m_fixture.waitForReports(QStringLiteral("foreignRelay")), QStringList { QStringLiteral("null") });
    // Unlike the frame, a foreign page in the main frame does find the bridge. What keeps it from
    // acting is that its messages are not carried out, hence the pause and the look at the
    // count-down.
    QCOMPARE(m_fixture.waitForReports(QStringLiteral("foreignBridge")), QStringList { QStringLiteral("present") });
    QTest::qWait(500);
    QVERIFY(!LuAnimationWidget::instance()->countDownAnimation()
        || !LuAnimationWidget::instance()->countDownAnimation()->isRunning());
    QCOMPARE(LuStudentSettings::accessToken(), QStringLiteral("tok-123"));
    QVERIFY(!LuMessageBoxDriver::openBox());
    LuStudentDataManager::instance()->setInLiveRoom(false);
    // Returns to the courseware, which the next cases expect in the view.
    QVERIFY(m_fixture.loadPage());
}

// The rule looks at the whole address, query included, and is case-sensitive. Each row has its own
// path number, so the address left by one row cannot be taken for the target of another.
void TestWebView::navigationRules_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("loads");
    QTest::newRow("plain page") << QStringLiteral("/page2/1") << true;
    QTest::newRow("in-house scheme in the query") << QStringLiteral("/page2/2?next=classroom://join") << false;
    QTest::newRow("schedule scheme in the query") << QStringLiteral("/page2/3?x=schedule://list") << false;
    QTest::newRow("capitals pass") << QStringLiteral("/page2/4?next=CLASSROOM://join") << true;
}

void TestWebView::navigationRules()
{
    QFETCH(QString, suffix);
    QFETCH(bool, loads);
    const QString target = lutest::CoursewareRoutes::coursewareUrl(m_fixture.service().baseUrl(), 3001) + suffix;
    const QUrl before = m_fixture.view()->url();
    // Emptied so that a request found for the target's path can only come from this row.
    m_fixture.service().clearRequests();
    // A navigation started by the page itself.
    m_fixture.evaluate(QStringLiteral("location.href = %1; 1").arg(LuScriptCall::stringLiteral(target)));
    if (loads) {
        QTRY_COMPARE_WITH_TIMEOUT(m_fixture.view()->url(), QUrl(target), 15000);
    } else {
        // A refused navigation gives no signal to wait for. After the pause the view must show the
        // old address, and the service must not have been asked for the page either.
        QTest::qWait(500);
        QCOMPARE(m_fixture.view()->url(), before);
        QVERIFY(m_fixture.service().requestsTo(QUrl(target).path()).isEmpty());
    }
}

// window.open() must load its target into the existing view, whose address changes accordingly.
// The courseware is loaded again afterwards for the cases that follow.
void TestWebView::newWindowsStayInThePage()
{
    QVERIFY(m_fixture.loadPage());
    const QString target
        = lutest::CoursewareRoutes::coursewareUrl(m_fixture.service().baseUrl(), 3001) + QStringLiteral("/page3/0");
    m_fixture.evaluate(QStringLiteral("window.open(%1); 1").arg(LuScriptCall::stringLiteral(target)));
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture.view()->url(), QUrl(target), 15000);
    QVERIFY(m_fixture.loadPage());
}

// String() turns a null answer into the text "null", which keeps it apart from an empty answer. No
// message box may be open either: a prompt that nobody handles is answered without asking the
// student.
void TestWebView::promptsWithoutHandlerAnswerNull()
{
    QCOMPARE(m_fixture.evaluate(QStringLiteral("String(prompt('{\"msgTag\":\"unknown\"}'))")).toString(),
        QStringLiteral("null"));
    QCOMPARE(m_fixture.evaluate(QStringLiteral("String(prompt('not json'))")).toString(), QStringLiteral("null"));
    // A numeric msgTag matches nothing.
    QCOMPARE(m_fixture.evaluate(QStringLiteral("String(prompt('{\"msgTag\":7}'))")).toString(), QStringLiteral("null"));
    QVERIFY(!LuMessageBoxDriver::openBox());
}

// The entities have to be turned back into quotes before the text is parsed. Otherwise it would
// not be JSON and the answer would be null, which reads as an empty token here.
void TestWebView::promptWithHtmlEntitiesIsParsed()
{
    const QVariant answer = m_fixture.evaluate(QStringLiteral(
        "prompt('{&quot;msgTag&quot;:&quot;getClientDataSync&quot;,&quot;data&quot;:[&quot;token&quot;]}')"));
    QCOMPARE(QJsonDocument::fromJson(answer.toString().toUtf8()).object().value(QStringLiteral("token")).toString(),
        QStringLiteral("tok-123"));
}

void TestWebView::alertShowsMessageBox()
{
    LuMessageBoxView seen;
    // Arranged before the alert, because evaluate() does not get its value until the box is
    // closed. The callback copies the contents while the box still exists, and 'closed' comes back
    // only after the button was pressed.
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("wideButton"), [&](LuMessageBox* box) { seen = LuMessageBoxDriver::read(box); });
    QCOMPARE(m_fixture.evaluate(QStringLiteral("alert('Hello <b>there</b>'); 'closed'"), 20000).toString(),
        QStringLiteral("closed"));
    QCOMPARE(seen.text, QStringLiteral("Hello <b>there</b>"));
    QCOMPARE(seen.wideCaption, QStringLiteral("Ok"));
}

// The same prompt is sent twice, first without a saved token and then with one. Only the second
// may open the notice and clear the token.
void TestWebView::signOutPromptNeedsSavedToken()
{
    // Without a token: nothing happens and the page gets null.
    LuStudentSettings::setAccessToken(QString());
    m_fixture.view()->addPromptDelegate(new LuStudentWECodeErrorDelegate);
    QCOMPARE(m_fixture.evaluate(QStringLiteral("String(prompt('{\"msgTag\":\"errorOccuredInH5\",\"errorCode\":102}'))"))
                 .toString(),
        QStringLiteral("null"));
    QVERIFY(!LuMessageBoxDriver::openBox());

    // With a token: the notice, then the token is gone.
    LuStudentSettings::setAccessToken(QStringLiteral("tok-123"));
    LuMessageBoxView seen;
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("wideButton"), [&](LuMessageBox* box) { seen = LuMessageBoxDriver::read(box); });
    m_fixture.evaluate(QStringLiteral("prompt('{\"msgTag\":\"errorOccuredInH5\",\"errorCode\":102}'); 1"), 20000);
    QCOMPARE(seen.text, QStringLiteral("账号在其他设备登录，如非本人操作，请重新登录并注意不要转发验证码!"));
    QCOMPARE(seen.wideCaption, QStringLiteral("确定"));
    QVERIFY(LuStudentSettings::accessToken().isEmpty());
    // The student's lesson went with the sign-out; the next student's names the courseware again.
    QVERIFY(LuStudentDataManager::instance()->companionInfo().h5CoursewareUrl.isEmpty());
    // The lesson has to be stored again before the page is loaded, since the sign-out emptied the
    // courseware address.
    m_fixture.storeLesson();
    LuStudentSettings::setAccessToken(QStringLiteral("tok-123"));
    QVERIFY(m_fixture.loadPage());
}

// A page can call deleteLater on an object published over the web channel. The QPointer turns null
// when its object is destroyed, so its last check shows whether the bridge is still there.
void TestWebView::bridgeSurvivesDeleteLater()
{
    QPointer<LuWebChannelBridge> bridge = m_fixture.liveWidget()->findChild<LuWebChannelBridge*>();
    QVERIFY(bridge);
    // The channel delivers the page's calls in order: once the message sent after deleteLater has
    // arrived, deleteLater has been dealt with too.
    LuStudentDataManager::instance()->setInLiveRoom(true);
    LuAnimationWidget::instance()->stopAllAnimations();
    m_fixture.evaluate(QStringLiteral("courseware.bridge().deleteLater(); "
                                      "courseware.post({msgTag: 'countDown', start: 1, needCountOver: 0}); 1"));
    QTRY_VERIFY_WITH_TIMEOUT(LuAnimationWidget::instance()->countDownAnimation()
            && LuAnimationWidget::instance()->countDownAnimation()->isRunning(),
        20000);
    // A deferred delete can stay queued until control returns to an outer event loop. Sending it
    // now keeps the check below from passing merely because the deletion was still pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(bridge);
    LuAnimationWidget::instance()->stopAllAnimations();
    LuStudentDataManager::instance()->setInLiveRoom(false);
}

// Creating another page is enough to remove the cookies, without loading anything in it. The loss
// is observed from the page already in the view, so the two share one cookie store.
void TestWebView::newPageDeletesCookies()
{
    m_fixture.evaluate(QStringLiteral("document.cookie = 'kept=1; max-age=3600'; 1"));
    QTRY_VERIFY_WITH_TIMEOUT(
        m_fixture.evaluate(QStringLiteral("document.cookie")).toString().contains(QStringLiteral("kept=1")), 15000);
    auto* another = new LuWebPage;
    // The removal is asynchronous, so the cookie is read repeatedly, and the new page is kept
    // until it has gone.
    QTRY_VERIFY_WITH_TIMEOUT(
        !m_fixture.evaluate(QStringLiteral("document.cookie")).toString().contains(QStringLiteral("kept=1")), 10000);
    delete another;
}

// The version stands at the very end, after a blank, and what scripts see must equal
// LuWebPage::userAgent(), so that both come from one text.
void TestWebView::userAgentCarriesProgramVersion()
{
    const QString agent = m_fixture.evaluate(QStringLiteral("navigator.userAgent")).toString();
    QVERIFY2(agent.endsWith(QStringLiteral(" VorUdovaz/8.18.pm")), qPrintable(agent));
    QCOMPARE(agent, LuWebPage::userAgent());
}

QTEST_MAIN(TestWebView)
#include "tst_webview.moc"
