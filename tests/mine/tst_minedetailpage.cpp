/*
 * Drives the real page widgets with clicks and signals while a local HTTP service answers their
 * requests, then checks widget state, stored data and the requests that arrived. The cases share
 * one service, one window and the application's singletons, so init() returns to the records page
 * and empties scripts and request counts before each of them. A case usually opens a lesson
 * through openDetail(), switches tabs with clickTab() and waits on a controller's finished signal.
 * Failures are scripted per path on the service, and the homework start is observed through
 * signals of the global hub.
 */
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

#include "app/lucentralwidget.h"
#include "app/lumainwindow.h"
#include "core/globalsignal.h"
#include "core/lupathmanager.h"
#include "core/luserversettings.h"
#include "homework/luaudioinputcontroller.h"
#include "homework/lumediaplayercontroller.h"
#include "homework/luperfromanceitemwidget.h"
#include "homework/luperfromancelistwidget.h"
#include "homework/luprepareplayerwidget.h"
#include "homework/lustarscorewidget.h"
#include "homeworkroutes.h"
#include <httplib.h>
#include "localservice.h"
#include "mine/lucoursedetailtitlewidget.h"
#include "mine/luhomeworktryagainwidget.h"
#include "mine/lupreviewdatawidget.h"
#include "widgets/luimageview.h"
#include "mine/lustudentminecontroller.h"
#include "mine/lustudentminecoursedetailwidget.h"
#include "mine/lustudentmineneterrorwidget.h"
#include "mine/lustudentminerecordwidget.h"
#include "mine/lustudentminewidget.h"
#include "mineroutes.h"
#include "model/lustudentdatamanager.h"
#include "studentroutes.h"
#include "support/fulldisk.h"
#include "support/messageboxdriver.h"
#include "support/testaudio.h"
#include "widgets/luchartletbutton.h"
#include "widgets/luntitlewidget.h"

using lutest::HomeworkRoutes;
using lutest::LocalService;
using lutest::MineRoutes;
using lutest::Script;
using lutest::StudentRoutes;

namespace {

const QString s_recordsPath = QStringLiteral("/qm-client/stu-lesson-detail/%1").arg(StudentRoutes::s_sampleStudentId);
const QString s_performancePath = QStringLiteral("/qm-client/stu-lesson-detail/listOnSameClass");
const QString s_homeworkPath = QStringLiteral("/qm-client/stu-work-detail/getByStuIdAndClassSchId");
const QString s_workListPath = QString::fromLatin1(HomeworkRoutes::s_workListPath);

QString lessonPath(int classSchId)
{
    return QStringLiteral("/qm-client/class-sch/%1").arg(classSchId);
}

// A page host that only remembers the page asked for.
class PageHost : public LuCentralWidget {
public:
    // Nothing is switched here. The number is only stored, so a case can set m_page to a known
    // value, trigger a click and read which page was requested.
    void setCurrentPage(int page) override { m_page = page; }
    int currentPage() override { return m_page; }
    int m_page = 1;
};

// The hub's homework hand-over, in the order it was announced.
class HandOver : public QObject {
public:
    // Passing this as context ends the connections when the recorder is destroyed, so one case's
    // recorder gets nothing from later cases. Each signal appends one entry, which makes a
    // repeated or misplaced step visible when the list is compared.
    HandOver()
    {
        GlobalSignal* hub = GlobalSignal::instance();
        connect(hub, &GlobalSignal::userActionButtonClick, this,
            [this](LuUserActionButtonEnum area) { steps << QStringLiteral("area %1").arg(int(area)); });
        connect(hub, &GlobalSignal::afterClassPageChange, this,
            [this](LuAfterClassPageEnum page) { steps << QStringLiteral("after-class page %1").arg(int(page)); });
        connect(hub, &GlobalSignal::startSubject, this, [this] { steps << QStringLiteral("start"); });
    }
    QStringList steps;
};

// One complete homework start. Comparing the whole list checks order and count together: a second
// start would give six entries instead of three.
const QStringList s_handOver
    = { QStringLiteral("area 1"), QStringLiteral("after-class page 0"), QStringLiteral("start") };

} // namespace

