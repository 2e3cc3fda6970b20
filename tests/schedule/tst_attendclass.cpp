// The attend-class page without network: the count-down bands on the server clock, the warning
// bars, the error and empty pages, and the lesson pager with lists that grow, shrink and empty.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "app/lumainwindow.h"
#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"
#include "model/lustudentdatamanager.h"
#include "schedule/luclassbriefwidget.h"
#include "schedule/luclassbriefwidgetview.h"
#include "schedule/lustudentattendclasswidget.h"
#include "widgets/luchartletbutton.h"
#include "widgets/luntitlewidget.h"

namespace {
LuCourseBriefInfo lesson(int id, const QDateTime& start, int duration = 1800, int remain = 20)
{
    LuCourseBriefInfo info;
    info.id = id;
    info.classDate = start.toString(QStringLiteral("yyyy-MM-dd"));
    info.startTime = start.toString(QStringLiteral("HH:mm"));
    info.courseDetailCnName = QStringLiteral("第%1课").arg(id);
    info.courseDetailEnName = QStringLiteral("Lesson %1").arg(id);
    info.duration = duration;
    info.remainLessonCnt = remain;
    return info;
}

LuCourseBriefInfoList lessons(int count)
{
    LuCourseBriefInfoList list;
    const QDateTime start(QDate(2031, 3, 10), QTime(9, 0));
    for (int i = 0; i < count; ++i)
        list.append(lesson(100 + i, start.addDays(i)));
    return list;
}
} // namespace

class TestAttendClass : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void localClockUntilServerTime();
    void bands_data();
    void bands();
    void dayWords_data();
    void dayWords();
    void countDownWakesOnlyForChanges_data();
    void countDownWakesOnlyForChanges();
    void endedLessonGivesWayToNext();
    void lessonUnderWayStaysCurrentWhileAway();
    void refreshKeepsTheLessonOnView_data();
    void refreshKeepsTheLessonOnView();
    void fewLessonsBar_data();
    void fewLessonsBar();
    void errorAndEmptyPagesKeepButtonsOff();

    void scheduleKeepsAtMost500();
    void pagerFollowsList();
    void emptyListResetsPager();
    void slideCutShort();

private:
    QLabel* tip() const { return page->findChild<QLabel*>(QStringLiteral("mTipLabel")); }
    bool prepareEnabled() const
    {
        return page->findChild<LuChartletButton*>(QStringLiteral("prepareButton"))->isEnabled();
    }
    bool enterEnabled() const { return page->findChild<LuChartletButton*>(QStringLiteral("enterButton"))->isEnabled(); }
    QWidget* child(const QString& name) const { return page->findChild<QWidget*>(name); }
    // Shows the lessons with the server clock at that instant.
    void show(const LuCourseBriefInfoList& list, qint64 serverTime);

    LuStudentAttendClassWidget* page = nullptr;
};

void TestAttendClass::initTestCase()
{
    page = new LuStudentAttendClassWidget(LuMainWindow::instance());
    LuMainWindow::instance()->resize(1920, 1080);
    page->resize(1345, 1060);
    LuMainWindow::instance()->show();
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(LuMainWindow::instance()));
}

void TestAttendClass::init()
{
    // Every case starts from an empty schedule: the page keeps a lesson on view by its id, and the
    // cases reuse ids for lessons of their own.
    LuStudentDataManager::instance()->setCourseBriefInfoList({});
}

void TestAttendClass::show(const LuCourseBriefInfoList& list, qint64 serverTime)
{
    LuStudentDataManager::instance()->setServerTime(int(serverTime));
    LuStudentDataManager::instance()->setCourseBriefInfoList(list);
    page->getCourseBriefDataListFinished(true, 0, QString());
    page->applyCourseBriefInfoList(list);
}

void TestAttendClass::localClockUntilServerTime()
{
    // No server time has arrived: the count-down runs on the computer's clock meanwhile.
    QVERIFY(!LuStudentDataManager::instance()->hasServerTime());
    QDateTime start = QDateTime::currentDateTime().addSecs(5 * 60 + 30);
    LuStudentDataManager::instance()->setCourseBriefInfoList({ lesson(1, start) });
    page->applyCourseBriefInfoList({ lesson(1, start) });
    QVERIFY(tip()->text().startsWith(QStringLiteral("距离上课")));
    QVERIFY(enterEnabled());
}

