/*
 * Checks that the plain record types can be built with known defaults, copied and assigned, found
 * by name in Qt's meta-type system and delivered from one thread to another. The first three tests
 * work on local values alone. The last two call registerLuMetaTypes() first, because name lookup
 * and queued delivery depend on what it registers. In the final test a RecordSender on a worker
 * thread emits four records, and lambdas on the test's thread store them for comparison.
 */
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QVariant>

#include "model/lumetatypes.h"
#include "model/lucoursebriefinfo.h"
#include "model/lucourserecordinfo.h"
#include "model/lureplystatus.h"
#include "model/lusubjectinfo.h"
#include "model/luwebsocketlogindata.h"
#include "model/userdata.h"
#include "model/versiondata.h"

// Emits records the way the requests and the data store do: reference arguments and QVariant
// payloads, from whatever thread it lives on.
class RecordSender : public QObject {
    Q_OBJECT

public:
    // The records are locals passed by reference, so a receiver on another thread must get copies;
    // a queued connection makes them during the emit. versionChecked goes last because the test
    // waits for it as the sign that the other three have arrived.
    void sendAll()
    {
        UserData user;
        user.id = 7;
        user.accessToken = QStringLiteral("token-7");
        emit userData(user);

        LuCourseBriefInfoList schedule;
        LuCourseBriefInfo lesson;
        lesson.id = 11;
        schedule.append(lesson);
        emit scheduleChanged(schedule);

        LuWebSocketLoginData login;
        login.channelName = QStringLiteral("room-1");
        emit payload(QVariant::fromValue(login));

        VersionData version;
        version.buildId = 5;
        emit versionChecked(version);
    }

signals:
    // With a non-const reference, a queued connection has to find the argument under the name
    // "UserData&", ampersand included. Without that name registered the call is not queued and the
    // slot never runs.
    void userData(UserData& data);
    void scheduleChanged(LuCourseBriefInfoList& list);
    void payload(QVariant value);
    void versionChecked(VersionData version);
};

class TestLuServiceRecords : public QObject {
    Q_OBJECT

private slots:
    void defaults();
    void copiesKeepEveryField();
    void personalInfoAssignmentKeepsTheRest();
    void metaTypeNamesIncludeReferenceForms();
    void recordsCrossAQueuedConnection();
};

// These values are what the rest of the code sees before a record is filled. An id of -1 stands
// apart from 0, and the data manager's tests check for the same -1 after a reset.
void TestLuServiceRecords::defaults()
{
    const UserData user;
    QCOMPARE(user.id, -1);
    QCOMPARE(user.traceId, -1);
    QCOMPARE(user.channelld, -1);
    QCOMPARE(user.status, 1);
    QCOMPARE(user.hasLessonCnt, -1);
    QCOMPARE(user.refundLessonCnt, -1);
    // Not all counters start alike: the award counts begin at 0, while the two lesson counts above
    // begin at -1.
    QCOMPARE(user.sex, 0);
    QCOMPARE(user.awardCnt, 0);
    QCOMPARE(user.awardCount, 0);
    QVERIFY(!user.isUse && !user.isPt && !user.online);
    QVERIFY(user.accessToken.isEmpty() && user.portrait.isEmpty());
    QVERIFY(user.birDate.isNull() && user.createTime.isNull() && user.lastLoginTime.isNull());

    const LuWebSocketLoginData login;
    QCOMPARE(login.pageIndex, 1);
    QCOMPARE(login.pageStep, 0);
    QCOMPARE(login.roomId, -1);
    QCOMPARE(login.realRoomId, -1);
    QCOMPARE(login.heartbeatInterval, 30);
    QCOMPARE(login.leaseExpirationDuration, 30);
    QCOMPARE(login.currentTime, 0);
    QVERIFY(login.students.isEmpty());
    QCOMPARE(login.teacher.id, -1);

    QCOMPARE(LuSubjectInfo().score, -1.0f);
    QCOMPARE(LuSubjectInfo().recordSeconds, 0);
    QCOMPARE(LuVerifyCodeInfo().type, 1);
    QVERIFY(!LuReplyStatus().valid);
    QCOMPARE(LuReplyStatus().errorCode, -1);
    QCOMPARE(LuCourseCurrentPageInfo().pageTotal, 1);
    QCOMPARE(LuCourseBriefInfo().id, -1);
    QCOMPARE(LuCoursePerformanceInfo().stuId, -1);
    QCOMPARE(VersionData().buildId, -1);
}

// The fields checked are first set to values other than their defaults, so one that a copy left
// out would show up as its default.
void TestLuServiceRecords::copiesKeepEveryField()
{
    LuCoursePerformanceInfo performance;
    performance.isCurrentStudent = true;
    performance.stuId = 4;
    const LuCoursePerformanceInfo performanceCopy = performance;
    QVERIFY(performanceCopy.isCurrentStudent);
    QCOMPARE(performanceCopy.stuId, 4);

    UserData user;
    user.online = true;
    user.awardCount = 9;
    user.accessToken = QStringLiteral("abc");
    // Declared first and assigned afterwards so that the assignment operator runs; initialising it
    // from user would run the copy constructor instead.
    UserData assigned;
    assigned = user;
    QVERIFY(assigned.online);
    QCOMPARE(assigned.awardCount, 9);
    QCOMPARE(assigned.accessToken, QStringLiteral("abc"));

    // Independent of the source afterwards.
    user.accessToken = QStringLiteral("changed");
    QCOMPARE(assigned.accessToken, QStringLiteral("abc"));
}