// The class detail inside the personal-centre stack, against the local service: the tabs and their
// requests, the three tiles, the homework start with its device checks, and the failures.
class TestMineDetailPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void openedFromARecord();
    void tabsAskForTheirData_data();
    void tabsAskForTheirData();
    void homeworkTile_data();
    void homeworkTile();
    void previewTileOpensTheVideo();
    void ownCardLeadsToTheHomework();
    void failures_data();
    void failures();
    void homeworkStartsOnce();
    void workListFailureIsReported();
    void workListOnFullDiskIsNamed();
    void noMicrophoneNoStart();
    void leavingForTheRecordsStopsTheWork();

private:
    // Counts what has arrived since the last clearRequests(), not since the program began.
    // Requests arrive asynchronously, so callers expecting one poll with QTRY_COMPARE.
    int requests(const QString& path) const { return m_service.requestsTo(path).size(); }
    // Looked up on each call through m_mine, so it can be used only after initTestCase() has built
    // that widget.
    LuStudentMineCourseDetailWidget* detail() const { return m_mine->courseDetailWidget(); }
    // Picks a record as a click on its tile does, then waits for the performance answer.
    void openDetail(int classSchId);
    void clickTab(int type);
    void showHomeworkOf(int classSchId);
    LuPerfromanceItemWidget* card(const QString& enName) const;

    LocalService m_service;
    // Both route objects are constructed on m_service and declared after it. Members are destroyed
    // in reverse order, so the routes go before the service they were given.
    std::unique_ptr<HomeworkRoutes> m_homework;
    std::unique_ptr<MineRoutes> m_mineRoutes;
    PageHost* m_host = nullptr;
    LuStudentMineWidget* m_mine = nullptr;
    LuStudentDataManager* m_store = nullptr;
};

void TestMineDetailPage::initTestCase()
{
    // Routes and the media folder are registered before start(), so the service has its answers in
    // place when the first request comes in.
    StudentRoutes::install(m_service);
    m_homework = std::make_unique<HomeworkRoutes>(m_service);
    m_mineRoutes = std::make_unique<MineRoutes>(m_service);
    // The lessons' preview videos, made at build time.
    m_service.serveFolder(QStringLiteral("/media"), QStringLiteral(LU_MEDIA_DIR));
    QVERIFY(m_service.start());
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    // The server model is written and synced first because serverGroup() is called next and its
    // result forms the key under which the address is stored.
    settings.setValue(QStringLiteral("App/ServerModel"), 0);
    settings.sync();
    // The address is known only once the service has started, and it must be in the settings
    // before the singletons and widgets below begin to make requests.
    settings.setValue(LuServerSettings::serverGroup() + QStringLiteral("/serverApi"), m_service.baseUrl());
    settings.sync();
    LuPathManager::instance();
    m_store = LuStudentDataManager::instance();
    UserData user;
    // The same student id is part of the records path and belongs to the own card, \"Tom\", which
    // the cases look for by name.
    user.id = StudentRoutes::s_sampleStudentId;
    user.enName = QStringLiteral("Tom");
    user.accessToken = LocalService::sampleToken();
    m_store->setUserData(user);
    LuMainWindow* window = LuMainWindow::instance();
    // The recording host takes the central place before the page is built in it, so page changes
    // asked for by the widgets end up in m_page.
    m_host = new PageHost;
    window->setCentralWidget(m_host);
    m_mine = new LuStudentMineWidget(m_host);
    m_mine->resize(1345, 1020);
    m_mine->show();
    window->resize(1600, 1100);
    window->show();
    // Cases send mouse clicks, check isVisible() and grab pixels, all of which need a window that
    // is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void TestMineDetailPage::init()
{
    // Answers to the previous case's requests land first.
    QTest::qWait(150);
    // Going back to the records page gives the next openDetail() a real page change, and the
    // detail asks for its data when it is shown.
    m_mine->setStackCurrentWidget(LuMineClassRecordPage);
    QTRY_COMPARE(m_mine->recordWidget()->isVisible(), true);
    QTest::qWait(150);
    // Cleared last, after the second wait, so that requests caused by showing the records page are
    // not counted in the case. Clearing scripts also removes failures or delays left by the
    // previous case.
    m_service.clearScripts();
    m_service.clearRequests();
}

void TestMineDetailPage::openDetail(int classSchId)
{
    // The spy exists before the signals are emitted, so an answer cannot slip by unseen. A failed
    // check here returns only from this helper: the test is marked failed, but the calling case
    // carries on.
    QSignalSpy answered(
        LuStudentMineController::instance(), &LuStudentMineController::sigGetCoursePerformanceInfoListFinished);
    // The id has to go out before the page change, because showing the detail immediately asks for
    // the performance of the stored class.
    emit m_mine->recordWidget()->sigItemClicked(classSchId);
    emit m_mine->recordWidget()->sigChangeStackedWidget(LuMineClassDetailPage);
    QVERIFY(answered.wait());
}

void TestMineDetailPage::clickTab(int type)
{
    LuCourseDetailTitleWidget* tabs = detail()->detailTitleWidget();
    // Aims at the middle of one of three equal tabs, with type counted from 0. For a width of 600,
    // types 0, 1 and 2 give x = 100, 300 and 500. Another number of tabs or another enum order
    // needs a new formula.
    const int x = tabs->width() * (2 * type + 1) / 6;
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, QPoint(x, tabs->height() / 2));
}

