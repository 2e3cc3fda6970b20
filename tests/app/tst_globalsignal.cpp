/*
 * Drives one LuStudentWidget, shared by all tests, through the signals of GlobalSignal and through
 * real mouse clicks. The signal userActionButtonClick carries a request into the frame, and
 * userActionButtonClicked is what the frame relays back. Each test takes a State snapshot with
 * state() and compares it with expected values or with an earlier snapshot. Because the frame and
 * the data manager are shared, init() has to bring both back to a known start before every test
 * and data row.
 */
#include <QApplication>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

#include "app/lumainwindow.h"
#include "core/globalsignal.h"
#include "frame/lustudentleftwidget.h"
#include "frame/lustudentwidget.h"
#include "frame/luuseractionbutton.h"
#include "model/lustudentdatamanager.h"
#include "support/messageboxdriver.h"

// What the hub's receivers in the student frame do: a request for an area through the hub behaves
// exactly as a click on that area's button of the navigation bar, leave guards included; a value
// that names no button changes nothing.
class TestGlobalSignal : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void requestBehavesAsClick_data();
    void requestBehavesAsClick();
    void valueWithoutButtonChangesNothing_data();
    void valueWithoutButtonChangesNothing();
    void deviceTestGuardHoldsRequest();
    void homeworkGuardAsksOnRequest();

private:
    // What the frame shows and what it has told the hub so far.
    struct State {
        // Object name of the page on top of the area stack.
        QString area;
        LuUserActionButtonEnum action = LuUserActionAttendClass;
        // A list and not a single value, so that two buttons selected at once, or none, would show
        // up in a comparison.
        QList<int> selected;
        // First argument of every relay the given spy has recorded, in order of arrival.
        QList<int> relayed;
        bool operator==(const State& other) const
        {
            return area == other.area && action == other.action && selected == other.selected
                && relayed == other.relayed;
        }
    };
    State state(const QSignalSpy& relayed) const;
    void backToAttendClass();

    // Created in initTestCase() without a parent and deleted in cleanupTestCase().
    LuStudentWidget* m_frame = nullptr;
};

void TestGlobalSignal::initTestCase()
{
    m_frame = new LuStudentWidget;
    m_frame->resize(1920, 1020);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame));
}

// The flags are cleared before the click, because a guard that is still on would hold the click as
// well. deviceTestGuardHoldsRequest() ends with its flag set and relies on this reset.
void TestGlobalSignal::init()
{
    LuStudentDataManager::instance()->setDeviceTesting(false);
    LuStudentDataManager::instance()->setHomeworkRunning(false);
    backToAttendClass();
}

void TestGlobalSignal::cleanupTestCase()
{
    delete m_frame;
    LuMainWindow::deleteInstance();
}

// Reads the frame as it is now, but takes the relays from the caller's spy, so the time at which
// that spy was made decides which relays count.
TestGlobalSignal::State TestGlobalSignal::state(const QSignalSpy& relayed) const
{
    State seen;
    seen.area = m_frame->areaStack()->currentWidget()->objectName();
    seen.action = m_frame->leftWidget()->currentAction();
    // Covers 0 to 3, the values that have a button; 4 is already one of the values without one. A
    // further button would need a higher bound here to be seen.
    for (int action = 0; action < 4; ++action) {
        if (m_frame->leftWidget()->findButton(LuUserActionButtonEnum(action))->isSelected())
            seen.selected.append(action);
    }
    for (const QList<QVariant>& signal : relayed)
        seen.relayed.append(signal.at(0).value<LuUserActionButtonEnum>());
    return seen;
}

// Returns by a click, not through the hub, so the starting point does not depend on the path under
// test. A failed QCOMPARE leaves only this helper, and the calling function runs on.
void TestGlobalSignal::backToAttendClass()
{
    QTest::mouseClick(m_frame->leftWidget()->findButton(LuUserActionAttendClass), Qt::LeftButton);
    QCOMPARE(m_frame->areaStack()->currentWidget()->objectName(), QStringLiteral("LuStudentAttendClassWidget"));
}

void TestGlobalSignal::requestBehavesAsClick_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("area");
    QTest::newRow("attend class") << 0 << "LuStudentAttendClassWidget";
    QTest::newRow("after class") << 1 << "LuStudentAfterClassWidget";
    QTest::newRow("notice") << 2 << "LuStudentNoticeClassWidget";
    QTest::newRow("mine") << 3 << "LuStudentMineWidget";
}

