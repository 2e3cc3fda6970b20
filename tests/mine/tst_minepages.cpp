/*
 * Drives the stacked pages of the personal centre against a local HTTP service and checks which
 * page shows, which request goes out, and which texts, counts and tile positions result. One
 * window, page host and page stack are built once and shared by the cases, so each case starts
 * from a reset: the menu page, a freshly stored student and an empty request log. A typical case
 * arms a signal spy or a message box driver, switches the page or emits a signal, waits, then
 * compares. Cases about tiles, scores and tab positions build their own widgets or call static
 * functions and need no answer from the service.
 */
#include <cstdlib>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPixmapCache>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

#include "app/lucentralwidget.h"
#include "app/lumainwindow.h"
#include "core/lupathmanager.h"
#include "core/luserversettings.h"
#include "core/lustudentsettings.h"
#include "core/luutils.h"
#include "homework/lustarscorewidget.h"
#include "homeworkroutes.h"
#include "localservice.h"
#include "mine/lucoursecounttitlewidget.h"
#include "mine/lucoursedetailtitlewidget.h"
#include "mine/lucourserecorditembutton.h"
#include "mine/lucourserecordlistwidget.h"
#include "mine/luhomeworktryagainwidget.h"
#include "mine/lupersonalinforoundrectwidget.h"
#include "mine/lupersonalmenubutton.h"
#include "mine/lustudentmineaboutwidget.h"
#include "mine/lustudentminecontroller.h"
#include "mine/lustudentmineinformationwidget.h"
#include "mine/lustudentminemenuwidget.h"
#include "mine/lustudentmineneterrorwidget.h"
#include "mine/lustudentminerecordwidget.h"
#include "mine/lustudentminewidget.h"
#include "mine/luaboutwidget.h"
#include "mineroutes.h"
#include "model/lustudentdatamanager.h"
#include "studentroutes.h"
#include "support/messageboxdriver.h"
#include "support/picturecheck.h"
#include "widgets/luchartletbutton.h"
#include "widgets/luimageview.h"
#include "widgets/lumessagebox.h"
#include "widgets/luntitlewidget.h"

using lutest::HomeworkRoutes;
using lutest::LocalService;
using lutest::MineRoutes;
using lutest::Script;
using lutest::StudentRoutes;

namespace {

// Requests are counted and answers scripted by these paths. The first two end in the sample
// student's id, the same id init() stores, so the pages ask for exactly these addresses.
const QString s_userPath = QStringLiteral("/qm-common/user-stu/%1").arg(StudentRoutes::s_sampleStudentId);
const QString s_recordsPath = QStringLiteral("/qm-client/stu-lesson-detail/%1").arg(StudentRoutes::s_sampleStudentId);
const QString s_performancePath = QStringLiteral("/qm-client/stu-lesson-detail/listOnSameClass");

// A page host that only remembers the page asked for.
class PageHost : public LuCentralWidget {
public:
    // Nothing is switched here: the number is kept, so a case can read which page the code under
    // test asked for.
    void setCurrentPage(int page) override { m_page = page; }
    int currentPage() override { return m_page; }
    // Starts at 1, the value init() restores. The sign-out is recognised by 0, and the preview
    // prompt by a return from 3 to 1.
    int m_page = 1;
};

// Emits the title bar's signal instead of clicking, so the button's position does not matter. A
// failed QVERIFY returns from this helper alone; the calling case runs on and fails at its next
// comparison.
void clickBack(QWidget* page)
{
    auto* title = page->findChild<LuNTitleWidget*>(QStringLiteral("titleBar"));
    QVERIFY(title);
    emit title->sigLeftButtonClick();
}

} // namespace

// The personal centre's stack and its pages: page switching with the request of each page, the
// menu, the sign-out, the class records and the class detail, the error and empty pages.
class TestMinePages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void pagesAndTheirRequests_data();
    void pagesAndTheirRequests();
    void rewardTileFollowsUserRecord();
    void logoutAsksFirst();
    void saveFailureTexts_data();
    void saveFailureTexts();
    void recordsFill_data();
    void recordsFill();
    void manyRecordsReachTheScreen_data();
    void manyRecordsReachTheScreen();
    void recordFailuresKeepOneBack_data();
    void recordFailuresKeepOneBack();
    void tileGeometry_data();
    void tileGeometry();
    void tilesArePlacedOnDataAndResize();
    void onlyShownTilesAskForPictures();
    void tilesShareTheirPictures();
    void teacherNames_data();
    void teacherNames();
    void tabHitTest_data();
    void tabHitTest();
    void starsFromScore_data();
    void starsFromScore();
    void agreementLeadsBackToAbout();
    void agreementLinkShowsWhole();
    void previewCompletionPrompt();

