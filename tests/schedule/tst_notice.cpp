// The notice area against the local service: the two-stage load under one wait overlay, the
// numbered rows with locks, the detail pager that skips locked lessons, and lists that shrink.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

#include "app/lumainwindow.h"
#include "core/luutils.h"
#include "frame/lustudentwidget.h"
#include "model/lustudentdatamanager.h"
#include "schedule/lucoursepartdetailwidget.h"
#include "schedule/lucoursepartdetailwidgetview.h"
#include "schedule/lulessoninfolistwidget.h"
#include "schedule/lulessoninfowidget.h"
#include "schedule/lustudentnoticeclassdetailwidget.h"
#include "schedule/lustudentnoticeclasslistwidget.h"
#include "schedule/lustudentnoticeclasswidget.h"
#include "schedule/lustudentnoticecontroller.h"
#include "schedulefixture.h"
#include "scheduleroutes.h"
#include "support/messageboxdriver.h"
#include "support/picturecheck.h"

using lutest::ScheduleRoutes;

namespace {
const QString kCoursesPath = QStringLiteral("/qm-client/course-info");

// One lesson per flag, with ids from 1: { true, false, true } gives lessons 1, 2 and 3 with the
// second locked. An index is therefore always one less than the id and the number in the name.
LuCoursePartDetailInfoList parts(const QList<bool>& unlocked)
{
    LuCoursePartDetailInfoList list;
    for (int i = 0; i < unlocked.size(); ++i) {
        LuCoursePartDetailInfo part;
        part.id = i + 1;
        part.cnName = QStringLiteral("第%1课").arg(i + 1);
        part.enName = QStringLiteral("Lesson %1").arg(i + 1);
        part.isUse = unlocked.at(i);
        list.append(part);
    }
    return list;
}

// Counts the resizes of one widget.
class ResizeCounter : public QObject {
public:
    // The counter has to be destroyed before or with the widget's use of it; Qt drops an event
    // filter by itself when the filter object dies.
    explicit ResizeCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Resize ? 1 : 0;
        // False passes the event on, so the watched widget is laid out just as it would be without
        // the counter.
        return false;
    }
};
} // namespace

// The cases build on one another and there is no init(): the row opened in
// rowOpensDetailWithPageNumber() is the page that the cases up to backReloads() look at. Their
// order matters, and a case that counts requests clears them itself.
class TestNotice : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void enteringLoadsCourseThenLessons();
    void lockedRowIsRefused();
    void rowOpensDetailWithPageNumber();
    void pageButtonsShowWhole();
    void pageNumbersShowWhole();
    void detailSkipsLockedLessons();
    void backReloads();
    void failedLoadShowsErrorPage_data();
    void failedLoadShowsErrorPage();

    void pagerSearches_data();
    void pagerSearches();
    void shrinkingListResetsPager();
    void longSubtitleIsCut();
    void listSettlesWhateverItHolds_data();
    void listSettlesWhateverItHolds();

private:
    // Finds a label by its object name, which has to exist: the result is not checked for null.
    QString number(const QString& name) const { return area->detailPage()->findChild<QLabel*>(name)->text(); }
    QString pageText() const
    {
        // Joins the three labels as they are read on the page, such as "3", "/" and "10" to
        // "3/10".
        return number(QStringLiteral("mCurrentIndexPageNumLabel")) + number(QStringLiteral("mPageNumSlashLabel"))
            + number(QStringLiteral("mTotalIndexPageNumLabel"));
    }
    void enterArea();

    ScheduleFixture fixture;
    // Belongs to the fixture's frame, where initTestCase() looks it up.
    LuStudentNoticeClassWidget* area = nullptr;
};

void TestNotice::initTestCase()
{
    // As the start-up does, so that the texts come out in the faces they were laid out for.
    LuUtils::substituteUiFonts();
    QVERIFY(fixture.start());
    fixture.window()->setCurrentPage(1);
    area = fixture.frame()->findChild<LuStudentNoticeClassWidget*>();
    QVERIFY(area);
}