void TestAttendClass::bands_data()
{
    QTest::addColumn<int>("secondsLeft");
    QTest::addColumn<int>("duration");
    QTest::addColumn<bool>("prepare");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QString>("text");
    QTest::newRow("starts now") << 0 << 1800 << false << true << QStringLiteral("正在上课中");
    QTest::newRow("last second") << -1800 << 1800 << false << true << QStringLiteral("正在上课中");
    QTest::newRow("over") << -1801 << 1800 << false << false << QStringLiteral("课程已结束");
    QTest::newRow("one second") << 1 << 1800 << true << true << QStringLiteral("距离上课1秒");
    QTest::newRow("one minute") << 60 << 1800 << true << true << QStringLiteral("距离上课60秒");
    QTest::newRow("61 seconds") << 61 << 1800 << true << true << QStringLiteral("距离上课1分钟");
    QTest::newRow("119 seconds") << 119 << 1800 << true << true << QStringLiteral("距离上课1分钟");
    QTest::newRow("ten minutes") << 600 << 1800 << true << true << QStringLiteral("距离上课10分钟");
    QTest::newRow("too early") << 601 << 1800 << true << false << QStringLiteral("上课时间: 今天09:00");
    QTest::newRow("negative duration") << -1 << -50 << false << false << QStringLiteral("课程已结束");
    QTest::newRow("absurd duration") << -100 << 1000000000 << false << false << QStringLiteral("课程已结束");
}

void TestAttendClass::bands()
{
    QFETCH(int, secondsLeft);
    QFETCH(int, duration);
    QFETCH(bool, prepare);
    QFETCH(bool, enter);
    QFETCH(QString, text);
    const QDateTime start(QDate(2031, 3, 10), QTime(9, 0));
    show({ lesson(7, start, duration) }, start.toSecsSinceEpoch() - secondsLeft);
    QCOMPARE(page->currentDiffTimeSec(), secondsLeft);
    QCOMPARE(tip()->text(), text);
    QCOMPARE(prepareEnabled(), prepare);
    QCOMPARE(enterEnabled(), enter);
    // An ended lesson leaves the pager.
    QCOMPARE(page->pager()->count(), text == QStringLiteral("课程已结束") ? 0 : 1);
}

void TestAttendClass::dayWords_data()
{
    QTest::addColumn<QDateTime>("server");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QString>("text");
    const QDate day(2031, 3, 10);
    QTest::newRow("tomorrow") << QDateTime(day, QTime(20, 0)) << QDateTime(day.addDays(1), QTime(9, 0))
                              << QStringLiteral("上课时间: 明天09:00");
    QTest::newRow("day after") << QDateTime(day, QTime(20, 0)) << QDateTime(day.addDays(2), QTime(9, 0))
                               << QStringLiteral("上课时间: 后天09:00");
    QTest::newRow("later") << QDateTime(day, QTime(20, 0)) << QDateTime(day.addDays(3), QTime(9, 0))
                           << QStringLiteral("上课时间: 09:00");
    QTest::newRow("across a month") << QDateTime(QDate(2031, 3, 31), QTime(20, 0))
                                    << QDateTime(QDate(2031, 4, 1), QTime(9, 0)) << QStringLiteral("上课时间: 09:00");
    QTest::newRow("unreadable date") << QDateTime(day, QTime(20, 0)) << QDateTime() << QStringLiteral("课程已结束");
}

void TestAttendClass::dayWords()
{
    QFETCH(QDateTime, server);
    QFETCH(QDateTime, start);
    QFETCH(QString, text);
    LuCourseBriefInfo info = lesson(8, start);
    if (!start.isValid())
        info.classDate = QStringLiteral("soon");
    show({ info }, server.toSecsSinceEpoch());
    QCOMPARE(tip()->text(), text);
}