private:
    // Switching to a page also sends that page's request, so a case that counts requests must
    // clear the log before this call, not after it.
    void show(LuMineMenuButtonEnum page) { m_mine->setStackCurrentWidget(page); }
    // Counts what arrived since the last clearRequests(), not since the start of the program.
    int requests(const QString& path) const { return m_service.requestsTo(path).size(); }

    // Declared before the route objects, which are constructed with it, so it is destroyed after
    // them.
    LocalService m_service;
    std::unique_ptr<HomeworkRoutes> m_homework;
    std::unique_ptr<MineRoutes> m_mineRoutes;
    PageHost* m_host = nullptr;
    LuStudentMineWidget* m_mine = nullptr;
    LuStudentDataManager* m_store = nullptr;
};

// Runs once before all cases. The order matters: routes, service, settings that point at the
// service, and only then the widgets that send requests.
void TestMinePages::initTestCase()
{
    // The routes are in place before the service starts, so even the first request finds its
    // answer.
    StudentRoutes::install(m_service);
    m_homework = std::make_unique<HomeworkRoutes>(m_service);
    m_mineRoutes = std::make_unique<MineRoutes>(m_service);
    QVERIFY(m_service.start());
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    // The server mode is written and synced before serverGroup() is asked for the group that the
    // two addresses go under. Both addresses then lead to the local service, whose base address is
    // known only after start().
    settings.setValue(QStringLiteral("App/ServerModel"), 0);
    settings.sync();
    settings.setValue(LuServerSettings::serverGroup() + QStringLiteral("/serverApi"), m_service.baseUrl());
    settings.setValue(LuServerSettings::serverGroup() + QStringLiteral("/serverPurchase"), m_service.baseUrl());
    settings.sync();
    // Called for the creation of the instance alone; the result is not needed here.
    LuPathManager::instance();
    // As the start-up does, so that the screens' texts come out in the faces they were laid out for.
    LuUtils::substituteUiFonts();
    m_store = LuStudentDataManager::instance();
    LuMainWindow* window = LuMainWindow::instance();
    m_host = new PageHost;
    // The host becomes the window's central widget before the page stack is built on it, so page
    // changes asked of the window can end in m_page.
    window->setCentralWidget(m_host);
    m_mine = new LuStudentMineWidget(m_host);
    m_mine->resize(1345, 1020);
    m_mine->show();
    window->resize(1600, 1000);
    window->show();
    // Later cases read visible regions and wait for painting, which needs a window that is really
    // exposed.
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

// Qt Test calls this before each case and before each data row, so rows cannot pass state on to
// one another through the stored student or the request log.
void TestMinePages::init()
{
    // Answers to the previous case's requests land first.
    QTest::qWait(150);
    // Drops scripted answers such as the HTTP 500 of recordFailuresKeepOneBack(), which would
    // otherwise also answer the next case.
    m_service.clearScripts();
    m_service.clearRequests();
    // A new record, not a changed copy of the stored one: the award count of the previous case is
    // gone, so the second wait below depends on this case's answer.
    UserData user;
    user.id = StudentRoutes::s_sampleStudentId;
    user.enName = QStringLiteral("Tom");
    user.accessToken = LocalService::sampleToken();
    m_store->setUserData(user);
    m_host->m_page = 1;
    show(LuMineMenuPage);
    // Waits for the request first and for its effect on the store afterwards; the arrival of a
    // request alone says nothing about its answer.
    QTRY_COMPARE(requests(s_userPath), 1);
    // The menu's user record has landed: a case never starts with its answer still on the way.
    QTRY_COMPARE(m_store->userData().awardCnt, MineRoutes::s_awardCount);
    // The menu's own request is removed, so the cases count from zero.
    m_service.clearRequests();
}

// An empty request column means that the page must ask the service's interface for nothing. The
// values are cast to the page enum, and -1 and 11 lie outside it.
void TestMinePages::pagesAndTheirRequests_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("request");
    QTest::newRow("menu") << 0 << "LuStudentMineMenuWidget" << s_userPath;
    // This value leaves the menu on screen and, unlike value 0, does not fetch the user record.
    QTest::newRow("reward overview") << 1 << "LuStudentMineMenuWidget" << QString();
    QTest::newRow("profile") << 2 << "LuStudentMineInformationWidget" << s_userPath;
    QTest::newRow("records") << 3 << "LuStudentMineRecordWidget" << s_recordsPath;
    QTest::newRow("class detail") << 4 << "LuStudentMineCourseDetailWidget" << s_performancePath;
    QTest::newRow("lesson hours") << 5 << "LuStudentMineCoursePlanWidget"
                                  << "/pay/webpay";
    QTest::newRow("About") << 7 << "LuStudentMineAboutWidget" << QString();
    QTest::newRow("agreement") << 8 << "LuStudentMineAgreementWidget"
                               << "/pay/customerrules";
    // Values out of range change nothing: the menu that init() put up stays, and no request goes
    // out.
    QTest::newRow("below range") << -1 << "LuStudentMineMenuWidget" << QString();
    QTest::newRow("above range") << 11 << "LuStudentMineMenuWidget" << QString();
}