void TestMineDetailPage::showHomeworkOf(int classSchId)
{
    openDetail(classSchId);
    // Created after openDetail() and before the click, so it covers exactly the homework request
    // made by the tab.
    QSignalSpy answered(LuStudentMineController::instance(), &LuStudentMineController::sigGetHomeworkDetailFinished);
    clickTab(CourseDetailHomework);
    QVERIFY(answered.wait());
}

LuPerfromanceItemWidget* TestMineDetailPage::card(const QString& enName) const
{
    // Returns the first card whose English name matches, or null when there is none, so callers
    // check the result before using it.
    for (LuPerfromanceItemWidget* item : detail()->performanceListWidget()->items())
        if (item->data().stuEnName == enName)
            return item;
    return nullptr;
}

void TestMineDetailPage::openedFromARecord()
{
    // What a click on a tile of the records page emits: the id is stored before the detail asks for
    // anything.
    QSignalSpy answered(
        LuStudentMineController::instance(), &LuStudentMineController::sigGetCoursePerformanceInfoListFinished);
    emit m_mine->recordWidget()->sigItemClicked(StudentRoutes::s_secondRecordId);
    emit m_mine->recordWidget()->sigChangeStackedWidget(LuMineClassDetailPage);
    // Checked before waiting for the answer: the stack has to switch during the emit itself, not
    // when the data arrives.
    QCOMPARE(m_mine->stack()->currentWidget(), static_cast<QWidget*>(detail()));
    QVERIFY(answered.wait());
    QCOMPARE(m_store->mineSelectedClassSchId(), StudentRoutes::s_secondRecordId);
    const QList<lutest::RecordedRequest> asked = m_service.requestsTo(s_performancePath);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().query.contains(QStringLiteral("classSchId=%1").arg(StudentRoutes::s_secondRecordId)),
        qPrintable(asked.first().query));
    QCOMPARE(detail()->detailTitleWidget()->currentType(), int(CourseDetailPerformance));
    QCOMPARE(detail()->detailStack()->currentWidget(), static_cast<QWidget*>(detail()->performanceListWidget()));
    // The service lists a classmate first; the own card leads.
    const QList<LuPerfromanceItemWidget*> cards = detail()->performanceListWidget()->items();
    QCOMPARE(cards.size(), 3);
    QCOMPARE(cards.at(0)->data().stuEnName, QStringLiteral("Tom"));
    QVERIFY(cards.at(0)->data().isCurrentStudent);
    QCOMPARE(cards.at(1)->data().stuEnName, QStringLiteral("Lily"));

    // Every showing starts again on the performance tab and asks again.
    clickTab(CourseDetailPreview);
    QTRY_COMPARE(requests(lessonPath(StudentRoutes::s_secondRecordId)), 1);
    // The page is left while the preview tab is active. Otherwise finding the performance tab
    // after the return would prove nothing.
    m_mine->setStackCurrentWidget(LuMineClassRecordPage);
    QTest::qWait(150);
    m_service.clearRequests();
    // No record is picked this time. The id stored earlier is still in place, and showing the page
    // is enough to trigger the request.
    m_mine->setStackCurrentWidget(LuMineClassDetailPage);
    QCOMPARE(detail()->detailTitleWidget()->currentType(), int(CourseDetailPerformance));
    QTRY_COMPARE(requests(s_performancePath), 1);
}