// Reaches the same area twice, by click and by hub request, from the same starting area, and
// expects equal snapshots. In the "attend class" row the target is already shown, and exactly one
// relay is still expected.
void TestGlobalSignal::requestBehavesAsClick()
{
    QFETCH(int, action);
    QFETCH(QString, area);
    const auto target = LuUserActionButtonEnum(action);

    QSignalSpy byClick(GlobalSignal::instance(), &GlobalSignal::userActionButtonClicked);
    QTest::mouseClick(m_frame->leftWidget()->findButton(target), Qt::LeftButton);
    // Taken by value before the return to the first area, since byClick goes on recording during
    // that click.
    const State clicked = state(byClick);

    backToAttendClass();
    // A fresh spy made after the return, so that only relays caused by the hub request are
    // counted.
    QSignalSpy byHub(GlobalSignal::instance(), &GlobalSignal::userActionButtonClicked);
    emit GlobalSignal::instance()->userActionButtonClick(target);
    // Direct connections: the frame has switched before the emit returns.
    const State requested = state(byHub);

    QCOMPARE(requested.area, area);
    QCOMPARE(requested.action, target);
    QCOMPARE(requested.selected, QList<int> { action });
    QCOMPARE(requested.relayed, QList<int> { action });
    QVERIFY(requested == clicked);
}

// The values lie just below the range 0 to 3, just above it and further out.
void TestGlobalSignal::valueWithoutButtonChangesNothing_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("-1") << -1;
    QTest::newRow("4") << 4;
    QTest::newRow("7") << 7;
}

void TestGlobalSignal::valueWithoutButtonChangesNothing()
{
    QFETCH(int, value);
    // Starts from an area other than the first, so that a wrong fallback to "attend class" would
    // be noticed. The spy is made after this click and therefore starts empty.
    QTest::mouseClick(m_frame->leftWidget()->findButton(LuUserActionNoticeClass), Qt::LeftButton);
    QSignalSpy relayed(GlobalSignal::instance(), &GlobalSignal::userActionButtonClicked);
    const State before = state(relayed);

    emit GlobalSignal::instance()->userActionButtonClick(LuUserActionButtonEnum(value));
    // Declared, and heard by nobody: it changes nothing either.
    emit GlobalSignal::instance()->startDeviceTest();

    const State after = state(relayed);
    QCOMPARE(after.area, QStringLiteral("LuStudentNoticeClassWidget"));
    QVERIFY(after.relayed.isEmpty());
    QVERIFY(after == before);
}

void TestGlobalSignal::deviceTestGuardHoldsRequest()
{
    LuStudentDataManager::instance()->setDeviceTesting(true);
    QSignalSpy relayed(GlobalSignal::instance(), &GlobalSignal::userActionButtonClicked);
    const State before = state(relayed);
    LuMessageBoxView seen;
    // Armed before the emit, because the box opens and has to be answered while the emit is still
    // running. The box is read into seen at that moment, and the checks use this copy afterwards.
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("wideButton"), [&seen](LuMessageBox* box) { seen = LuMessageBoxDriver::read(box); });
    emit GlobalSignal::instance()->userActionButtonClick(LuUserActionMine);

    QCOMPARE(seen.text, QStringLiteral("设备检测未完成"));
    QCOMPARE(seen.wideCaption, QStringLiteral("继续检测"));
    QVERIFY(state(relayed) == before);
}

// Sends the same request twice and gives the box a different answer each time.
void TestGlobalSignal::homeworkGuardAsksOnRequest()
{
    LuStudentDataManager* store = LuStudentDataManager::instance();
    store->setHomeworkRunning(true);
    QSignalSpy relayed(GlobalSignal::instance(), &GlobalSignal::userActionButtonClicked);
    const State before = state(relayed);

    // "继续" stays in the homework.
    LuMessageBoxView seen;
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("cancelButton"), [&seen](LuMessageBox* box) { seen = LuMessageBoxDriver::read(box); });
    emit GlobalSignal::instance()->userActionButtonClick(LuUserActionAfterClass);
    QCOMPARE(seen.text, QStringLiteral("作业还未完成呢,确定离开吗?"));
    QCOMPARE(seen.confirmCaption, QStringLiteral("离开"));
    QCOMPARE(seen.cancelCaption, QStringLiteral("继续"));
    QVERIFY(state(relayed) == before);
    // The flag must still be on here, or the second request would not ask again.
    QVERIFY(store->isHomeworkRunning());

    // "离开" leaves and ends the homework.
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("confirmButton"));
    emit GlobalSignal::instance()->userActionButtonClick(LuUserActionAfterClass);
    QCOMPARE(state(relayed).area, QStringLiteral("LuStudentAfterClassWidget"));
    // The spy has listened since before the first request, so a single entry also shows that the
    // refused request relayed nothing.
    QCOMPARE(state(relayed).relayed, QList<int> { LuUserActionAfterClass });
    QVERIFY(!store->isHomeworkRunning());
}

QTEST_MAIN(TestGlobalSignal)
#include "tst_globalsignal.moc"