void TestMinePages::pagesAndTheirRequests()
{
    QFETCH(int, value);
    QFETCH(QString, page);
    QFETCH(QString, request);
    // The profile form is marked as edited beforehand, so the check after the switch proves that
    // opening the page clears the mark.
    if (value == 2)
        m_mine->personalInfoWidget()->personalInfoWidget()->setModified(true);
    show(LuMineMenuButtonEnum(value));
    QCOMPARE(m_mine->stack()->currentWidget()->objectName(), page);
    if (value == 2)
        QVERIFY(!m_mine->personalInfoWidget()->personalInfoWidget()->isModified());
    // The long limit is for the rows whose page is loaded by the web engine, which can take
    // seconds to start.
    if (!request.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(requests(request), 1, 15000);
    // Leaves time for a request that should not be there to arrive before the count is taken.
    QTest::qWait(100);
    // Requests of the service's interface only: the web engine may still be fetching for the H5
    // page of an earlier row.
    if (request.isEmpty()) {
        // Each comparison yields 0 or 1, so the sum is the number of requests under the two
        // interface prefixes. One stray "/qm-" request makes it 1 and fails the row.
        int asked = 0;
        for (const lutest::RecordedRequest& r : m_service.requests())
            asked += r.path.startsWith(QLatin1String("/qm-")) || r.path.startsWith(QLatin1String("/file/"));
        QCOMPARE(asked, 0);
    }
    // Back buttons show the menu without asking for the user record again.
    m_service.clearRequests();
    m_mine->backClicked();
    QCOMPARE(m_mine->stack()->currentWidget(), static_cast<QWidget*>(m_mine->menuWidget()));
    // A request is sent asynchronously, so its absence can be judged only after the event loop has
    // run for a moment.
    QTest::qWait(50);
    QCOMPARE(requests(s_userPath), 0);
}

void TestMinePages::rewardTileFollowsUserRecord()
{
    // A menu made after the sign-in shows the student already stored.
    LuStudentMineMenuWidget menu;
    LuPersonalMenuButton* reward = menu.button(LuMineRewardOverviewPage);
    QVERIFY(reward);
    QCOMPARE(reward->number(), MineRoutes::s_awardCount);
    // A tile without a count reports -1, which keeps it apart from a real count of 0.
    QCOMPARE(menu.button(LuMinePersonalInfoPage)->number(), -1);
    QCOMPARE(menu.buttons().size(), 6);
    // The class detail is a page of the stack but has no tile in the menu, so the lookup gives
    // null.
    QVERIFY(!menu.button(LuMineClassDetailPage));
    // userData() is changed as a local copy; the tile follows only when setUserData() hands it
    // back to the store.
    UserData user = m_store->userData();
    user.awardCnt = 0;
    m_store->setUserData(user);
    QCOMPARE(reward->number(), 0);
    // The refresh of the menu brings the service's count.
    show(LuMineMenuPage);
    // The menu inside the stack is compared here, not the local one, because show() acts on the
    // stack.
    QTRY_COMPARE(m_mine->menuWidget()->button(LuMineRewardOverviewPage)->number(), MineRoutes::s_awardCount);
}

void TestMinePages::logoutAsksFirst()
{
    show(LuMinePersonalInfoPage);
    // The page's own request and its answer are let through and cleared first, otherwise the final
    // check for zero requests would count them.
    QTRY_COMPARE(requests(s_userPath), 1);
    QTest::qWait(150);
    m_service.clearRequests();
    // A recognisable token shows the difference between the two answers: after cancel it is still
    // there, after confirm it is empty.
    LuStudentSettings::setAccessToken(QStringLiteral("kept-token"));
    LuChartletButton* logout = m_mine->menuWidget()->logoutButton();
    QCOMPARE(logout->caption(), QStringLiteral("退出"));

    LuMessageBoxView seen;
    // Must be armed before the click. The click returns only once the box has been closed, which
    // is why `seen` can be compared on the line after it.
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("cancelButton"), [&](LuMessageBox* box) { seen = LuMessageBoxDriver::read(box); });
    logout->click();
    QCOMPARE(seen.text, QStringLiteral("是否确定退出登录？"));
    QCOMPARE(seen.confirmCaption, QStringLiteral("是"));
    QCOMPARE(seen.cancelCaption, QStringLiteral("否"));
    QCOMPARE(LuStudentSettings::accessToken(), QStringLiteral("kept-token"));
    QCOMPARE(m_host->m_page, 1);

    // The second round presses the other button. Nothing is read from the box, as its texts were
    // compared above.
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("confirmButton"));
    logout->click();
    QVERIFY(LuStudentSettings::accessToken().isEmpty());
    // Page 0 is what the sign-out asks of the host; init() had set 1, and cancelling left it
    // there.
    QCOMPARE(m_host->m_page, 0);
    // The centre keeps its page, and nothing went to the service.
    QCOMPARE(m_mine->stack()->currentWidget(), static_cast<QWidget*>(m_mine->personalInfoWidget()));
    QTest::qWait(100);
    QCOMPARE(m_service.requests().size(), 0);
}

