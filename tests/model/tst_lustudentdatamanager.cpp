/*
 * Exercises the shared LuStudentDataManager: what it stores, which signals it sends and when, what
 * reaches LuStudentSettings, how its clocks run and how it behaves with two threads. The tests
 * fetch the store through instance() and cleanup() destroys it after each one, so values set in
 * one test do not carry over in the store to the next. Most follow the same path: call a setter,
 * then compare the getter with what a signal spy or a connected lambda received. Two tests write
 * from a second thread while the store is also used on the test's own.
 */
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "core/lustudentsettings.h"
#include "model/lustudentdatamanager.h"

class TestLuStudentDataManager : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void initialValues();
    void userDataIsStoredAndSavedBeforeSignalled();
    void loginInfoSavesOnlyThePhone();
    void webSocketLoginDataNotifiesOnRequest();
    void scheduleChangesSignal();
    void updateCourseBriefInfoReplacesFirstMatch();
    void clocksAdvanceInWholeSeconds();
    void clearStudentDataForgetsThePreviousAccount();
    void lateRecordFromAnotherThreadNeverShowsOverNewer();
    void concurrentWriterAndReaderSeeWholeRecords();
    void destroyInstanceStartsAfresh();
};

// Qt Test calls this after each test function, also after a failed one. Pointers obtained from
// instance() before this point are dead afterwards.
void TestLuStudentDataManager::cleanup()
{
    LuStudentDataManager::destroyInstance();
}

void TestLuStudentDataManager::initialValues()
{
    auto* store = LuStudentDataManager::instance();
    QCOMPARE(LuStudentDataManager::instance(), store);
    // An unset total is -1, which keeps it apart from a known total of 0.
    QCOMPARE(store->courseBriefInfoTotal(), -1);
    QCOMPARE(store->userData().id, -1);
    QCOMPARE(store->webSocketLoginData().heartbeatInterval, 30);
    QVERIFY(!store->isInLiveRoom());
    QVERIFY(!store->isHomeworkRunning());
    QVERIFY(!store->isDeviceTesting());
    QVERIFY(!store->debugMode());
    QCOMPARE(store->afterClassClassSchId(), -1);
    QCOMPARE(store->mineSelectedClassSchId(), -1);
    QCOMPARE(store->currentSubjectNumber(), 0);
    QCOMPARE(store->noticeSelectedIndex(), 0);
    QVERIFY(store->teacherVideoWidget() == nullptr);
    QVERIFY(store->courseWebView() == nullptr);
    QVERIFY(store->preparePlayerWidget() == nullptr);
    QVERIFY(store->studentVideoWidgets().isEmpty());
    // A clock that was never set reads its base.
    QCOMPARE(store->serverTime(), 0);
    QCOMPARE(store->classTime(), 0);
}

// The order matters to listeners: by the time userDataChanged arrives, both the store and the
// settings must already hold the new user. The lambda therefore reads both from inside the signal,
// and its results are compared after the setter returns.
void TestLuStudentDataManager::userDataIsStoredAndSavedBeforeSignalled()
{
    auto* store = LuStudentDataManager::instance();
    UserData user;
    user.id = 7;
    user.accessToken = QStringLiteral("token-of-seven");
    user.enName = QStringLiteral("Tom");

    int storedIdInSlot = 0;
    int savedIdInSlot = 0;
    QString savedTokenInSlot;
    QString signalledName;
    connect(store, &LuStudentDataManager::userDataChanged, this, [&](UserData& data) {
        // This getter runs while setUserData() is still emitting, so the setter must not be
        // holding a non-recursive lock that the getter needs, or the two would deadlock.
        storedIdInSlot = LuStudentDataManager::instance()->userData().id;
        savedIdInSlot = LuStudentSettings::userId();
        savedTokenInSlot = LuStudentSettings::accessToken();
        signalledName = data.enName;
    });
    QSignalSpy spy(store, &LuStudentDataManager::userDataChanged);
    store->setUserData(user);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(storedIdInSlot, 7);
    QCOMPARE(savedIdInSlot, 7);
    QCOMPARE(savedTokenInSlot, QStringLiteral("token-of-seven"));
    QCOMPARE(signalledName, QStringLiteral("Tom"));
    QCOMPARE(store->userData().accessToken, QStringLiteral("token-of-seven"));
}