void TestMineDetailPage::tabsAskForTheirData_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("tile");
    // The tile column holds the object name of the widget expected on top of the detail stack, not
    // its type.
    QTest::newRow("performance") << int(CourseDetailPerformance) << s_performancePath << "LuPerfromanceListWidget";
    QTest::newRow("preview") << int(CourseDetailPreview) << lessonPath(StudentRoutes::s_firstRecordId)
                             << "LuPreviewDataWidget";
    QTest::newRow("homework") << int(CourseDetailHomework) << s_homeworkPath << "LuHomeworkTryAgainWidget";
}

void TestMineDetailPage::tabsAskForTheirData()
{
    QFETCH(int, type);
    QFETCH(QString, path);
    QFETCH(QString, tile);
    openDetail(StudentRoutes::s_firstRecordId);
    // openDetail() has already fetched the performance list. Without clearing, the performance row
    // would start at one request and the counts of 1 and 2 below would not fit.
    m_service.clearRequests();
    clickTab(type);
    QCOMPARE(detail()->detailTitleWidget()->currentType(), type);
    QCOMPARE(detail()->detailStack()->currentWidget()->objectName(), tile);
    QTRY_COMPARE(requests(path), 1);
    // Releasing on the tab already shown asks again.
    clickTab(type);
    QTRY_COMPARE(requests(path), 2);
}

void TestMineDetailPage::homeworkTile_data()
{
    QTest::addColumn<int>("classSchId");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("stars");
    QTest::addColumn<QString>("title");
    QTest::newRow("never done") << StudentRoutes::s_firstRecordId << "开始" << 0 << "海洋动物 Marine Mammals";
    QTest::newRow("done, with work audio")
        << StudentRoutes::s_secondRecordId << "再试一次" << int(MineRoutes::s_doneHomeworkScore * 2) << "颜色 Colours";
    // The tags are part of the expected text. The title has to show them literally, which is why
    // the case also checks for the plain text format.
    QTest::newRow("names with markup") << MineRoutes::s_thirdRecordId << "开始" << 0 << "<b>形状</b> <i>Shapes</i>";
}

void TestMineDetailPage::homeworkTile()
{
    QFETCH(int, classSchId);
    QFETCH(QString, button);
    QFETCH(int, stars);
    QFETCH(QString, title);
    showHomeworkOf(classSchId);
    LuHomeworkTryAgainWidget* tile = detail()->homeworkWidget();
    QVERIFY(tile->isVisible());
    QCOMPARE(tile->buttonText(), button);
    QCOMPARE(tile->starScoreWidget()->score(), stars);
    QCOMPARE(tile->titleLabel()->text(), title);
    QCOMPARE(tile->titleLabel()->textFormat(), Qt::PlainText);
}

void TestMineDetailPage::previewTileOpensTheVideo()
{
    LuPreparePlayerWidget player;
    m_store->setPreparePlayerWidget(&player);
    // Declared after player, so it runs first on every way out, including a failed check. The
    // store therefore lets go of the pointer before the local widget is destroyed.
    auto forget = qScopeGuard([this] { m_store->setPreparePlayerWidget(nullptr); });
    openDetail(StudentRoutes::s_secondRecordId);
    QSignalSpy answered(LuStudentMineController::instance(), &LuStudentMineController::sigGetCourseDetailFinished);
    clickTab(CourseDetailPreview);
    QVERIFY(answered.wait());
    LuPreviewDataWidget* tile = detail()->previewDataWidget();
    const LuCourseDetailInfo lesson = m_store->mineCourseDetailInfo();
    // Makes sure the stored lesson really was filled; with empty names the title comparison below
    // would say little.
    QVERIFY(!lesson.courseCnName.isEmpty());
    QCOMPARE(tile->title(), lesson.courseCnName + QLatin1Char(' ') + lesson.courseEnName);

    // The play button is transparent: beside its icon the tile shows through it unchanged.
    QPushButton* play = tile->playButton();
    QTRY_VERIFY(play->isVisible());
    // The picture must be loaded before the first grab. If it arrived between the two grabs, its
    // pixels would be counted as hidden by the button.
    QTRY_VERIFY_WITH_TIMEOUT(!tile->imageView()->imagePath().isEmpty(), 10000);
    const QImage withButton = tile->grab().toImage();
    play->hide();
    const QImage without = tile->grab().toImage();
    play->show();
    // The icon is taken as centred in the button: with a centre of (200, 150) and an icon of 60 by
    // 60 it starts at (170, 120). The loop widens it by 2 pixels on each side, to 64 by 64 from
    // (168, 118), so soft edges do not count.
    const QRect icon(
        play->geometry().center() - QPoint(play->iconSize().width(), play->iconSize().height()) / 2, play->iconSize());
    int changed = 0;
    // Button coordinates are used directly as pixel positions in the grabs. That fits a button
    // placed directly in the tile and a device pixel ratio of 1. Each pixel outside the icon that
    // differs adds one to changed.
    for (int y = play->y(); y < play->y() + play->height(); ++y) {
        for (int x = play->x(); x < play->x() + play->width(); ++x)
            changed += !icon.adjusted(-2, -2, 2, 2).contains(x, y) && withButton.pixel(x, y) != without.pixel(x, y);
    }
    QVERIFY2(changed == 0, qPrintable(QStringLiteral("%1 pixels of the tile hidden by the button").arg(changed)));

    // The play button hands the lesson's preview video to the preview page, which then opens it.
    m_host->m_page = 1;
    tile->playButton()->click();
    QCOMPARE(m_host->m_page, 3);
    // Opening the video takes time, so it is polled, while the page number above is compared at
    // once because click() runs its slots directly.
    QTRY_VERIFY_WITH_TIMEOUT(player.isOpened(), 15000);
    QCOMPARE(lesson.courseDetailPrepareUrl, m_service.baseUrl() + QStringLiteral("/media/colours.webm"));
    m_host->m_page = 1;
}