// Enters the area as the left-hand button does and returns when the load has finished. It does not
// look at the outcome, so the cases with a failing service can use it too.
void TestNotice::enterArea()
{
    // Connected before the button acts, so that the one signal at the end of both stages is
    // caught.
    QSignalSpy loaded(
        LuStudentNoticeController::instance(), &LuStudentNoticeController::sigGetCoursePartDetailListFinished);
    fixture.frame()->leftWidgetActionButtonClicked(LuUserActionNoticeClass);
    QVERIFY(ScheduleFixture::waitOverlayShown());
    QVERIFY(loaded.wait(10000));
    // One signal for the two requests: the first stage's answer must not be announced on its own
    // or take the overlay away early.
    QCOMPARE(loaded.count(), 1);
    QVERIFY(!ScheduleFixture::waitOverlayShown());
}

void TestNotice::enteringLoadsCourseThenLessons()
{
    fixture.service().clearRequests();
    enterArea();
    const QList<lutest::RecordedRequest> requests = fixture.service().requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).path, kCoursesPath);
    QCOMPARE(requests.at(0).query, QStringLiteral("num=1&row=500"));
    // The second request names the course found in the first answer, so the two cannot run side by
    // side.
    QCOMPARE(requests.at(1).path, QStringLiteral("/qm-client/course-detail/%1").arg(ScheduleRoutes::s_courseId));
    QCOMPARE(area->pageStack()->currentWidget(), area->listPage());
    LuLessonInfoListWidget* list = area->listPage()->lessonList();
    QCOMPARE(list->count(), ScheduleRoutes::s_courseLessons);
    // Numbers count from 1 and rows from 0. The unlocked lessons come first: of the ten, rows 0 to
    // 5 are open and rows 6 to 9 are locked.
    for (int row = 0; row < list->count(); ++row) {
        auto* widget = qobject_cast<LuLessonInfoWidget*>(list->itemWidget(list->item(row)));
        QCOMPARE(widget->number(), row + 1);
        QCOMPARE(widget->isLocked(), row >= ScheduleRoutes::s_unlockedLessons);
    }
}

void TestNotice::lockedRowIsRefused()
{
    LuLessonInfoListWidget* list = area->listPage()->lessonList();
    LuMessageBoxView message;
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("wideButton"), [&message](LuMessageBox* box) { message = LuMessageBoxDriver::read(box); });
    // The last row is one of the locked ones. The message opens and is answered while the signal
    // is being handled, so its text can be compared straight after.
    emit list->itemClicked(list->item(ScheduleRoutes::s_courseLessons - 1));
    QCOMPARE(message.text, QStringLiteral("课程解锁后才可查看哦"));
    QCOMPARE(message.wideCaption, QStringLiteral("确认"));
    QCOMPARE(area->pageStack()->currentWidget(), area->listPage());
}

void TestNotice::rowOpensDetailWithPageNumber()
{
    LuLessonInfoListWidget* list = area->listPage()->lessonList();
    emit list->itemClicked(list->item(2));
    // The selection is kept as an index from 0 in both the store and the pager, while the page
    // shows it from 1: row 2 reads "3".
    QCOMPARE(LuStudentDataManager::instance()->noticeSelectedIndex(), 2);
    QCOMPARE(area->pageStack()->currentWidget(), area->detailPage());
    QCOMPARE(area->detailPage()->pager()->currentIndex(), 2);
    QCOMPARE(area->detailPage()->pager()->frontCard()->coursePartDetailInfo().enName, QStringLiteral("Colours"));
    // The total counts the locked lessons too.
    QCOMPARE(pageText(), QStringLiteral("3/10"));
}