void TestLuStudentDataManager::loginInfoSavesOnlyThePhone()
{
    auto* store = LuStudentDataManager::instance();
    LuLoginInfo login;
    login.phone = QStringLiteral("13800000001");
    login.smsCode = QStringLiteral("654321");
    store->setLoginInfo(login);
    QCOMPARE(LuStudentSettings::userName(), QStringLiteral("13800000001"));
    QCOMPARE(store->loginInfo().smsCode, QStringLiteral("654321"));

    // Asking for a verification code stores a phone number too, but must leave the saved user name
    // alone: it still has the number from setLoginInfo() afterwards.
    LuVerifyCodeInfo verify;
    verify.phone = QStringLiteral("13900000002");
    store->setVerifyCodeInfo(verify);
    QCOMPARE(LuStudentSettings::userName(), QStringLiteral("13800000001"));
    QCOMPARE(store->verifyCodeInfo().phone, QStringLiteral("13900000002"));
}

// The second argument decides whether listeners are told; the record is stored either way. One spy
// covers both calls, so its count goes from 0 to 1.
void TestLuStudentDataManager::webSocketLoginDataNotifiesOnRequest()
{
    auto* store = LuStudentDataManager::instance();
    QSignalSpy spy(store, &LuStudentDataManager::webSocketLoginDataUpdated);
    LuWebSocketLoginData login;
    login.channelName = QStringLiteral("quiet");
    store->setWebSocketLoginData(login, false);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(store->webSocketLoginData().channelName, QStringLiteral("quiet"));

    login.channelName = QStringLiteral("loud");
    store->setWebSocketLoginData(login, true);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<LuWebSocketLoginData>().channelName, QStringLiteral("loud"));
}

void TestLuStudentDataManager::scheduleChangesSignal()
{
    auto* store = LuStudentDataManager::instance();
    QSignalSpy spy(store, &LuStudentDataManager::courseBriefInfoListChanged);
    LuCourseBriefInfo a;
    a.id = 1;
    LuCourseBriefInfo b;
    b.id = 2;
    store->setCourseBriefInfoList({ a });
    // Appending keeps duplicates: one entry plus two gives three, with id 1 in the list twice. The
    // signal carries the whole list of three, not just the two new entries.
    store->appendCourseBriefInfoList({ b, a });
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.last().at(0).value<LuCourseBriefInfoList>().size(), 3);
    QCOMPARE(store->courseBriefInfoList().size(), 3);
    store->setCourseBriefInfoTotal(3);
    QCOMPARE(store->courseBriefInfoTotal(), 3);
}

void TestLuStudentDataManager::updateCourseBriefInfoReplacesFirstMatch()
{
    auto* store = LuStudentDataManager::instance();
    LuCourseBriefInfo first;
    first.id = 5;
    first.startTime = QStringLiteral("18:00");
    LuCourseBriefInfo other;
    other.id = 6;
    // The ids are 6, 5, 5. Updating id 5 must change index 1, the first match, and leave the equal
    // entry at index 2 at its old time.
    store->setCourseBriefInfoList({ other, first, first });

    QSignalSpy spy(store, &LuStudentDataManager::courseBriefInfoListChanged);
    LuCourseBriefInfo changed = first;
    changed.startTime = QStringLiteral("19:00");
    store->updateCourseBriefInfo(changed);
    QCOMPARE(spy.count(), 1);
    const LuCourseBriefInfoList list = store->courseBriefInfoList();
    QCOMPARE(list.at(1).startTime, QStringLiteral("19:00"));
    QCOMPARE(list.at(2).startTime, QStringLiteral("18:00"));

    // An id that is not in the list is ignored: nothing is appended and no signal is sent, so the
    // count stays at 1 and the size at 3.
    LuCourseBriefInfo unknown;
    unknown.id = 99;
    store->updateCourseBriefInfo(unknown);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(store->courseBriefInfoList().size(), 3);
}