void TestAttendClass::countDownWakesOnlyForChanges_data()
{
    QTest::addColumn<QDateTime>("server");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sleepMs");
    QTest::addColumn<QString>("nextText");
    const QDateTime start(QDate(2031, 3, 10), QTime(9, 0));
    const auto before = [&start](int seconds) { return start.addSecs(-seconds); };
    QTest::newRow("last minute") << before(61) << start << QStringLiteral("距离上课1分钟") << 1000
                                 << QStringLiteral("距离上课60秒");
    QTest::newRow("seconds") << before(30) << start << QStringLiteral("距离上课30秒") << 1000
                             << QStringLiteral("距离上课29秒");
    QTest::newRow("minute goes down") << before(121) << start << QStringLiteral("距离上课2分钟") << 2000
                                      << QStringLiteral("距离上课1分钟");
    QTest::newRow("minutes") << before(359) << start << QStringLiteral("距离上课5分钟") << 60000 << QString();
    QTest::newRow("entry opens") << before(601) << start << QStringLiteral("上课时间: 今天09:00") << 1000
                                 << QStringLiteral("距离上课10分钟");
    // Hours ahead the timer sleeps an hour at most, and then again.
    QTest::newRow("hours ahead") << before(3 * 3600) << start << QStringLiteral("上课时间: 今天09:00") << 3600000
                                 << QString();
    QTest::newRow("lesson ends") << start.addSecs(1800) << start << QStringLiteral("正在上课中") << 1000
                                 << QStringLiteral("课程已结束");
    // The day word changes at midnight; the timer wakes a second early and once more.
    QTest::newRow("midnight") << QDateTime(QDate(2031, 3, 9), QTime(23, 59, 58)) << start
                              << QStringLiteral("上课时间: 明天09:00") << 1000 << QStringLiteral("上课时间: 今天09:00");
}

void TestAttendClass::countDownWakesOnlyForChanges()
{
    // The shown text changes at the same second as with a tick every second, but the timer sleeps
    // until the next second at which the text or the buttons change.
    QFETCH(QDateTime, server);
    QFETCH(QDateTime, start);
    QFETCH(QString, text);
    QFETCH(int, sleepMs);
    QFETCH(QString, nextText);
    show({ lesson(9, start) }, server.toSecsSinceEpoch());
    QCOMPARE(tip()->text(), text);
    auto* timer = page->findChild<QTimer*>(QStringLiteral("countDownTimer"));
    QVERIFY(timer && timer->isActive());
    QVERIFY2(timer->remainingTime() > sleepMs - 1000 && timer->remainingTime() <= sleepMs,
        qPrintable(QString::number(timer->remainingTime())));
    if (nextText.isEmpty())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(tip()->text(), nextText, sleepMs + 3000);
    if (nextText == QStringLiteral("距离上课10分钟"))
        QVERIFY(enterEnabled());
}

void TestAttendClass::endedLessonGivesWayToNext()
{
    const QDateTime now(QDate(2031, 3, 10), QTime(12, 0));
    LuCourseBriefInfoList list;
    list << lesson(1, now.addSecs(-1801)) << lesson(2, now.addSecs(300)) << lesson(3, now.addDays(1));
    show(list, now.toSecsSinceEpoch());
    // The ended lesson is dropped and the count-down follows the card that took its place at once.
    QCOMPARE(page->pager()->count(), 2);
    QCOMPARE(page->pager()->shownCard()->courseBriefInfo().id, 2);
    QCOMPARE(LuStudentDataManager::instance()->currentCourseBriefInfo().id, 2);
    QCOMPARE(page->currentDiffTimeSec(), 300);
    QCOMPARE(tip()->text(), QStringLiteral("距离上课5分钟"));
    QVERIFY(enterEnabled());
    // The timer counts down from there.
    QTRY_COMPARE_WITH_TIMEOUT(page->currentDiffTimeSec(), 299, 3000);
}

void TestAttendClass::lessonUnderWayStaysCurrentWhileAway()
{
    const QDateTime now(QDate(2031, 3, 10), QTime(12, 0));
    LuCourseBriefInfoList list;
    list << lesson(1, now.addSecs(-1799)) << lesson(2, now.addSecs(3600));
    show(list, now.toSecsSinceEpoch());
    QCOMPARE(LuStudentDataManager::instance()->currentCourseBriefInfo().id, 1);
    // The student is in that class when it runs past its end: the card goes, the lesson stays.
    page->hide();
    QTRY_COMPARE_WITH_TIMEOUT(page->pager()->count(), 1, 5000);
    QCOMPARE(LuStudentDataManager::instance()->currentCourseBriefInfo().id, 1);
    // Back on the page, the shown card is the current lesson again.
    page->show();
    QCOMPARE(page->pager()->shownCard()->courseBriefInfo().id, 2);
    QCOMPARE(LuStudentDataManager::instance()->currentCourseBriefInfo().id, 2);
}

void TestAttendClass::refreshKeepsTheLessonOnView_data()
{
    QTest::addColumn<bool>("markPaid");
    QTest::newRow("the lesson marked paid") << true;
    QTest::newRow("the schedule stored again") << false;
}