// Code -1 selects the text about the network; the other failure codes, 500 and even 0, share the
// general text.
void TestMinePages::saveFailureTexts_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("saved") << true << 0 << QString();
    QTest::newRow("no answer") << false << -1 << "保存失败,请检查网络设置!";
    QTest::newRow("refused") << false << 500 << "保存失败!";
    QTest::newRow("picture without address") << false << 0 << "保存失败!";
}

// Emits the controller's signal directly, so the reaction of the pages is tested without an
// upload.
void TestMinePages::saveFailureTexts()
{
    QFETCH(bool, ok);
    QFETCH(int, code);
    QFETCH(QString, text);
    show(LuMinePersonalInfoPage);
    LuMessageBoxView seen;
    // The driver is armed only when a box is expected. Armed for the successful row, it would
    // still be waiting when a later case opens a box.
    if (!ok)
        LuMessageBoxDriver::pressWhenShown(
            QStringLiteral("wideButton"), [&](LuMessageBox* box) { seen = LuMessageBoxDriver::read(box); });
    // The message "<msg>" appears in none of the expected texts: what the user sees is chosen by
    // the code alone.
    emit LuStudentMineController::instance()->sigUploadUserInformationFinished(ok, code, QStringLiteral("<msg>"));
    // For the successful row no box fills `seen`, so its text is still empty and equals the empty
    // string of that row.
    QCOMPARE(seen.text, text);
    if (!ok)
        QCOMPARE(seen.wideCaption, QStringLiteral("确定"));
    // Success leads back to the menu; a failure stays on the profile page, where the user can try
    // again.
    QCOMPARE(m_mine->stack()->currentWidget(),
        ok ? static_cast<QWidget*>(m_mine->menuWidget()) : static_cast<QWidget*>(m_mine->personalInfoWidget()));
}

// Both orders of arrival are run, because the two answers come independently and the header must
// end up the same.
void TestMinePages::recordsFill_data()
{
    QTest::addColumn<bool>("userRecordFirst");
    QTest::newRow("user record, then class records") << true;
    QTest::newRow("class records, then user record") << false;
}

void TestMinePages::recordsFill()
{
    // The header's diamonds and MVP count are the user record's, whenever it arrives; the class
    // records give the completed count alone.
    QFETCH(bool, userRecordFirst);
    LuStudentMineRecordWidget* records = m_mine->recordWidget();
    LuCourseCountTitleWidget* header = records->countTitleWidget();
    UserData user = m_store->userData();
    // Values put straight into the store, without a request: the header must follow the store as
    // soon as it changes.
    user.awardCnt = 12;
    user.mvpCnt = 0;
    m_store->setUserData(user);
    QCOMPARE(header->diamondCount(), 12);
    QCOMPARE(header->mvpCount(), 0);
    if (userRecordFirst) {
        LuStudentMineController::instance()->getUserInformation();
        QTRY_COMPARE(header->diamondCount(), MineRoutes::s_awardCount);
    }
    // Created before the page is shown, so the answer cannot come before the spy listens.
    QSignalSpy answered(LuStudentMineController::instance(), &LuStudentMineController::sigGetCourseRecordListFinished);
    show(LuMineClassRecordPage);
    QVERIFY(answered.wait());
    QCOMPARE(records->recordListWidget()->items().size(), 3);
    QCOMPARE(header->completedCount(), 3);
    // Whatever user record came last is what the header shows; the class records changed nothing of it.
    QCOMPARE(header->diamondCount(), m_store->userData().awardCnt);
    QCOMPARE(header->mvpCount(), m_store->userData().mvpCnt);
    if (!userRecordFirst)
        LuStudentMineController::instance()->getUserInformation();
    QTRY_COMPARE(header->diamondCount(), MineRoutes::s_awardCount);
    QCOMPARE(header->mvpCount(), MineRoutes::s_mvpCount);
    QCOMPARE(header->completedCount(), 3);
    // The grid is as tall as its rows, so the scroll area reaches every tile.
    QTRY_COMPARE(records->recordListWidget()->designSize(), QSize(934, 2 * 524));
    const QList<LuCourseRecordItemButton*> tiles = records->recordListWidget()->items();
    QCOMPARE(tiles.at(0)->title(), QStringLiteral("海洋动物 Marine Mammals"));
    // Tags and entities in a class name stay as plain characters; "&amp;" is not turned into "&".
    QCOMPARE(tiles.at(2)->title(), QStringLiteral("<b>形状</b> <i>Shapes &amp; Sizes</i> of everyday things"));
    QVERIFY(tiles.at(1)->isMvp());

    // A click on a tile stores the id of its record, which is how the detail page knows the chosen
    // class.
    QTest::mouseClick(tiles.at(2), Qt::LeftButton);
    QCOMPARE(m_store->mineSelectedClassSchId(), MineRoutes::s_thirdRecordId);
}

