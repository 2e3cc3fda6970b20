#include <QSignalSpy>
#include <QtTest>

#include "core/globalsignal.h"

class TestGlobalSignal : public QObject {
    Q_OBJECT

private slots:
    void hubIsOneObject();
    void navigationSignalsCarryTheirValue_data();
    void navigationSignalsCarryTheirValue();
    void pageSignalsCarryTheirValue();
    void plainSignalsReachListeners();
    void receiverActsBeforeEmitReturns();
};

void TestGlobalSignal::hubIsOneObject()
{
    GlobalSignal* hub = GlobalSignal::instance();
    QVERIFY(hub);
    QCOMPARE(GlobalSignal::instance(), hub);
    QVERIFY(!hub->parent());
}

void TestGlobalSignal::navigationSignalsCarryTheirValue_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("attend class") << 0;
    QTest::newRow("after class") << 1;
    QTest::newRow("notice") << 2;
    QTest::newRow("mine") << 3;
    // Callers may pass any number; the hub carries it unchanged and the receiver decides.
    QTest::newRow("outside the bar") << 7;
}

void TestGlobalSignal::navigationSignalsCarryTheirValue()
{
    QFETCH(int, value);
    GlobalSignal* hub = GlobalSignal::instance();
    QSignalSpy click(hub, &GlobalSignal::userActionButtonClick);
    QSignalSpy clicked(hub, &GlobalSignal::userActionButtonClicked);

    emit hub->userActionButtonClick(static_cast<LuUserActionButtonEnum>(value));
    QCOMPARE(click.count(), 1);
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(click.at(0).at(0).value<LuUserActionButtonEnum>(), static_cast<LuUserActionButtonEnum>(value));

    emit hub->userActionButtonClicked(static_cast<LuUserActionButtonEnum>(value));
    QCOMPARE(click.count(), 1);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).value<LuUserActionButtonEnum>(), static_cast<LuUserActionButtonEnum>(value));
}

void TestGlobalSignal::pageSignalsCarryTheirValue()
{
    GlobalSignal* hub = GlobalSignal::instance();
    QSignalSpy mine(hub, &GlobalSignal::mineMenuButtonClick);
    QSignalSpy afterClass(hub, &GlobalSignal::afterClassPageChange);

    emit hub->mineMenuButtonClick(LuMineMenuPage);
    emit hub->mineMenuButtonClick(LuMineNullHintPage);
    emit hub->afterClassPageChange(LuAfterClassRecordPage);

    QCOMPARE(mine.count(), 2);
    QCOMPARE(mine.at(0).at(0).value<LuMineMenuButtonEnum>(), LuMineMenuPage);
    QCOMPARE(int(mine.at(1).at(0).value<LuMineMenuButtonEnum>()), 10);
    QCOMPARE(afterClass.count(), 1);
    QCOMPARE(int(afterClass.at(0).at(0).value<LuAfterClassPageEnum>()), 1);
}

void TestGlobalSignal::plainSignalsReachListeners()
{
    GlobalSignal* hub = GlobalSignal::instance();
    QSignalSpy subject(hub, &GlobalSignal::startSubject);
    QSignalSpy deviceTest(hub, &GlobalSignal::startDeviceTest);

    emit hub->startSubject();
    QCOMPARE(subject.count(), 1);
    QCOMPARE(deviceTest.count(), 0);
    // Nothing in the program listens to it; emitting it must be harmless.
    emit hub->startDeviceTest();
    QCOMPARE(deviceTest.count(), 1);
}

void TestGlobalSignal::receiverActsBeforeEmitReturns()
{
    QObject context;
    int received = -1;
    connect(GlobalSignal::instance(), &GlobalSignal::userActionButtonClick, &context,
        [&received](LuUserActionButtonEnum action) { received = action; });
    emit GlobalSignal::instance()->userActionButtonClick(LuUserActionMine);
    QCOMPARE(received, 3);
}

QTEST_MAIN(TestGlobalSignal)
#include "tst_globalsignal.moc"