void TestAttendClass::refreshKeepsTheLessonOnView()
{
    QFETCH(bool, markPaid);
    const QDateTime now(QDate(2031, 3, 10), QTime(12, 0));
    LuCourseBriefInfoList list;
    list << lesson(21, now.addSecs(-600 - 300), 300) << lesson(22, now.addSecs(180)) << lesson(23, now.addSecs(420));
    show(list, now.toSecsSinceEpoch());
    QCOMPARE(page->shownLessonId(), 22);
    page->nextPageButtonClicked();
    QCOMPARE(page->shownLessonId(), 23);
    // The store still holds the ended lesson ahead of the two: whatever sends it round again, the
    // lesson on view stays the one the student paged to, and so does the current lesson.
    LuStudentDataManager* store = LuStudentDataManager::instance();
    if (markPaid) {
        LuCourseBriefInfo paid = list.at(2);
        paid.isPay = true;
        store->updateCourseBriefInfo(paid);
    } else {
        store->setCourseBriefInfoList(list);
    }
    // The ended lesson does not come back either.
    QCOMPARE(page->pager()->count(), 2);
    QCOMPARE(page->pager()->courseBriefInfoList().first().id, 22);
    QCOMPARE(page->shownLessonId(), 23);
    QCOMPARE(page->pager()->shownCard()->courseBriefInfo().id, 23);
    QCOMPARE(store->currentCourseBriefInfo().id, 23);
    QCOMPARE(store->currentCourseBriefInfo().isPay, markPaid);
    // The count-down follows lesson 23 (a second or two may have passed on the server clock).
    QVERIFY(page->currentDiffTimeSec() <= 420 && page->currentDiffTimeSec() > 400);
}

void TestAttendClass::fewLessonsBar_data()
{
    QTest::addColumn<int>("remain");
    QTest::addColumn<bool>("deviceTestPassed");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("aboveCentre");
    QTest::newRow("two left") << 2 << true << false << 0;
    QTest::newRow("one left") << 1 << true << true << 436;
    QTest::newRow("none left, device bar shown") << 0 << false << true << 346;
    QTest::newRow("negative") << -1 << true << true << 436;
}

void TestAttendClass::fewLessonsBar()
{
    QFETCH(int, remain);
    QFETCH(bool, deviceTestPassed);
    QFETCH(bool, shown);
    QFETCH(int, aboveCentre);
    if (deviceTestPassed)
        child(QStringLiteral("deviceTestWarningWidget"))->hide();
    else
        page->showDeviceTestWarning();
    const QDateTime start(QDate(2031, 3, 10), QTime(9, 0));
    show({ lesson(9, start, 1800, remain) }, start.toSecsSinceEpoch() - 3600);
    QWidget* bar = child(QStringLiteral("periodWarningWidget"));
    QCOMPARE(!bar->isHidden(), shown);
    if (shown)
        QCOMPARE(bar->y(), page->height() / 2 - aboveCentre);
    // Its cancel button hides it until the next update.
    if (shown) {
        bar->findChild<QPushButton*>(QStringLiteral("leftButton"))->click();
        QVERIFY(bar->isHidden());
    }
    child(QStringLiteral("deviceTestWarningWidget"))->hide();
}

void TestAttendClass::errorAndEmptyPagesKeepButtonsOff()
{
    const QDateTime start(QDate(2031, 3, 10), QTime(9, 0));
    show(lessons(3), start.toSecsSinceEpoch() - 100);
    QVERIFY(enterEnabled());
    page->getCourseBriefDataListFinished(false, -1, QStringLiteral("网络异常"));
    QVERIFY(page->isErrorPageVisible());
    QVERIFY(page->pager()->isHidden());
    QVERIFY(child(QStringLiteral("nextPageButton"))->isHidden());
    // Neither a tick nor a new server time brings the buttons back over the error page.
    page->timeout();
    LuStudentDataManager::instance()->setServerTime(int(start.toSecsSinceEpoch() - 50));
    QVERIFY(!prepareEnabled());
    QVERIFY(!enterEnabled());
    QVERIFY(tip()->text().isEmpty());

    page->applyCourseBriefInfoList({});
    page->getCourseBriefDataListFinished(true, 0, QString());
    LuStudentDataManager::instance()->setCourseBriefInfoList({});
    page->getCourseBriefDataListFinished(true, 0, QString());
    QVERIFY(page->isNullHintPageVisible());
    QVERIFY(!page->isErrorPageVisible());
    QVERIFY(!enterEnabled());
    QVERIFY(tip()->text().isEmpty());

    // A schedule that loads again brings the page back at once.
    LuStudentDataManager::instance()->setCourseBriefInfoList(lessons(2));
    QTRY_COMPARE(page->pager()->count(), 2);
    page->getCourseBriefDataListFinished(true, 0, QString());
    QVERIFY(!page->isNullHintPageVisible());
    QVERIFY(!page->pager()->isHidden());
    QVERIFY(!child(QStringLiteral("nextPageButton"))->isHidden());
    QVERIFY(prepareEnabled());
}