void TestNotice::pageButtonsShowWhole()
{
    LuStudentNoticeClassDetailWidget* detail = area->detailPage();
    // The detail page has to be really on screen, since what it draws is compared below.
    QTRY_VERIFY(detail->isVisible());
    for (const QString& name : { QStringLiteral("previousButton"), QStringLiteral("nextButton") }) {
        auto* button = detail->findChild<QPushButton*>(name);
        QVERIFY(button->isVisible());
        // They reach over the lesson card's edges: there too the page shows the button's picture,
        // not the card over it. Wherever the picture draws, the page changes with the button.
        QVERIFY(button->geometry().intersects(detail->pager()->geometry()));
        // The button drawn alone, with its transparency: this tells which pixels it should paint.
        // The page is then drawn with the button and without it, and the two are compared at those
        // pixels.
        const QImage picture = button->grab().toImage();
        const QImage withButton = detail->grab(button->geometry()).toImage();
        button->hide();
        const QImage without = detail->grab(button->geometry()).toImage();
        // Shown again before any check can return, so a failure does not leave the button hidden
        // for later cases.
        button->show();
        int drawn = 0;
        int covered = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // Pixels less than half opaque are passed over: at soft edges they hardly change
                // the page and would count as covered by mistake.
                if (qAlpha(picture.pixel(x, y)) < 128)
                    continue;
                ++drawn;
                // A pixel that looks the same with and without the button is one where something
                // else lies on top of it.
                covered += withButton.pixel(x, y) == without.pixel(x, y) ? 1 : 0;
            }
        }
        // Guards the check after it: a picture that drew nothing would have no covered pixels
        // either.
        QVERIFY(drawn > picture.width() * picture.height() / 2);
        QVERIFY2(
            covered == 0, qPrintable(QStringLiteral("%1: %2 of %3 pixels covered").arg(name).arg(covered).arg(drawn)));
    }
}

void TestNotice::pageNumbersShowWhole()
{
    LuStudentNoticeClassDetailWidget* detail = area->detailPage();
    QTRY_VERIFY(detail->isVisible());
    const QImage page = detail->grab().toImage();
    for (const QString& name : { QStringLiteral("mCurrentIndexPageNumLabel"), QStringLiteral("mPageNumSlashLabel"),
             QStringLiteral("mTotalIndexPageNumLabel") }) {
        const QRect box = detail->findChild<QLabel*>(name)->geometry();
        // The digits lie inside their box: digits cut by it reach its edge.
        const QColor ground = page.pixelColor(box.left() - 2, box.top());
        // The ground colour was taken two pixels to the left of the box, clear of the digits; the
        // ink is what stands out from it inside the box.
        const QRect ink = LuPictureCheck::inkBounds(page, box, ground);
        QVERIFY(!ink.isEmpty());
        QString seen;
        // The temporary QDebug writes its text into the string when it is destroyed at the end of
        // this statement, so the string is complete on the next line.
        QDebug(&seen) << name << ink << "in" << box;
        // The top and bottom rows of the box have to stay empty: in a box 20 pixels high the ink
        // may fill rows 1 to 18. The sides are not narrowed.
        QVERIFY2(box.adjusted(0, 1, 0, -1).contains(ink), qPrintable(seen));
    }
}

void TestNotice::detailSkipsLockedLessons()
{
    LuStudentNoticeClassDetailWidget* detail = area->detailPage();
    auto* next = detail->findChild<QPushButton*>(QStringLiteral("nextButton"));
    auto* previous = detail->findChild<QPushButton*>(QStringLiteral("previousButton"));
    // Announces a finished load with the same lessons. The page has to stay at 3, since the two
    // clicks after it are expected to end at 5.
    emit LuStudentNoticeController::instance()->sigGetCoursePartDetailListFinished(true, 0, QString());
    for (int i = 0; i < 2; ++i)
        next->click();
    QCOMPARE(pageText(), QStringLiteral("5/10"));
    next->click();
    // The last unlocked lesson: nothing further to the right.
    QCOMPARE(pageText(), QStringLiteral("6/10"));
    QVERIFY(next->isHidden());
    QVERIFY(!previous->isHidden());
    // click() works on a hidden button too, so this tests that the step itself refuses to go on to
    // a locked lesson, not merely that the button is out of sight.
    next->click();
    QCOMPARE(pageText(), QStringLiteral("6/10"));
}