void TestMinePages::manyRecordsReachTheScreen_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("124, 32,488 design pixels high") << 124;
    // 63 rows: 33,012 design pixels, more than a 16-bit size holds.
    QTest::newRow("126") << 126;
    // 250 rows of 524 make 131,000 design pixels, about four times what a signed 16-bit number can
    // hold.
    QTest::newRow("500") << 500;
}

void TestMinePages::manyRecordsReachTheScreen()
{
    QFETCH(int, count);
    const QJsonArray samples = MineRoutes::sampleClassRecords(m_service.baseUrl());
    QJsonArray records;
    // The few sample records are repeated in turn through the modulo, and each copy gets its own
    // id, from 10000 upwards, so no two records share one.
    for (int i = 0; i < count; ++i) {
        QJsonObject record = samples.at(i % samples.size()).toObject();
        record.insert(QStringLiteral("classSchId"), 10000 + i);
        records.append(record);
    }
    Script script;
    script.fixedBody
        = QJsonDocument(QJsonObject { { QStringLiteral("errorCode"), 0 }, { QStringLiteral("success"), true },
                            { QStringLiteral("errorMessage"), QString() }, { QStringLiteral("total"), count },
                            { QStringLiteral("data"), records } })
              .toJson(QJsonDocument::Compact);
    // The scripted body replaces the route's usual answer for this path until init() clears it.
    m_service.script(s_recordsPath, script);
    QSignalSpy answered(LuStudentMineController::instance(), &LuStudentMineController::sigGetCourseRecordListFinished);
    show(LuMineClassRecordPage);
    QVERIFY(answered.wait(15000));
    LuStudentMineRecordWidget* page = m_mine->recordWidget();
    LuCourseRecordListWidget* grid = page->recordListWidget();
    QCOMPARE(grid->items().size(), count);
    QCOMPARE(page->countTitleWidget()->completedCount(), count);

    // The grid is as tall as its rows: the first tile is on screen, and the scroll area reaches the last.
    const LuCourseRecordItemButton* first = grid->items().constFirst();
    const LuCourseRecordItemButton* last = grid->items().constLast();
    // bottom() is the last pixel row inside the tile, so the grid's height must at least reach it.
    // The height check rules out a tile that was squeezed to nothing and would pass for that
    // reason.
    QVERIFY2(last->height() > 0 && grid->height() >= last->geometry().bottom(),
        qPrintable(QStringLiteral("grid %1 high, last tile to %2").arg(grid->height()).arg(last->geometry().bottom())));
    // isVisible() stays true for a tile that is scrolled away. Only the visible region tells
    // whether a part of it is on screen, so the checks below use that.
    QVERIFY(first->isVisible());
    QVERIFY(!first->visibleRegion().isEmpty());
    QVERIFY(last->visibleRegion().isEmpty());
    QScrollBar* bar = page->findChild<QScrollArea*>(QStringLiteral("recordScrollArea"))->verticalScrollBar();
    // At the lowest position the two tiles change roles: the last one shows and the first one does
    // not.
    bar->setValue(bar->maximum());
    QVERIFY(!last->visibleRegion().isEmpty());
    QVERIFY(first->visibleRegion().isEmpty());
    // The page is shared with later cases, so it is scrolled back to the top.
    bar->setValue(0);
    // The integer division rounds an odd count up to a full row: 126 gives 127 / 2 = 63 rows,
    // 33,012 in all.
    QCOMPARE(grid->designSize(), QSize(934, (count + 1) / 2 * 524));
}

// An HTTP error and a successful answer without records lead to different pages, but both must go
// back in the same way.
void TestMinePages::recordFailuresKeepOneBack_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("page");
    QTest::newRow("failure") << false << "LuStudentMineNetErrorWidget";
    QTest::newRow("empty list") << true << "LuStudentMineNullHintWidget";
}

