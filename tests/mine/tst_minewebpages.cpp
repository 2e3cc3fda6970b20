/*
 * Loads the lesson-hours and agreement pages in the web engine from a local service, and checks
 * their content by running scripts inside them, together with the service's request log, the log
 * files and the disk. evaluate() turns the engine's asynchronous script answer into a return
 * value, and loadAndWait() uses it to tell when a page is ready; the page cases build on these
 * two. The window and the lesson-hours page are shared, so init() restores the purchase address,
 * the saved student and the token that a case may have changed or cleared.
 */
#include <QDir>
#include <QDirIterator>
#include <QWebEngineProfile>
#include <QSettings>
#include <QUrlQuery>
#include <QtTest>

#include "app/lucentralwidget.h"
#include "app/lumainwindow.h"
#include "web/luwebengineview.h"
#include "core/lupathmanager.h"
#include "core/luserversettings.h"
#include "core/lustudentsettings.h"
#include "homeworkroutes.h"
#include "localservice.h"
#include "mine/lustudentmineagreementwidget.h"
#include "mine/lustudentminecourseplanwidget.h"
#include "mineroutes.h"
#include "studentroutes.h"
#include "support/logreader.h"
#include "support/messageboxdriver.h"
#include "widgets/lumessagebox.h"

using lutest::LocalService;
using lutest::MineRoutes;
using lutest::StudentRoutes;

namespace {

// A token with every character that could end or extend a query.
const QString s_hostileToken = QStringLiteral("t0k&stuId=1#x y+z%2F/?=é");

// Records the page asked for without switching anything: a sign-out shows as 0, while 1 means that
// the page was left alone.
class PageHost : public LuCentralWidget {
public:
    void setCurrentPage(int page) override { m_page = page; }
    int currentPage() override { return m_page; }
    int m_page = 1;
};

// Waits in the event loop, so message boxes and page loads caused by the script are handled
// meanwhile. If no answer comes in time, the result is an invalid QVariant, whose text is empty.
QVariant evaluate(LuWebEngineView* view, const QString& script, int timeoutMs = 15000)
{
    QVariant result;
    bool done = false;
    view->runJavaScriptWithCallback(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done; }, timeoutMs);
    return result;
}

// Runs `load` and waits until the view has finished loading a page at that path. The finished load
// is waited for, not only the address: loading the address shown again would otherwise find the
// previous document still complete.
template <typename Load>
bool loadAndWait(
    LuWebEngineView* view, Load load, const QString& path, const QString& host = QStringLiteral("127.0.0.1"))
{
    // Set up before load() runs, so a quick finish is not missed and finishes of earlier loads are
    // not counted.
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    load();
    return QTest::qWaitFor(
        [&] {
            // The cheap checks come first and the script runs only when they hold. It gets 2
            // seconds for each try within the 20 seconds in all. Path and host are both compared,
            // as the same path can be served under another host name.
            return !finished.isEmpty() && finished.last().at(0).toBool() && view->url().path() == path
                && view->url().host() == host
                && evaluate(view, QStringLiteral("document.readyState"), 2000).toString() == QLatin1String("complete");
        },
        20000);
}

// Joins the files that lie directly in the log folder, not those in folders below it; a file that
// cannot be opened is left out.
QString allLogs()
{
    QString text;
    QDir folder(LuPathManager::instance()->logDir());
    for (const QString& name : folder.entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

} // namespace

// The lesson-hours and agreement pages as real web pages of the local service: the purchase
// address with its encoded token, the sign-out of "errorOccuredInH5" code 102, and a page of
// another origin that gets neither the token nor the sign-out.
class TestMineWebPages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void purchaseAddress_data();
    void purchaseAddress();
    void purchasePageShowsTheStudent();
    void signedInElsewhereSignsOut();
    void foreignPageGetsNothing();
    void agreementLoadsEveryTime();
    void insecureBaseIsNotLoaded();
    void purchasePageLeavesNoTokenOnDisk();

private:
    void setPurchaseBase(const QString& base);

    // Declared before the route objects built on it, so it is destroyed after them.
    LocalService m_service;
    std::unique_ptr<lutest::HomeworkRoutes> m_homework;
    std::unique_ptr<MineRoutes> m_mine;
    PageHost* m_host = nullptr;
    LuStudentMineCoursePlanWidget* m_plan = nullptr;
};

void TestMineWebPages::initTestCase()
{
    StudentRoutes::install(m_service);
    m_homework = std::make_unique<lutest::HomeworkRoutes>(m_service);
    m_mine = std::make_unique<MineRoutes>(m_service);
    QVERIFY(m_service.start());
    LuPathManager::instance();
    m_host = new PageHost;
    LuMainWindow::instance()->setCentralWidget(m_host);
    LuMainWindow::instance()->resize(1280, 720);
    // Made without a parent, so it is a window of its own and is waited for separately from the
    // main window.
    m_plan = new LuStudentMineCoursePlanWidget;
    m_plan->resize(1345, 1020);
    m_plan->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_plan));
}