// Assigning a LuPersonalInfo to a UserData must overwrite the personal fields and leave account
// fields such as the id and token alone.
void TestLuServiceRecords::personalInfoAssignmentKeepsTheRest()
{
    UserData user;
    user.id = 12;
    user.accessToken = QStringLiteral("tok");
    user.awardCnt = 30;
    user.mvpCnt = 2;
    user.portrait = QStringLiteral("http://old/portrait.png");

    LuPersonalInfo edited;
    edited.sex = 2;
    edited.portrait = QStringLiteral("http://new/portrait.png");
    edited.cnName = QStringLiteral("小明");
    edited.enName = QStringLiteral("Ming");
    edited.birDate = QDateTime(QDate(2015, 6, 1), QTime(0, 0));

    // If this replaced the whole record, id would fall from 12 to -1 and awardCnt from 30 to 0.
    user = edited;
    QCOMPARE(user.portrait, edited.portrait);
    QCOMPARE(user.sex, 2);
    QCOMPARE(user.cnName, QStringLiteral("小明"));
    QCOMPARE(user.birDate, edited.birDate);
    QCOMPARE(user.id, 12);
    QCOMPARE(user.accessToken, QStringLiteral("tok"));
    QCOMPARE(user.awardCnt, 30);
    QCOMPARE(user.mvpCnt, 2);
}

void TestLuServiceRecords::metaTypeNamesIncludeReferenceForms()
{
    registerLuMetaTypes();
    // The second call shows that repeated registration is harmless, which matters because the next
    // test registers again in the same process.
    registerLuMetaTypes();
    const QList<QPair<const char*, int>> names = {
        { "UserData", qMetaTypeId<UserData>() },
        { "LuWebSocketLoginData", qMetaTypeId<LuWebSocketLoginData>() },
        { "LuWebSocketAwardData", qMetaTypeId<LuWebSocketAwardData>() },
        { "LuCourseCurrentPageInfo", qMetaTypeId<LuCourseCurrentPageInfo>() },
        { "LuCourseBriefInfo", qMetaTypeId<LuCourseBriefInfo>() },
        { "LuCourseBriefInfoList", qMetaTypeId<LuCourseBriefInfoList>() },
        { "LuCourseRecordInfo", qMetaTypeId<LuCourseRecordInfo>() },
        { "LuCourseRecordInfoList", qMetaTypeId<LuCourseRecordInfoList>() },
        { "LuCoursePerformanceInfo", qMetaTypeId<LuCoursePerformanceInfo>() },
        { "LuCoursePerformanceInfoList", qMetaTypeId<LuCoursePerformanceInfoList>() },
        { "LuCourseHomeworkInfo", qMetaTypeId<LuCourseHomeworkInfo>() },
        { "LuCourseDetailInfo", qMetaTypeId<LuCourseDetailInfo>() },
        { "VersionData", qMetaTypeId<VersionData>() },
    };
    for (const auto& entry : names) {
        const QByteArray name(entry.first);
        QCOMPARE(QMetaType::type(name), entry.second);
        // QMetaType::type() gives 0 for an unknown name. "UserData&" must therefore be registered
        // as well, and give the same id as "UserData".
        QCOMPARE(QMetaType::type(name + '&'), entry.second);
    }
}

void TestLuServiceRecords::recordsCrossAQueuedConnection()
{
    registerLuMetaTypes();
    QThread worker;
    RecordSender sender;
    sender.moveToThread(&worker);

    UserData receivedUser;
    LuCourseBriefInfoList receivedSchedule;
    QVariant receivedPayload;
    VersionData receivedVersion;
    // Lives on the test's thread, so the lambdas run there and need no lock for the variables they
    // capture. It is declared after those variables and so destroyed before them, which cuts the
    // connections first.
    QObject context;
    connect(
        &sender, &RecordSender::userData, &context, [&](UserData& data) { receivedUser = data; }, Qt::QueuedConnection);
    connect(
        &sender, &RecordSender::scheduleChanged, &context,
        [&](LuCourseBriefInfoList& list) { receivedSchedule = list; }, Qt::QueuedConnection);
    connect(
        &sender, &RecordSender::payload, &context, [&](const QVariant& value) { receivedPayload = value; },
        Qt::QueuedConnection);
    connect(
        &sender, &RecordSender::versionChecked, &context,
        [&](const VersionData& version) { receivedVersion = version; }, Qt::QueuedConnection);

    worker.start();
    // Queued so that sendAll() runs in the worker's event loop; a direct call would emit from the
    // test's thread and cross nothing.
    QMetaObject::invokeMethod(&sender, &RecordSender::sendAll, Qt::QueuedConnection);
    // Waiting here runs the event loop that delivers the queued calls. Calls to one receiver
    // arrive in the order they were posted, so once buildId is 5 the other records are there and
    // plain comparisons are enough.
    QTRY_COMPARE(receivedVersion.buildId, 5);
    QCOMPARE(receivedUser.id, 7);
    QCOMPARE(receivedUser.accessToken, QStringLiteral("token-7"));
    QCOMPARE(receivedSchedule.size(), 1);
    QCOMPARE(receivedSchedule.first().id, 11);
    QVERIFY(receivedPayload.canConvert<LuWebSocketLoginData>());
    QCOMPARE(receivedPayload.value<LuWebSocketLoginData>().channelName, QStringLiteral("room-1"));

    // The thread must have finished before sender and worker go out of scope, since destroying a
    // running QThread aborts the program.
    worker.quit();
    worker.wait();
}

QTEST_GUILESS_MAIN(TestLuServiceRecords)
#include "tst_luservicerecords.moc"