void TestMinePages::recordFailuresKeepOneBack()
{
    QFETCH(bool, empty);
    QFETCH(QString, page);
    Script script;
    if (empty)
        script.fixedBody = QByteArray(R"({"errorCode":0,"success":true,"errorMessage":"","total":0,"data":[]})");
    else
        script.httpStatus = 500;
    m_service.script(s_recordsPath, script);
    QSignalSpy answered(LuStudentMineController::instance(), &LuStudentMineController::sigGetCourseRecordListFinished);
    // The page is entered and fails twice, so anything that piles up with each failure, such as a
    // second connection of the back button, would show in the counts below.
    for (int i = 0; i < 2; ++i) {
        show(LuMineClassRecordPage);
        QVERIFY(answered.wait());
        QCOMPARE(m_mine->stack()->currentWidget()->objectName(), page);
    }
    m_service.clearRequests();
    // Created after the two rounds, so it records only what the back click causes.
    QSignalSpy switched(m_mine->stack(), &QStackedWidget::currentChanged);
    clickBack(m_mine->stack()->currentWidget());
    // One click must cause exactly one page change; two would mean that an intermediate page was
    // shown or the click was handled twice.
    QCOMPARE(switched.size(), 1);
    QCOMPARE(m_mine->stack()->currentWidget(), static_cast<QWidget*>(m_mine->menuWidget()));
    // Unlike backClicked() in pagesAndTheirRequests(), this way back does fetch the user record,
    // once.
    QTRY_COMPARE(requests(s_userPath), 1);
    // The count is taken again after a pause, because a second request could arrive just after the
    // first was seen.
    QTest::qWait(100);
    QCOMPARE(requests(s_userPath), 1);
}

// Tiles are 452 by 478 in two columns, with rows 524 apart. The second column starts at 492 when
// there are just two tiles and at 467 otherwise. Index 499 of 500 is in row 499 / 2 = 249, second
// column.
void TestMinePages::tileGeometry_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("one") << 1 << 0 << QRect(0, 0, 452, 478);
    QTest::newRow("second of two") << 2 << 1 << QRect(492, 0, 452, 478);
    QTest::newRow("second of three") << 3 << 1 << QRect(467, 0, 452, 478);
    QTest::newRow("third of three") << 3 << 2 << QRect(0, 524, 452, 478);
    QTest::newRow("last of 500") << 500 << 499 << QRect(467, 249 * 524, 452, 478);
}

void TestMinePages::tileGeometry()
{
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(QRect, rect);
    QCOMPARE(LuCourseRecordListWidget::tileRect(index, count), rect);
}

namespace {
// Builds records that differ by index only, so record i is the same whatever the count. The host
// ends in ".invalid", a reserved ending that never resolves, so no picture is ever fetched.
LuCourseRecordInfoList sampleRecords(int count)
{
    LuCourseRecordInfoList list;
    for (int i = 0; i < count; ++i) {
        LuCourseRecordInfo record;
        record.classSchId = 100 + i;
        record.courseDetailCnName = QStringLiteral("颜色");
        record.courseDetailEnName = QStringLiteral("Colours %1").arg(i);
        record.courseDetailCoverHPhoto = QStringLiteral("https://pictures.invalid/cover/%1.png").arg(i);
        list.append(record);
    }
    return list;
}
} // namespace

void TestMinePages::tilesArePlacedOnDataAndResize()
{
    // Tiles are in place as soon as the data or the grid's size changes, without waiting for a paint.
    LuCourseRecordListWidget grid;
    // Qt treats the grid as shown, with layout and visibility, but puts no window on the screen.
    grid.setAttribute(Qt::WA_DontShowOnScreen);
    grid.resize(942, 749);
    grid.show();
    grid.setCourseRecordInfoList(sampleRecords(3));
    QList<LuCourseRecordItemButton*> tiles = grid.items();
    QCOMPARE(tiles.size(), 3);
    for (int i = 0; i < tiles.size(); ++i) {
        // The positions equal the design rectangles without any scaling, and are checked straight
        // after the data is set, with no event loop in between.
        QCOMPARE(tiles.at(i)->geometry(), LuCourseRecordListWidget::tileRect(i, 3));
        QVERIFY(tiles.at(i)->isVisible());
    }
    // Twice the design size doubles every tile.
    grid.resize(2 * 934, 2 * 1048);
    QCOMPARE(tiles.at(1)->geometry(), QRect(2 * 467, 0, 2 * 452, 2 * 478));
    QCOMPARE(tiles.at(2)->geometry(), QRect(0, 2 * 524, 2 * 452, 2 * 478));
    // New data: two tiles take the wider spacing.
    grid.setCourseRecordInfoList(sampleRecords(2));
    // The list is taken again because the earlier one belongs to the three records that were just
    // replaced.
    tiles = grid.items();
    // At the same scale the second tile now starts at 2 * 492 = 984 instead of 934.
    QCOMPARE(tiles.at(1)->geometry(), QRect(2 * 492, 0, 2 * 452, 2 * 478));
    QVERIFY(tiles.at(1)->isVisible());
    QVERIFY(grid.isVisible());
}