// Runs before each case and data row. The sign-out case empties the token and other cases change
// the purchase address, so both are set anew here.
void TestMineWebPages::init()
{
    setPurchaseBase(m_service.baseUrl());
    // The page shows this number back, which is how purchasePageShowsTheStudent() knows that the
    // right student was sent.
    LuStudentSettings::setUserId(57);
    LuStudentSettings::setAccessToken(LocalService::sampleToken());
    m_host->m_page = 1;
    m_service.clearRequests();
}

// The mode is synced before serverGroup() is asked for its group. The second sync puts the address
// into the file before the next reader looks there.
void TestMineWebPages::setPurchaseBase(const QString& base)
{
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("App/ServerModel"), 0);
    settings.sync();
    settings.setValue(LuServerSettings::serverGroup() + QStringLiteral("/serverPurchase"), base);
    settings.sync();
}

// A slash at the end of the base is kept, so the path then begins with two. With nobody saved, the
// address still carries both items: the id -1 and an empty token.
void TestMineWebPages::purchaseAddress_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("userId");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("path");
    QTest::newRow("signed in") << "https://pay.example.test" << 57 << "abc123"
                               << "/pay/webpay";
    QTest::newRow("hostile token") << "https://pay.example.test" << 57 << s_hostileToken << "/pay/webpay";
    QTest::newRow("nobody saved") << "https://pay.example.test" << -1 << ""
                                  << "/pay/webpay";
    QTest::newRow("base with slash") << "https://pay.example.test/" << 57 << "abc"
                                     << "//pay/webpay";
}

void TestMineWebPages::purchaseAddress()
{
    QFETCH(QString, base);
    QFETCH(int, userId);
    QFETCH(QString, token);
    QFETCH(QString, path);
    setPurchaseBase(base);
    LuStudentSettings::setUserId(userId);
    LuStudentSettings::setAccessToken(token);
    // Only the address is built here; no page is loaded, so the example hosts are never contacted.
    const QUrl url = LuStudentMineCoursePlanWidget::purchaseUrl();
    QCOMPARE(url.path(), path);
    const QUrlQuery query(url);
    // An unencoded "&" in the token would add a third item, and an unencoded "#" would end the
    // query early. Exactly two items means that neither happened.
    QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 2);
    QCOMPARE(query.queryItems().first().first, QStringLiteral("stuId"));
    QCOMPARE(query.queryItemValue(QStringLiteral("stuId"), QUrl::FullyDecoded), QString::number(userId));
    QCOMPARE(query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), token);
    // Takes the six letters of "webpay" off the end: "/pay/webpay" becomes "/pay/customerrules".
    // Both pages must therefore share the same base and folder.
    QCOMPARE(LuStudentMineAgreementWidget::agreementUrl().path(),
        path.left(path.size() - 6) + QStringLiteral("customerrules"));
}

void TestMineWebPages::purchasePageShowsTheStudent()
{
    QVERIFY(loadAndWait(
        m_plan->webView(), [this] { m_plan->loadPurchasePage(); }, QStringLiteral("/pay/webpay")));
    QCOMPARE(evaluate(m_plan->webView(), QStringLiteral("document.getElementById('stuId').textContent")).toString(),
        QStringLiteral("57"));
    // The service read the token back exactly.
    QCOMPARE(evaluate(m_plan->webView(), QStringLiteral("document.getElementById('hours').textContent")).toString(),
        QStringLiteral("30"));
    // Waiting for the line about the load first makes sure that the log covers this load before
    // the token is looked for in it.
    QTRY_VERIFY(allLogs().contains(QStringLiteral("开始加载h5购课界面")));
    QVERIFY(!allLogs().contains(LocalService::sampleToken()));
}

void TestMineWebPages::signedInElsewhereSignsOut()
{
    QVERIFY(loadAndWait(
        m_plan->webView(), [this] { m_plan->loadPurchasePage(); }, QStringLiteral("/pay/webpay")));
    LuMessageBoxView seen;
    // Armed before the script runs, because the box opens while evaluate() is still waiting and
    // has to be closed for the case to go on.
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("wideButton"), [&](LuMessageBox* box) { seen = LuMessageBoxDriver::read(box); });
    // The "1" at the end gives the script a plain value to return, whatever the function itself
    // gives back.
    evaluate(m_plan->webView(), QStringLiteral("signedInElsewhere(); 1"), 20000);
    QCOMPARE(seen.text, QStringLiteral("账号在其他设备登录，如非本人操作，请重新登录并注意不要转发验证码!"));
    QVERIFY(LuStudentSettings::accessToken().isEmpty());
    // Code 102 has the same effect as a confirmed sign-out: an empty token and page 0.
    QCOMPARE(m_host->m_page, 0);
}