void TestMineDetailPage::ownCardLeadsToTheHomework()
{
    openDetail(StudentRoutes::s_firstRecordId);
    LuPerfromanceItemWidget* own = card(QStringLiteral("Tom"));
    QVERIFY(own);
    QCOMPARE(own->aheadButton()->text(), QStringLiteral("暂无作品 前往作业"));
    // Dropped so that the single homework request counted below can only come from pressing the
    // card's button.
    m_service.clearRequests();
    own->aheadButton()->click();
    QCOMPARE(detail()->detailTitleWidget()->currentType(), int(CourseDetailHomework));
    QCOMPARE(detail()->detailStack()->currentWidget(), static_cast<QWidget*>(detail()->homeworkWidget()));
    QTRY_COMPARE(requests(s_homeworkPath), 1);
}

void TestMineDetailPage::failures_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("path");
    // Chooses the kind of failure: true answers with HTTP status 500, false sends error code 5001
    // in place of an HTTP error.
    QTest::addColumn<bool>("httpFailure");
    QTest::newRow("performance, no answer") << int(CourseDetailPerformance) << s_performancePath << true;
    QTest::newRow("performance, refused") << int(CourseDetailPerformance) << s_performancePath << false;
    QTest::newRow("preview") << int(CourseDetailPreview) << lessonPath(StudentRoutes::s_secondRecordId) << true;
    QTest::newRow("homework") << int(CourseDetailHomework) << s_homeworkPath << false;
}