void TestMinePages::onlyShownTilesAskForPictures()
{
    // Tiles scrolled out of the page ask for no picture; the shown ones ask for theirs once painted.
    QScrollArea area;
    // Not a local object, because the scroll area takes ownership of its widget and deletes it.
    auto* grid = new LuCourseRecordListWidget;
    area.setWidget(grid);
    area.resize(944, 749);
    grid->setCourseRecordInfoList(sampleRecords(10));
    // Ten tiles make five rows, 2620 high, while the area shows about 749. The fourth tile starts
    // at 524 and is partly in view; the tenth starts at 4 * 524 = 2096 and is not.
    grid->resize(934, 5 * 524);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    const QList<LuCourseRecordItemButton*> tiles = grid->items();
    // The address is set only by painting, hence the wait. A list of one record is enough for the
    // comparison, since record 0 is the same in any list.
    QTRY_COMPARE(tiles.at(0)->imageView()->netUrl(), sampleRecords(1).at(0).courseDetailCoverHPhoto);
    // The fourth tile is in the same painted pass as the tenth would be.
    QTRY_VERIFY(!tiles.at(3)->imageView()->netUrl().isEmpty());
    // Checked only after the fourth tile has its address; before that, an empty address might just
    // mean that nothing was painted yet.
    QVERIFY(tiles.at(9)->imageView()->netUrl().isEmpty());
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    QTRY_COMPARE(tiles.at(9)->imageView()->netUrl(), sampleRecords(10).at(9).courseDetailCoverHPhoto);
}

void TestMinePages::tilesShareTheirPictures()
{
    // The wait overlay, built with the main window, holds Qt's pixmap cache at 1 KB; the tiles share
    // one decoded diamond and one MVP picture all the same.
    QCOMPARE(QPixmapCache::cacheLimit(), 1);
    LuCourseRecordListWidget grid;
    grid.setCourseRecordInfoList(sampleRecords(5));
    const QList<LuCourseRecordItemButton*> tiles = grid.items();
    QCOMPARE(tiles.size(), 5);
    const QPixmap diamond = tiles.first()->diamondPicture();
    const QPixmap mvp = tiles.first()->mvpPicture();
    QVERIFY(!diamond.isNull());
    QVERIFY(!mvp.isNull());
    for (const LuCourseRecordItemButton* tile : tiles) {
        // Two pixmaps have the same cache key only if they share the same data, so a separately
        // decoded copy with equal pixels would fail here.
        QCOMPARE(tile->diamondPicture().cacheKey(), diamond.cacheKey());
        QCOMPARE(tile->mvpPicture().cacheKey(), mvp.cacheKey());
    }
}

// Up to five characters a name is shown whole; from the sixth on, the first five are followed by
// three dots. Characters are counted, not bytes or width, so the Chinese name is cut at the same
// place.
void TestMinePages::teacherNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("five") << "Annie"
                          << "Annie";
    QTest::newRow("six") << "Andrew"
                         << "Andre...";
    QTest::newRow("long") << "Christopher"
                          << "Chris...";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("Chinese six") << "克里斯托弗老"
                                 << "克里斯托弗...";
}

void TestMinePages::teacherNames()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(LuCourseRecordItemButton::shownTeacherName(name), shown);
}

// The bar is 900 wide, so the tabs begin at 0, 300 and 600. A border belongs to the tab on its
// right, and the right edge still counts as the last tab. Outside the bar the current tab is kept.
void TestMinePages::tabHitTest_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("type");
    const double w = 900;
    // In the rows inside the bar the current tab differs from the expected one, so returning the
    // current tab by mistake cannot pass.
    QTest::newRow("left edge") << 0.0 << 2 << 0;
    QTest::newRow("first tab") << 100.0 << 1 << 0;
    QTest::newRow("one third") << w / 3 << 0 << 1;
    QTest::newRow("middle") << 450.0 << 0 << 1;
    QTest::newRow("two thirds") << 2 * w / 3 << 0 << 2;
    QTest::newRow("right edge") << w << 0 << 2;
    QTest::newRow("left of the bar") << -1.0 << 1 << 1;
    QTest::newRow("right of the bar") << w + 1 << 2 << 2;
}

void TestMinePages::tabHitTest()
{
    QFETCH(double, x);
    QFETCH(int, current);
    QFETCH(int, type);
    QCOMPARE(LuCourseDetailTitleWidget::typeAt(x, 900, current), type);
}