void TestNotice::backReloads()
{
    fixture.service().clearRequests();
    QSignalSpy loaded(
        LuStudentNoticeController::instance(), &LuStudentNoticeController::sigGetCoursePartDetailListFinished);
    area->detailPage()
        ->findChild<QWidget*>(QStringLiteral("titleBar"))
        ->findChild<QPushButton*>(QStringLiteral("leftButton"))
        ->click();
    // The list is back at once, before the reload it started has been answered.
    QCOMPARE(area->pageStack()->currentWidget(), area->listPage());
    QVERIFY(loaded.wait(10000));
    QCOMPARE(fixture.service().requestsTo(kCoursesPath).size(), 1);
}

void TestNotice::failedLoadShowsErrorPage_data()
{
    QTest::addColumn<QString>("failingPath");
    QTest::addColumn<int>("requests");
    QTest::newRow("course list") << kCoursesPath << 1;
    // The lesson list is asked for second, so its failure leaves two requests; when the course
    // list fails, the second is never sent.
    QTest::newRow("lesson list") << QStringLiteral("/qm-client/course-detail/%1").arg(ScheduleRoutes::s_courseId) << 2;
}

void TestNotice::failedLoadShowsErrorPage()
{
    QFETCH(QString, failingPath);
    QFETCH(int, requests);
    lutest::Script failure;
    failure.httpStatus = 500;
    fixture.service().script(failingPath, failure);
    fixture.service().clearRequests();
    enterArea();
    // Either failure ends on the same error page, and enterArea() has already checked that the
    // overlay is gone.
    QCOMPARE(area->pageStack()->currentWidget(), area->netErrorPage());
    QCOMPARE(fixture.service().requests().size(), requests);
    // Entering the area again retries.
    fixture.service().clearScripts();
    enterArea();
    QCOMPARE(area->pageStack()->currentWidget(), area->listPage());
}

void TestNotice::pagerSearches_data()
{
    QTest::addColumn<QList<bool>>("unlocked");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("previous");
    // In the last two columns, -1 means that there is no unlocked lesson in that direction.
    QTest::newRow("only the first unlocked") << QList<bool> { true, false, false } << 0 << -1 << -1;
    QTest::newRow("over a locked one") << QList<bool> { true, false, true } << 0 << 2 << -1;
    QTest::newRow("back over a locked one") << QList<bool> { true, false, true } << 2 << -1 << 0;
}

// Tests the search on a pager of its own, without the service or the page around it. The list has
// to be set before showIndex(), which needs the lessons to choose from.
void TestNotice::pagerSearches()
{
    QFETCH(QList<bool>, unlocked);
    QFETCH(int, from);
    QFETCH(int, next);
    QFETCH(int, previous);
    LuCoursePartDetailWidgetView pager;
    pager.resize(943, 728);
    pager.setCoursePartDetailInfoList(parts(unlocked));
    pager.showIndex(from);
    int found = -1;
    QCOMPARE(pager.findNextUnlocked(&found), next >= 0);
    // The index is compared only when the search succeeded; otherwise the return value is all that
    // counts.
    if (next >= 0)
        QCOMPARE(found, next);
    QCOMPARE(pager.findPreviousUnlocked(&found), previous >= 0);
    if (previous >= 0)
        QCOMPARE(found, previous);
    pager.showNext();
    // Moving uses the same search: with { true, false, true } it goes from 0 to 2, and from 2 it
    // stays where it is.
    QCOMPARE(pager.currentIndex(), next >= 0 ? next : from);
}