void TestLuStudentDataManager::clocksAdvanceInWholeSeconds()
{
    auto* store = LuStudentDataManager::instance();
    QSignalSpy serverSpy(store, &LuStudentDataManager::serverTimeUpdate);
    // Started before either clock is set, so its reading is never less than the time a clock has
    // run. That makes the elapsed checks below proof that no clock moves ahead of real time.
    QElapsedTimer watch;
    watch.start();
    store->setServerTime(1000);
    store->setClassTime(-30);
    QCOMPARE(serverSpy.count(), 1);
    // Normally still 1000; the second half lets a slow machine pass if a full second has really
    // gone by.
    QVERIFY(store->serverTime() == 1000 || watch.elapsed() >= 1000);

    // A negative class time counts up towards zero, so one second after -30 it reads -29. Each
    // value lasts a second, long enough for the repeated polling to catch it.
    QTRY_VERIFY_WITH_TIMEOUT(store->classTime() == -29, 3000);
    QVERIFY(watch.elapsed() >= 1000);
    QTRY_VERIFY_WITH_TIMEOUT(store->serverTime() == 1002, 4000);
    QVERIFY(watch.elapsed() >= 2000);
    // Two seconds on from -30 is -28; a later poll may find it further along.
    QVERIFY(store->classTime() >= -28);

    // Setting a clock again restarts it.
    store->setClassTime(100);
    // The two seconds or more already run must not be added to the new base.
    QCOMPARE(store->classTime(), 100);
}

// Fills the store with values that differ from the defaults, clears it, and checks that they are
// back to the defaults. The server time is the exception and must survive.
void TestLuStudentDataManager::clearStudentDataForgetsThePreviousAccount()
{
    auto* store = LuStudentDataManager::instance();
    UserData user;
    user.id = 7;
    user.accessToken = QStringLiteral("t");
    store->setUserData(user);
    LuCourseBriefInfo lesson;
    lesson.id = 3;
    store->setCourseBriefInfoList({ lesson });
    store->setCourseBriefInfoTotal(1);
    store->setCurrentCourseBriefInfo(lesson);
    LuWebSocketLoginData login;
    login.channelName = QStringLiteral("room");
    store->setWebSocketLoginData(login, false);
    LuCourseRecordInfo record;
    record.classSchId = 8;
    store->setAfterClassCourseRecordInfoList({ record });
    store->setMineCourseRecordInfoList({ record });
    store->setAfterClassClassSchId(8);
    store->setMineSelectedClassSchId(8);
    LuCourseHomeworkInfo homework;
    homework.id = 4;
    store->setMineCourseHomeworkInfo(homework);
    store->setAfterClassCourseHomeworkInfo(homework);
    store->setSubjectInfoList({ LuSubjectInfo() });
    store->setCourseInfoList({ LuCourseInfo() });
    store->setPrepareAwardCount(3);
    store->setServerTime(500);
    store->setHomeworkRunning(true);

    // The spies are created after the setters above, so they count only what clearStudentData()
    // sends: one signal for the user and one for the schedule.
    QSignalSpy userSpy(store, &LuStudentDataManager::userDataChanged);
    QSignalSpy scheduleSpy(store, &LuStudentDataManager::courseBriefInfoListChanged);
    store->clearStudentData();
    QCOMPARE(userSpy.count(), 1);
    QCOMPARE(scheduleSpy.count(), 1);
    QCOMPARE(userSpy.at(0).at(0).value<UserData>().id, -1);
    QCOMPARE(store->userData().id, -1);
    QVERIFY(store->userData().accessToken.isEmpty());
    QVERIFY(store->courseBriefInfoList().isEmpty());
    // Back to -1, the unset value, rather than 0 for an empty schedule.
    QCOMPARE(store->courseBriefInfoTotal(), -1);
    QCOMPARE(store->currentCourseBriefInfo().id, -1);
    QVERIFY(store->webSocketLoginData().channelName.isEmpty());
    QVERIFY(store->afterClassCourseRecordInfoList().isEmpty());
    QVERIFY(store->mineCourseRecordInfoList().isEmpty());
    QCOMPARE(store->afterClassClassSchId(), -1);
    QCOMPARE(store->mineSelectedClassSchId(), -1);
    QCOMPARE(store->mineCourseHomeworkInfo().id, -1);
    QCOMPARE(store->afterClassCourseHomeworkInfo().id, -1);
    QVERIFY(store->subjectInfoList().isEmpty());
    QVERIFY(store->courseInfoList().isEmpty());
    QCOMPARE(store->prepareAwardCount(), 0);
    // A homework under way ended with its student.
    QVERIFY(!store->isHomeworkRunning());
    // The server's clock is not the student's.
    QVERIFY(store->serverTime() >= 500);
}