// The stars are counted in halves: the score is doubled, cut to a whole number and held between 0
// and 10. So 4.9 gives 9.8 and then 9, 7.0 gives 14 and then 10, and -1.0 gives 0.
void TestMinePages::starsFromScore_data()
{
    QTest::addColumn<double>("score");
    QTest::addColumn<int>("stars");
    QTest::newRow("3.5") << 3.5 << 7;
    QTest::newRow("4.9") << 4.9 << 9;
    QTest::newRow("5") << 5.0 << 10;
    QTest::newRow("above five") << 7.0 << 10;
    QTest::newRow("negative") << -1.0 << 0;
}

void TestMinePages::starsFromScore()
{
    QFETCH(double, score);
    QFETCH(int, stars);
    LuHomeworkTryAgainWidget tile;
    tile.setScore(score);
    QCOMPARE(tile.starScoreWidget()->score(), stars);
}

void TestMinePages::agreementLeadsBackToAbout()
{
    show(LuMineAboutPage);
    QCOMPARE(LuAboutWidget::productLine(), QStringLiteral("Quillmate英语  V8.18.pm"));
    LuAboutWidget* about = m_mine->aboutWidget()->aboutWidget();
    QCOMPARE(about->agreeButton()->text(), QStringLiteral("《Quillmate英语用户服务协议》"));
    // The button takes the same way a user would; the second half of the case opens the page
    // through show() instead.
    about->agreeButton()->click();
    QCOMPARE(m_mine->stack()->currentWidget()->objectName(), QStringLiteral("LuStudentMineAgreementWidget"));
    QTRY_COMPARE_WITH_TIMEOUT(requests(QStringLiteral("/pay/customerrules")), 1, 15000);
    clickBack(m_mine->stack()->currentWidget());
    QCOMPARE(m_mine->stack()->currentWidget()->objectName(), QStringLiteral("LuStudentMineAboutWidget"));
    // Also when the agreement was opened from elsewhere.
    show(LuMineUserAgreementPage);
    clickBack(m_mine->stack()->currentWidget());
    QCOMPARE(m_mine->stack()->currentWidget()->objectName(), QStringLiteral("LuStudentMineAboutWidget"));
    // The log was not cleared in between, so 2 means that the second opening loaded the page
    // again.
    QTRY_COMPARE_WITH_TIMEOUT(requests(QStringLiteral("/pay/customerrules")), 2, 15000);
}

void TestMinePages::agreementLinkShowsWhole()
{
    show(LuMineAboutPage);
    LuAboutWidget* about = m_mine->aboutWidget()->aboutWidget();
    QTRY_VERIFY(about->isVisible());
    // The panel is drawn into an image, so the check sees the pixels of the text and not just the
    // sizes the widget reports.
    const QImage picture = about->grab().toImage();
    const QRect box = about->agreeButton()->geometry();
    // Where the link's line lies: from its place in the panel, at the panel's scale.
    const double s = about->width() / 952.0;
    QCOMPARE(box.left(), int(52 * s));
    // The height may be off by two pixels, as the centre of a box is itself rounded.
    QVERIFY(std::abs(box.center().y() - int(544 * s)) <= 2);
    // The whole text lies inside the box: a text cut at the box's ends reaches its edges.
    const QColor panel = picture.pixelColor(box.left() - 1, box.center().y());
    const QRect ink = LuPictureCheck::inkBounds(picture, box, panel);
    // Without this, an empty or nearly empty text would lie inside the box and pass the last
    // check.
    QVERIFY(ink.width() > box.width() / 2);
    QString seen;
    // The temporary QDebug writes into the string and is finished at the end of the statement, so
    // the text is complete when it is used below.
    QDebug(&seen) << "text" << ink << "in" << box;
    // The box is made one pixel smaller on each side, so text that touches the edge counts as cut
    // off.
    QVERIFY2(box.adjusted(1, 1, -1, -1).contains(ink), qPrintable(seen));
}

void TestMinePages::previewCompletionPrompt()
{
    // Any page but 1 would do; it makes the return to page 1 at the end visible.
    m_host->m_page = 3;
    LuMessageBoxView seen;
    bool shadeWhileAsked = false;
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("wideButton"), [&](LuMessageBox* box) {
        seen = LuMessageBoxDriver::read(box);
        // Read inside the callback because the shade is on only while the box is open; after
        // previewCompleted() returns it is off again.
        shadeWhileAsked = m_host->isShadeOn();
    });
    LuStudentMineController::previewCompleted();
    QCOMPARE(seen.text, QStringLiteral("完成预习"));
    QCOMPARE(seen.wideCaption, QStringLiteral("完成"));
    QVERIFY(shadeWhileAsked);
    QVERIFY(!m_host->isShadeOn());
    QCOMPARE(m_host->m_page, 1);
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMinePages)
#include "tst_minepages.moc"