void TestNotice::shrinkingListResetsPager()
{
    LuStudentNoticeClassDetailWidget* detail = area->detailPage();
    LuStudentDataManager::instance()->setCoursePartDetailInfoList(parts({ true, true, true, true, true }));
    detail->getCoursePartDetailListFinished(true, 0, QString());
    detail->pager()->showIndex(4);
    // showIndex() moves the pager directly, without the page's buttons, so the number has to be
    // refreshed by hand.
    detail->updatePageNumber();
    QCOMPARE(pageText(), QStringLiteral("5/5"));
    // A reload brings three lessons: never "5/3".
    LuStudentDataManager::instance()->setCoursePartDetailInfoList(parts({ true, true, true }));
    // Index 4 does not exist among three lessons, so the pager has to return to the first one,
    // card and number together.
    detail->getCoursePartDetailListFinished(true, 0, QString());
    QCOMPARE(pageText(), QStringLiteral("1/3"));
    QCOMPARE(detail->pager()->frontCard()->coursePartDetailInfo().id, 1);
    // The step after the reset shows that the buttons go by the new position too, not by the old
    // one.
    detail->findChild<QPushButton*>(QStringLiteral("nextButton"))->click();
    QCOMPARE(pageText(), QStringLiteral("2/3"));
}

void TestNotice::longSubtitleIsCut()
{
    LuLessonInfoWidget row;
    // The width decides how much of the subtitle fits, so it is fixed here; the row is never
    // shown.
    row.resize(867, 100);
    row.setTitle(QStringLiteral("我的家人和朋友们"));
    row.setSubtitle(QStringLiteral("Short"));
    QCOMPARE(row.drawnSubtitle(), QStringLiteral("Short"));
    row.setSubtitle(QStringLiteral("A Very Long and Happy Summer Holiday by the Sea with Friends and Family"));
    // U+2026 is the single ellipsis character. Only the drawn text is shortened: subtitle() keeps
    // the full one, which the next line relies on.
    QVERIFY(row.drawnSubtitle().endsWith(QChar(0x2026)));
    QVERIFY(row.drawnSubtitle().size() < row.subtitle().size());
}

void TestNotice::listSettlesWhateverItHolds_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("barShown");
    // As the list page stands while its course list is on the way.
    QTest::newRow("no rows yet") << 0 << false;
    QTest::newRow("rows that fit") << 3 << false;
    QTest::newRow("rows that scroll") << 10 << true;
}

void TestNotice::listSettlesWhateverItHolds()
{
    // Showing or hiding the scroll bar resizes the list's viewport, and the list hears those resizes:
    // they must not feed each other. Once shown, the list rests.
    QFETCH(int, rows);
    QFETCH(bool, barShown);
    LuLessonInfoListWidget list;
    // Makes the given number of unlocked lessons; with 0 the list stays empty.
    for (const LuCoursePartDetailInfo& lesson : parts(QVector<bool>(rows, true).toList()))
        list.addLesson(lesson);
    list.resize(943, 627);
    list.show();
    // The viewport gets its real size, and the scroll bar its visibility, once the window is on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QTRY_COMPARE(list.verticalScrollBar()->isVisible(), barShown);
    // Installed after the bar has settled, so the resizes of the first layout do not count.
    // Declared after the list, it is also destroyed before it.
    ResizeCounter viewport(list.viewport());
    // If the bar and the viewport kept triggering each other, the event loop would deliver many
    // resizes in this time; a list at rest gets none.
    QTest::qWait(300);
    QVERIFY2(viewport.count == 0, qPrintable(QStringLiteral("%1 viewport resizes at rest").arg(viewport.count)));
    QCOMPARE(list.verticalScrollBar()->isVisible(), barShown);
}

// Makes main() with a QApplication for the widgets; the moc output for the class above is included
// after it.
QTEST_MAIN(TestNotice)
#include "tst_notice.moc"