void TestLuStudentDataManager::concurrentWriterAndReaderSeeWholeRecords()
{
    auto* store = LuStudentDataManager::instance();
    // The highest round is 19999, which is also the room id that must remain at the end.
    constexpr int rounds = 20000;
    QAtomicInt writing(1);

    // Every record written keeps its fields consistent with each other, so a torn read shows.
    QThread* writer = QThread::create([store, &writing] {
        for (int i = 0; i < rounds; ++i) {
            LuWebSocketLoginData login;
            login.roomId = i;
            login.channelName = QString::number(i);
            // For i = 7 the record has channel name "7" and 7 % 5 = 2 students, both with id 7.
            // The reader can work all of this out from roomId alone.
            for (int s = 0; s < i % 5; ++s) {
                UserData student;
                student.id = i;
                login.students.append(student);
            }
            store->setWebSocketLoginData(login, false);
            LuCourseBriefInfo lesson;
            lesson.id = i;
            lesson.classDate = QString::number(i);
            store->setCurrentCourseBriefInfo(lesson);
        }
        writing.storeRelease(0);
    });
    // Created before start() so that a quick finish cannot be missed.
    QSignalSpy finished(writer, &QThread::finished);
    writer->start();

    int reads = 0;
    // Mismatches are counted, not asserted in the loop: a failing check would return at once while
    // the writer still uses the local flag it captured by reference.
    int torn = 0;
    // Stops when the writer clears the flag, or after 200000 reads so that the loop is bounded in
    // any case.
    while (writing.loadAcquire() && reads < 10 * rounds) {
        const LuWebSocketLoginData login = store->webSocketLoginData();
        // Until the first write the store holds the default record with roomId -1, which does not
        // follow the pattern and is skipped.
        if (login.roomId >= 0) {
            if (login.channelName != QString::number(login.roomId) || login.students.size() != login.roomId % 5)
                ++torn;
            for (const UserData& student : login.students) {
                if (student.id != login.roomId)
                    ++torn;
            }
        }
        // Read separately from the login data, so it may belong to another round; it is compared
        // only with itself.
        const LuCourseBriefInfo lesson = store->currentCourseBriefInfo();
        if (lesson.id >= 0 && lesson.classDate != QString::number(lesson.id))
            ++torn;
        ++reads;
    }
    // If the signal has already been recorded, wait() would look for a second one that never
    // comes, hence the count is tested first.
    QVERIFY(finished.count() == 1 || finished.wait(30000));
    delete writer;
    QCOMPARE(torn, 0);
    QCOMPARE(store->webSocketLoginData().roomId, rounds - 1);
    // With no reads at all, torn == 0 would prove nothing.
    QVERIFY(reads > 0);
}

void TestLuStudentDataManager::destroyInstanceStartsAfresh()
{
    LuStudentDataManager::instance()->setExtraValue(42);
    LuStudentDataManager::destroyInstance();
    // The second call finds no instance and must do nothing. The next instance() then builds a new
    // store, where the value reads 0 instead of 42.
    LuStudentDataManager::destroyInstance();
    QCOMPARE(LuStudentDataManager::instance()->extraValue(), 0);
}

void TestLuStudentDataManager::lateRecordFromAnotherThreadNeverShowsOverNewer()
{
    // A user record read on a request thread, and a newer one stored on the screens' thread before
    // they heard of the first: what they hear last is what is stored.
    LuStudentDataManager* store = LuStudentDataManager::instance();
    UserData user = store->userData();
    user.id = 77;
    QList<int> heard;
    QObject listener;
    connect(store, &LuStudentDataManager::userDataChanged, &listener,
        [&heard](const UserData& data) { heard.append(data.awardCnt); });
    // The lambda takes its own copy of user, and mutable lets it change that copy to 36 while the
    // outer record stays as it was.
    QThread* reader = QThread::create([store, user]() mutable {
        user.awardCnt = 36;
        store->setUserData(user);
    });
    reader->start();
    // Blocks without running the event loop, so a notification queued to this thread by the first
    // write is still undelivered when the newer record is stored.
    QVERIFY(reader->wait(5000));
    delete reader;
    user.awardCnt = 12;
    store->setUserData(user);
    // Runs the event loop until both notifications are in. If the late one still brought 36 after
    // the newer 12, the screens would end up showing a count that is no longer stored.
    QTRY_COMPARE(heard.size(), 2);
    QCOMPARE(heard.last(), 12);
    QCOMPARE(store->userData().awardCnt, 12);
}

// The widget getters are only compared with null or checked for being empty, so an application
// without a GUI is enough.
QTEST_GUILESS_MAIN(TestLuStudentDataManager)
#include "tst_lustudentdatamanager.moc"