void TestMineDetailPage::failures()
{
    QFETCH(int, type);
    QFETCH(QString, path);
    QFETCH(bool, httpFailure);
    // The tiles first hold the second class's content.
    openDetail(StudentRoutes::s_secondRecordId);
    LuStudentMineController* controller = LuStudentMineController::instance();
    // Both spies are reused further down. wait() waits for a new emission, so the ones from this
    // first, successful visit do not satisfy the later check.
    QSignalSpy preview(controller, &LuStudentMineController::sigGetCourseDetailFinished);
    QSignalSpy homework(controller, &LuStudentMineController::sigGetHomeworkDetailFinished);
    clickTab(CourseDetailPreview);
    QVERIFY(preview.wait());
    clickTab(CourseDetailHomework);
    QVERIFY(homework.wait());
    // Taken while both tiles are filled, as the reference for what must still be there after the
    // failure.
    const QString previewTitle = detail()->previewDataWidget()->title();
    const QString homeworkTitle = detail()->homeworkWidget()->titleLabel()->text();
    const int cards = detail()->performanceListWidget()->items().size();

    Script script;
    if (httpFailure)
        script.httpStatus = 500;
    else
        script.errorCode = 5001;
    if (type == CourseDetailPerformance) {
        // A failed performance list covers the page with the error page titled "上课详情"; its
        // back reloads the class records.
        m_mine->setStackCurrentWidget(LuMineClassRecordPage);
        QTest::qWait(150);
        m_service.script(path, script);
        QSignalSpy answered(
            LuStudentMineController::instance(), &LuStudentMineController::sigGetCoursePerformanceInfoListFinished);
        m_mine->setStackCurrentWidget(LuMineClassDetailPage);
        QVERIFY(answered.wait());
        QCOMPARE(m_mine->stack()->currentWidget(), static_cast<QWidget*>(m_mine->netErrorWidget()));
        QCOMPARE(m_mine->netErrorWidget()->title(), QStringLiteral("上课详情"));
        // Cleared just before the back signal, so the one request for the records is the reload it
        // causes.
        m_service.clearRequests();
        auto* bar = m_mine->netErrorWidget()->findChild<LuNTitleWidget*>(QStringLiteral("titleBar"));
        QVERIFY(bar);
        emit bar->sigLeftButtonClick();
        QCOMPARE(m_mine->stack()->currentWidget(), static_cast<QWidget*>(m_mine->recordWidget()));
        QTRY_COMPARE(requests(s_recordsPath), 1);
        return;
    }
    m_service.script(path, script);
    // For the homework row this tab is already showing, and a click on the current tab asks again.
    // For the preview row it switches back from the homework tab.
    clickTab(type);
    // The finished signal is expected for failed requests too; a controller that announced only
    // successes would let this wait run out.
    QVERIFY(type == CourseDetailPreview ? preview.wait() : homework.wait());
    // The page stays with the content it had.
    QCOMPARE(m_mine->stack()->currentWidget(), static_cast<QWidget*>(detail()));
    QCOMPARE(detail()->previewDataWidget()->title(), previewTitle);
    QCOMPARE(detail()->homeworkWidget()->titleLabel()->text(), homeworkTitle);
    QCOMPARE(detail()->performanceListWidget()->items().size(), cards);
}

void TestMineDetailPage::homeworkStartsOnce()
{
    // The start checks the audio devices first, so without the test sound server the outcome would
    // depend on the machine.
    if (!LuTestAudio::available())
        QSKIP("the test sound server is needed");
    showHomeworkOf(StudentRoutes::s_secondRecordId);
    Script slow;
    // The delay keeps the first download open while the second click arrives. With an instant
    // answer the two clicks could count as two separate starts.
    slow.delayMs = 800;
    m_service.script(s_workListPath, slow);
    HandOver handOver;
    QSignalSpy finished(LuStudentMineController::instance(), &LuStudentMineController::sigGetSubjectInfoFinished);
    // "再试一次" twice while the work list downloads: one download, one start.
    LuChartletButton* button = detail()->homeworkWidget()->tryAgainButton();
    button->click();
    button->click();
    QVERIFY(finished.wait());
    // Gives a wrongly started second download time to show itself before the counts of one are
    // checked.
    QTest::qWait(300);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(requests(s_workListPath), 1);
    QCOMPARE(handOver.steps, s_handOver);
    QCOMPARE(m_store->homeworkOrigin(), LuUserActionMine);
    QVERIFY(!m_store->subjectInfoList().isEmpty());

    // Once answered, a new press starts again.
    m_service.clearScripts();
    // Emptied so that the next comparison sees only the second start; otherwise the list would
    // hold six entries.
    handOver.steps.clear();
    button->click();
    QVERIFY(finished.wait());
    QCOMPARE(handOver.steps, s_handOver);
}

void TestMineDetailPage::workListFailureIsReported()
{
    if (!LuTestAudio::available())
        QSKIP("the test sound server is needed");
    showHomeworkOf(StudentRoutes::s_secondRecordId);
    Script broken;
    broken.httpStatus = 500;
    m_service.script(s_workListPath, broken);
    HandOver handOver;
    LuMessageBoxView seen;
    // Arranged before the click, because the box appears as a result of it. The callback copies
    // the texts into seen while the box still exists, and seen is captured by reference, so it has
    // to outlive the box.
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("wideButton"), [&](LuMessageBox* box) { seen = LuMessageBoxDriver::read(box); }, 10000);
    QSignalSpy finished(LuStudentMineController::instance(), &LuStudentMineController::sigGetSubjectInfoFinished);
    detail()->homeworkWidget()->tryAgainButton()->click();
    QVERIFY(finished.wait());
    // Polled because the box may be read only after the finished signal has ended the wait above.
    QTRY_COMPARE(seen.text, QStringLiteral("获取数据失败,请检查网络设置!"));
    QCOMPARE(seen.wideCaption, QStringLiteral("确定"));
    QVERIFY(handOver.steps.isEmpty());
    QCOMPARE(m_mine->stack()->currentWidget(), static_cast<QWidget*>(detail()));
}