void TestMineWebPages::foreignPageGetsNothing()
{
    // The same service under another host name is another origin.
    const QUrl foreign(QStringLiteral("http://localhost:%1/pay/webpay?stuId=57").arg(m_service.port()));
    QVERIFY(loadAndWait(
        m_plan->webView(), [&] { m_plan->webView()->load(foreign); }, QStringLiteral("/pay/webpay"),
        QStringLiteral("localhost")));
    // The page asks for the token through prompt(). A refused prompt gives null in the page, and
    // String() turns it into the text "null", which can be told from an empty token.
    QCOMPARE(evaluate(m_plan->webView(),
                 QStringLiteral("String(prompt(JSON.stringify({msgTag:'getClientDataSync',data:['token']})))"))
                 .toString(),
        QStringLiteral("null"));
    // The same call that signs the student out in signedInElsewhereSignsOut() must have no effect
    // from this origin.
    evaluate(m_plan->webView(), QStringLiteral("signedInElsewhere(); 1"), 20000);
    // Allows for a box that opens late; without the pause its absence would prove little.
    QTest::qWait(200);
    QVERIFY(!LuMessageBoxDriver::openBox());
    QCOMPARE(LuStudentSettings::accessToken(), LocalService::sampleToken());
    QCOMPARE(m_host->m_page, 1);
}

void TestMineWebPages::agreementLoadsEveryTime()
{
    LuStudentMineAgreementWidget agreement;
    agreement.resize(1345, 1020);
    agreement.show();
    for (int i = 1; i <= 2; ++i) {
        QVERIFY(loadAndWait(
            agreement.webView(), [&] { agreement.loadAgreementPage(); }, QStringLiteral("/pay/customerrules")));
        // Round i must bring the count to i. A page taken from a cache would leave it at 1 in the
        // second round.
        QTRY_COMPARE(m_service.requestsTo(QStringLiteral("/pay/customerrules")).size(), i);
    }
    QCOMPARE(evaluate(agreement.webView(), QStringLiteral("document.getElementById('title').textContent")).toString(),
        QStringLiteral("Quillmate英语用户服务协议"));
}

void TestMineWebPages::insecureBaseIsNotLoaded()
{
    // A plain http address off this machine would carry the token in the clear.
    setPurchaseBase(QStringLiteral("http://pay.example.test"));
    // The view still holds whatever an earlier case loaded, so the check is that the address does
    // not change, not that it is empty.
    const QUrl before = m_plan->webView()->url();
    m_plan->loadPurchasePage();
    // Navigation starts asynchronously, so a load that should not happen gets time to show itself.
    QTest::qWait(300);
    QCOMPARE(m_plan->webView()->url(), before);
}

void TestMineWebPages::purchasePageLeavesNoTokenOnDisk()
{
    // Every page shares one profile that keeps nothing on disk.
    QWebEngineProfile* profile = m_plan->webView()->page()->profile();
    QVERIFY(profile->isOffTheRecord());
    QCOMPARE(profile->httpCacheType(), QWebEngineProfile::MemoryHttpCache);
    LuStudentMineAgreementWidget agreement;
    // The same profile object, not just equal settings, so what is checked on it above holds for
    // the agreement page too.
    QCOMPARE(agreement.webView()->page()->profile(), profile);

    // The lesson-hours page twice, the agreement between: a disk cache would hold its address.
    for (int i = 0; i < 2; ++i) {
        // Going back and forth makes the engine leave and reopen the address with the token, which
        // is when a history or cache entry would be written.
        QVERIFY(loadAndWait(
            m_plan->webView(), [this] { m_plan->loadPurchasePage(); }, QStringLiteral("/pay/webpay")));
        QVERIFY(loadAndWait(
            m_plan->webView(), [this] { m_plan->webView()->load(LuStudentMineAgreementWidget::agreementUrl()); },
            QStringLiteral("/pay/customerrules")));
    }
    QCOMPARE(filesHolding(LocalService::sampleToken().toUtf8()), QStringList());
    // The permission bits of anyone but the owner. Masked with them, a folder open to its owner
    // alone leaves nothing, while a single read bit for the group would fail the comparison.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFileInfo(LuPathManager::instance()->webCacheDir()).permissions() & others, QFileDevice::Permissions());
}

// Supplies main() with the application object; the moc file follows because the test class is
// defined in this source file.
QTEST_MAIN(TestMineWebPages)
#include "tst_minewebpages.moc"