void TestAttendClass::scheduleKeepsAtMost500()
{
    QJsonArray data;
    for (int i = 0; i < 501; ++i)
        data.append(QJsonObject { { QStringLiteral("id"), i }, { QStringLiteral("duration"), 1800 } });
    const QJsonObject reply { { QStringLiteral("success"), true }, { QStringLiteral("errorCode"), 0 },
        { QStringLiteral("errorMessage"), QString() }, { QStringLiteral("total"), 501 },
        { QStringLiteral("data"), data } };
    LuCourseBriefInfoList list;
    LuReplyStatus status;
    QVERIFY(LuJsonCodec::jsonToCourseBriefInfoList(QJsonDocument(reply).toJson(), &list, &status));
    QCOMPARE(list.size(), 500);
    QCOMPARE(list.last().id, 499);
}

void TestAttendClass::pagerFollowsList()
{
    LuClassBriefWidgetView pager;
    pager.resize(890, 715);
    pager.setCourseBriefInfoList(lessons(5));
    pager.showNext();
    pager.showNext();
    pager.showNext();
    QCOMPARE(pager.currentIndex(), 3);
    // A list with one lesson more ahead of the shown one keeps that lesson on view, one place on.
    LuCourseBriefInfoList longer = lessons(5);
    longer.prepend(lesson(99, QDateTime(QDate(2031, 3, 9), QTime(9, 0))));
    pager.setCourseBriefInfoList(longer);
    QCOMPARE(pager.currentIndex(), 4);
    QCOMPARE(pager.shownCard()->courseBriefInfo().id, 103);
    // Same length or longer keeps the index; shorter than the index shows the first entry.
    pager.setCourseBriefInfoList(lessons(6));
    QCOMPARE(pager.currentIndex(), 3);
    pager.setCourseBriefInfoList(lessons(2));
    QCOMPARE(pager.currentIndex(), 0);
    QCOMPARE(pager.shownCard()->courseBriefInfo().id, 100);
    QVERIFY(!pager.hasPrevious());
    QVERIFY(pager.hasNext());
    // Removing the shown lesson shows the entry that moves into its place.
    pager.removeCourseBriefInfo(lessons(1).first());
    QCOMPARE(pager.count(), 1);
    QCOMPARE(pager.shownCard()->courseBriefInfo().id, 101);
    QVERIFY(!pager.hasNext());
}

void TestAttendClass::emptyListResetsPager()
{
    const QDateTime start(QDate(2031, 3, 10), QTime(9, 0));
    show(lessons(4), start.toSecsSinceEpoch() - 3600);
    page->nextPageButtonClicked();
    page->nextPageButtonClicked();
    QCOMPARE(page->pager()->currentIndex(), 2);
    // Sign-out stores an empty schedule: the pager goes back to 0, the arrows go, clicks read nothing.
    LuStudentDataManager::instance()->clearStudentData();
    QCOMPARE(page->pager()->count(), 0);
    QCOMPARE(page->pager()->currentIndex(), 0);
    QVERIFY(child(QStringLiteral("previousPageButton"))->isHidden());
    QVERIFY(child(QStringLiteral("nextPageButton"))->isHidden());
    page->previousPageButtonClicekd();
    page->nextPageButtonClicked();
    page->timeout();
    QCOMPARE(page->pager()->currentIndex(), 0);
    QVERIFY(!enterEnabled());
}

void TestAttendClass::slideCutShort()
{
    LuClassBriefWidgetView pager;
    pager.resize(890, 715);
    pager.show();
    pager.setCourseBriefInfoList(lessons(3));
    pager.showNext();
    pager.showNext();
    QCOMPARE(pager.currentIndex(), 2);
    QCOMPARE(pager.shownCard()->courseBriefInfo().id, 102);
    // After the slide only the shown card is visible, at rest.
    const auto visibleCards = [&pager]() {
        int visible = 0;
        for (LuClassBriefWidget* card : pager.findChildren<LuClassBriefWidget*>())
            visible += card->isVisible() ? 1 : 0;
        return visible;
    };
    QTRY_COMPARE(visibleCards(), 1);
    QCOMPARE(pager.shownCard()->pos(), QPoint(0, 0));
}

QTEST_MAIN(TestAttendClass)
#include "tst_attendclass.moc"