void TestMineDetailPage::workListOnFullDiskIsNamed()
{
    if (!LuTestAudio::available())
        QSKIP("the test sound server is needed");
    showHomeworkOf(StudentRoutes::s_secondRecordId);
    HandOver handOver;
    LuMessageBoxView seen;
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("wideButton"), [&](LuMessageBox* box) { seen = LuMessageBoxDriver::read(box); }, 10000);
    QSignalSpy finished(LuStudentMineController::instance(), &LuStudentMineController::sigGetSubjectInfoFinished);
    {
        // The block scope ties the blocked folder to the download: it stays unusable until the
        // finished signal has come, and is released before the message is compared. No script is
        // set, so the service itself answers normally.
        LuBlockedFolder folder(LuPathManager::instance()->privateTempDir());
        QVERIFY(folder.isBlocked());
        detail()->homeworkWidget()->tryAgainButton()->click();
        // The failure may be announced during the click itself. The spy then already holds one
        // entry, and wait() alone would time out waiting for another.
        QVERIFY(finished.size() == 1 || finished.wait());
    }
    QTRY_COMPARE(seen.text, QStringLiteral("本地存储空间不足或不可写"));
    QVERIFY(handOver.steps.isEmpty());
    QCOMPARE(m_mine->stack()->currentWidget(), static_cast<QWidget*>(detail()));
}

void TestMineDetailPage::noMicrophoneNoStart()
{
    if (!LuTestAudio::available())
        QSKIP("the test sound server is needed");
    showHomeworkOf(StudentRoutes::s_secondRecordId);
    LuMicrophoneUnplugged microphone;
    QVERIFY(microphone.unplugged());
    // Polled because the application may notice the missing device only a little later. Clicking
    // earlier could still find a microphone and start the homework.
    QTRY_VERIFY(!LuAudioInputController::hasAudioInputDevice());
    HandOver handOver;
    LuMessageBoxView seen;
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("wideButton"), [&](LuMessageBox* box) { seen = LuMessageBoxDriver::read(box); });
    detail()->homeworkWidget()->tryAgainButton()->click();
    // Compared without polling: the device check has to show its box, and have it read and closed,
    // before click() returns.
    QCOMPARE(seen.text, QStringLiteral("未检测到麦克风,请插入设备后重试"));
    QCOMPARE(seen.wideCaption, QStringLiteral("确认"));
    // A count of zero would be met trivially right after the click, so a stray request gets some
    // time to arrive first.
    QTest::qWait(200);
    QCOMPARE(requests(s_workListPath), 0);
    QVERIFY(handOver.steps.isEmpty());
}

void TestMineDetailPage::leavingForTheRecordsStopsTheWork()
{
    if (!LuTestAudio::available())
        QSKIP("the test sound server is needed");
    openDetail(StudentRoutes::s_secondRecordId);
    LuPerfromanceItemWidget* lily = card(QStringLiteral("Lily"));
    QVERIFY(lily);
    QVERIFY(lily->playerButton()->isVisible());
    lily->playerButton()->click();
    // The card's own state and the shared media player are checked separately, so the case begins
    // with sound really playing and not just with a changed button.
    QTRY_COMPARE_WITH_TIMEOUT(lily->playerState(), 1, 10000);
    QTRY_COMPARE(LuMediaPlayerController::instance()->state(), QMediaPlayer::PlayingState);
    // The back button of the title bar.
    auto* bar = detail()->findChild<LuNTitleWidget*>(QStringLiteral("titleBar"));
    QVERIFY(bar);
    emit bar->sigLeftButtonClick();
    QCOMPARE(m_mine->stack()->currentWidget(), static_cast<QWidget*>(m_mine->recordWidget()));
    // The card is read after its page has been left, so leaving must not delete it. Once its state
    // is back to 0 the shared player has to be stopped already, which is why the next line does
    // not poll.
    QTRY_COMPARE(lily->playerState(), 0);
    QCOMPARE(LuMediaPlayerController::instance()->state(), QMediaPlayer::StoppedState);
}

// Supplies main() with an application object and runs the private slots as cases. The moc include
// after it is needed because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_MAIN(TestMineDetailPage)
#include "tst_minedetailpage.moc"
