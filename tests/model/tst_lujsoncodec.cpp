/*
 * Checks how LuJsonCodec turns service replies and classroom messages into records, and how it
 * builds request bodies. Replies go in as literal JSON, mostly wrapped by a small helper into a
 * successful envelope, and the tests compare the return value, the status and the output records.
 * Outputs are often filled with marker values first, so that a field left alone can be told from
 * one overwritten with a default. Table-driven tests take their rows from the matching _data slot.
 * Two pieces of process-wide state are touched, the student settings' test mode and the TZ
 * variable, and both are put back after use.
 */
#include <time.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QVariant>

#include "core/lustudentsettings.h"
#include "model/lujsoncodec.h"

namespace {

// Splices data unquoted into the envelope, so the argument must itself be JSON text: a string
// payload has to bring its own quotes, as in reply(R"("2021-09-01 18:00:00")"). The envelope
// carries success true and errorCode 0, so a decoder that fails on such a reply fails because of
// the payload's shape.
QByteArray reply(const QByteArray& data)
{
    return R"({"success": true, "errorCode": 0, "errorMessage": "", "data": )" + data + "}";
}

// Sets TZ for the lifetime of the object and restores it afterwards.
class TimeZoneScope {
public:
    // Both members are read in the initializer list, before the body overwrites the variable.
    // Moving the reads after qputenv would save the test's own zone instead of the earlier one.
    explicit TimeZoneScope(const QByteArray& zone)
        : m_hadZone(qEnvironmentVariableIsSet("TZ"))
        , m_previous(qgetenv("TZ"))
    {
        // Changing the environment does not by itself update the C library's zone data; tzset
        // makes it read TZ again, so later local-time conversions use the new zone.
        qputenv("TZ", zone);
        tzset();
    }
    // Runs on each way out of the enclosing test, including the early return that a failed
    // QCOMPARE or QVERIFY makes, so a failing row does not pass its zone on to the next one.
    ~TimeZoneScope()
    {
        // An unset TZ means the system's default zone, while a set but empty one is a different
        // setting. Writing back an empty value for a variable that was never there would therefore
        // not restore the earlier state.
        if (m_hadZone)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    // Needed beside m_previous because qgetenv returns an empty array both for an unset variable
    // and for an empty one.
    bool m_hadZone;
    QByteArray m_previous;
};

} // namespace

// Qt Test finds the private slots through the meta-object and calls them in declaration order. A
// slot ending in _data supplies the rows for the slot of the same name without that suffix, so
// renaming one means renaming the other. The cleanup slot is a reserved name and not a test.
class TestLuJsonCodec : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void envelope_data();
    void envelope();
    void unusableBodyKeepsStatus();

    void userDataIsKeyed();
    void userDataConversions_data();
    void userDataConversions();
    void serviceFailureLeavesOutputs();
    void objectDecoders();
    void versionWithoutVersionInfo();

    void scheduleListIsDirect();
    void otherListDecoders();
    void listDecodersRejectWrongShape_data();
    void listDecodersRejectWrongShape();
    void scalarDecoders();
    void dataId();

    void requestBodies();
    void homeworkUploadBody();
    void passInformation();

    void classroomReturnCodes_data();
    void classroomReturnCodes();
    void classroomLoginData();
    void classroomCurrentTimeIgnoresLocalZone_data();
    void classroomCurrentTimeIgnoresLocalZone();
    void awardCountAndPageInfo();
};

// Called after each test function, and after each row of a table-driven one, even when a check
// failed. passInformation switches test mode on and relies on this to switch it off, since the
// setting would otherwise outlive the test and add a debug member to bodies built later.
void TestLuJsonCodec::cleanup()
{
    LuStudentSettings::setTestMode(false);
}

// The first four result columns and total describe what parseReply leaves in a fresh status, and
// succeeded is the verdict of isReplySucceeded. Keeping valid, success and errorCode apart matters
// because they can disagree: valid says the envelope has both success and errorCode, whatever
// their types.
void TestLuJsonCodec::envelope_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QString>("errorMessage");
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("succeeded");

    QTest::newRow("ok") << QByteArray(R"({"success":true,"errorCode":0,"errorMessage":"","total":7,"data":{}})") << true
                        << true << 0 << QString() << 7 << true;
    // For text that is no JSON object the remaining columns are simply the defaults of a new
    // LuReplyStatus, errorCode -1 among them, so an unread status does not look like code 0.
    QTest::newRow("not json") << QByteArray("<html>") << false << false << -1 << QString() << 0 << false;
    QTest::newRow("empty body") << QByteArray() << false << false << -1 << QString() << 0 << false;
    QTest::newRow("array") << QByteArray(R"([{"success":true,"errorCode":0}])") << false << false << -1 << QString()
                           << 0 << false;
    // A missing member makes the envelope invalid, yet the member that is present is still read:
    // here errorCode becomes 0, and in the next row success becomes true while errorCode ends at
    // -1.
    QTest::newRow("no success") << QByteArray(R"({"errorCode":0,"data":{}})") << false << false << 0 << QString() << 0
                                << false;
    QTest::newRow("no errorCode") << QByteArray(R"({"success":true,"data":{}})") << false << true << -1 << QString()
                                  << 0 << false;
    QTest::newRow("success false") << QByteArray(R"({"success":false,"errorCode":0,"errorMessage":"busy"})") << true
                                   << false << 0 << QStringLiteral("busy") << 0 << false;
    QTest::newRow("error code") << QByteArray(R"({"success":true,"errorCode":3001,"errorMessage":"令牌失效"})") << true
                                << true << 3001 << QStringLiteral("令牌失效") << 0 << false;
    // The key exists, so the envelope counts as valid, but the string "0" is not converted. The
    // code reads as -1, and the reply is not a success even though success is true.
    QTest::newRow("errorCode as string") << QByteArray(R"({"success":true,"errorCode":"0"})") << true << true << -1
                                         << QString() << 0 << false;
    // The success member must be a JSON boolean. The number 1 reads as false, unlike the numeric
    // flags inside payloads, where a nonzero whole number means true.
    QTest::newRow("success as number") << QByteArray(R"({"success":1,"errorCode":0})") << true << false << 0
                                       << QString() << 0 << false;
    QTest::newRow("message not a string") << QByteArray(R"({"success":false,"errorCode":5,"errorMessage":12})") << true
                                          << false << 5 << QString() << 0 << false;
}

void TestLuJsonCodec::envelope()
{
    QFETCH(QByteArray, body);
    LuReplyStatus status;
    LuJsonCodec::parseReply(body, &status);
    QTEST(status.valid, "valid");
    QTEST(status.success, "success");
    QTEST(status.errorCode, "errorCode");
    QTEST(status.errorMessage, "errorMessage");
    QTEST(status.total, "total");

    // A second, untouched status keeps the two calls independent, so nothing left by parseReply
    // can influence the verdict of isReplySucceeded.
    LuReplyStatus again;
    QTEST(LuJsonCodec::isReplySucceeded(body, &again), "succeeded");
}

// Pins that a body which cannot be parsed changes none of the other status members. The values set
// beforehand differ from the defaults, so a decoder that reset the status would be caught. A
// caller must look at valid first, because success may still be true from an earlier reply.
void TestLuJsonCodec::unusableBodyKeepsStatus()
{
    LuReplyStatus status;
    status.errorCode = 77;
    status.success = true;
    status.errorMessage = QStringLiteral("before");
    status.total = 3;
    const QJsonValue data = LuJsonCodec::parseReply("{broken", &status);
    QVERIFY(data.isNull());
    QVERIFY(!status.valid);
    QCOMPARE(status.errorCode, 77);
    QVERIFY(status.success);
    QCOMPARE(status.errorMessage, QStringLiteral("before"));
    QCOMPARE(status.total, 3);

    UserData user;
    user.id = 5;
    // An empty body is as unusable as a broken one: the decoder returns false and leaves the
    // record alone.
    QVERIFY(!LuJsonCodec::jsonToUserData(QByteArray(), &user, &status));
    QCOMPARE(user.id, 5);
}

// User decoding merges into the given record by key. A member named in the payload is overwritten,
// and a member that is absent keeps its stored value, which lets a partial reply update a profile
// without losing the access token.
void TestLuJsonCodec::userDataIsKeyed()
{
    UserData stored;
    stored.id = 9;
    stored.accessToken = QStringLiteral("kept-token");
    stored.awardCnt = 40;
    stored.online = true;
    stored.awardCount = 6;

    LuReplyStatus status;
    UserData merged = stored;
    // The payload includes online and awardCount with values that differ from the stored ones, 0
    // against true and 1 against 6, so the checks below show that they were ignored and not merely
    // equal. awardCnt is a separate field and does change, from 40 to 41.
    const QByteArray body1 = reply(R"({"cnName":"小红","enName":"Rose","sex":2,"awardCnt":41,
        "createTime":"2020-05-06 07:08:09","birDate":"2014-03-02","online":0,"awardCount":1})");
    QVERIFY(LuJsonCodec::jsonToUserData(body1, &merged, &status));
    QCOMPARE(merged.cnName, QStringLiteral("小红"));
    QCOMPARE(merged.enName, QStringLiteral("Rose"));
    QCOMPARE(merged.sex, 2);
    QCOMPARE(merged.awardCnt, 41);
    QCOMPARE(merged.createTime, QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9)));
    // A birth date arrives without a time and is stored as midnight of that day, while createTime
    // needs the full date and time.
    QCOMPARE(merged.birDate, QDateTime(QDate(2014, 3, 2), QTime(0, 0)));
    QCOMPARE(merged.id, 9);
    QCOMPARE(merged.accessToken, QStringLiteral("kept-token"));
    // Classroom-only fields are not read from user replies.
    QVERIFY(merged.online);
    QCOMPARE(merged.awardCount, 6);

    // Null is not the same as absent: the key is there, so the stored token is replaced by an
    // empty string.
    UserData emptied = stored;
    QVERIFY(LuJsonCodec::jsonToUserData(reply(R"({"accessToken":null})"), &emptied, &status));
    QVERIFY(emptied.accessToken.isEmpty());

    // Starts from a fresh record to cover the members that the merge case leaves out. Zero is a
    // legitimate value for status and refundLessonCnt and must be read like any other number.
    UserData full;
    const QByteArray body2 = reply(R"({"id":31,"phone":"13800000000","isPt":1,"traceId":4,
        "channelld":8,"status":0,"hasLessonCnt":12,"refundLessonCnt":0,"SmsReceipt":1,"vip":2,
        "accessToken":"t-31"})");
    QVERIFY(LuJsonCodec::jsonToUserData(body2, &full, &status));
    QCOMPARE(full.id, 31);
    QCOMPARE(full.phone, QStringLiteral("13800000000"));
    QVERIFY(full.isPt);
    QCOMPARE(full.traceId, 4);
    QCOMPARE(full.channelld, 8);
    QCOMPARE(full.status, 0);
    QCOMPARE(full.hasLessonCnt, 12);
    QCOMPARE(full.refundLessonCnt, 0);
    QCOMPARE(full.SmsReceipt, 1);
    QCOMPARE(full.vip, 2);
    QCOMPARE(full.accessToken, QStringLiteral("t-31"));
}

// Each row sends a single key with an awkward value. The columns for the other fields hold the
// starting values set in userDataConversions, namely true, 9 and two dates that are not null, so
// each row also proves that the unnamed fields stay put.
void TestLuJsonCodec::userDataConversions_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("isUse");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("birDateNull");
    QTest::addColumn<bool>("createTimeNull");

    QTest::newRow("flag 2") << QByteArray(R"({"isUse":2})") << true << 9 << false << false;
    // Flags are read as whole numbers and then tested for nonzero. 2 gives true, but 0.5 is not a
    // whole number and falls back to 0, which gives false; the string "1" is no number and ends
    // the same way.
    QTest::newRow("flag 0.5") << QByteArray(R"({"isUse":0.5})") << false << 9 << false << false;
    QTest::newRow("flag as string") << QByteArray(R"({"isUse":"1"})") << false << 9 << false << false;
    // A value of the wrong type does not keep the old id: 9 becomes 0, because the key is present.
    QTest::newRow("id as string") << QByteArray(R"({"id":"12"})") << true << 0 << false << false;
    // A date that the calendar lacks ends as a null QDateTime and is not rolled over to 1 March.
    // The decoder still reports success, so callers have to test the date itself.
    QTest::newRow("30th of February") << QByteArray(R"({"birDate":"2016-02-30"})") << true << 9 << true << false;
    QTest::newRow("date only for a date-time")
        << QByteArray(R"({"createTime":"2020-01-01"})") << true << 9 << false << true;
    QTest::newRow("date-time not a string") << QByteArray(R"({"createTime":5})") << true << 9 << false << true;
}

void TestLuJsonCodec::userDataConversions()
{
    QFETCH(QByteArray, data);
    UserData user;
    user.isUse = true;
    user.id = 9;
    // Both dates start out valid; a null result can then come from the decoder alone and not from
    // a field that was never set.
    user.birDate = QDateTime(QDate(2010, 1, 1), QTime(0, 0));
    user.createTime = QDateTime(QDate(2019, 1, 1), QTime(1, 0));
    LuReplyStatus status;
    QVERIFY(LuJsonCodec::jsonToUserData(reply(data), &user, &status));
    QTEST(user.isUse, "isUse");
    QTEST(user.id, "id");
    QTEST(user.birDate.isNull(), "birDateNull");
    QTEST(user.createTime.isNull(), "createTimeNull");
}

// When the service reports a failure, the decoders return false and do not touch the output
// record, even if the reply holds a usable payload: id stays 3 although data offers 8. The status
// is still filled in, so the caller can show the message.
void TestLuJsonCodec::serviceFailureLeavesOutputs()
{
    UserData user;
    user.id = 3;
    LuReplyStatus status;
    QVERIFY(!LuJsonCodec::jsonToUserData(
        R"({"success":false,"errorCode":1002,"errorMessage":"验证码错误","data":{"id":8}})", &user, &status));
    QCOMPARE(user.id, 3);
    QCOMPARE(status.errorCode, 1002);
    QCOMPARE(status.errorMessage, QStringLiteral("验证码错误"));

    // Success without a payload object.
    QVERIFY(!LuJsonCodec::jsonToUserData(R"({"success":true,"errorCode":0})", &user, &status));
    // The envelope is a success here, but an array is no user object, so the decoder's false does
    // not always mean that the service refused. The status is what tells the two apart.
    QVERIFY(!LuJsonCodec::jsonToUserData(reply("[1,2]"), &user, &status));
    QCOMPARE(user.id, 3);

    LuCourseBriefInfoList list;
    // A nonzero errorCode counts as failure even beside success true, so the one course in data
    // must not be appended.
    QVERIFY(
        !LuJsonCodec::jsonToCourseBriefInfoList(R"({"success":true,"errorCode":4,"data":[{"id":1}]})", &list, &status));
    QVERIFY(list.isEmpty());
    QCOMPARE(status.errorCode, 4);
}

// These decoders follow the same merge rule as the user record. The fields preset to "kept" are
// absent from the payloads and must survive.
void TestLuJsonCodec::objectDecoders()
{
    LuReplyStatus status;
    LuCourseHomeworkInfo homework;
    homework.courseDetailGroupPcPhoto = QStringLiteral("kept");
    const QByteArray body3 = reply(R"({"id":70,"score":4.5,"status":2,"url":"cdn:w/a.mp3",
        "courseDetailCnName":"动物","courseDetailEnName":"Animals","courseDetailWorkUrl":"cdn:w/work.xml",
        "courseDetailCoverHPhoto":"c","courseDetailGroupMpPhoto":"m"})");
    QVERIFY(LuJsonCodec::jsonToCourseHomeworkInfo(body3, &homework, &status));
    QCOMPARE(homework.id, 70);
    QCOMPARE(homework.score, 4.5);
    QCOMPARE(homework.status, 2);
    // Addresses come out exactly as sent, with the cdn: prefix still in place; the decoder does
    // not resolve it.
    QCOMPARE(homework.url, QStringLiteral("cdn:w/a.mp3"));
    QCOMPARE(homework.courseDetailCnName, QStringLiteral("动物"));
    QCOMPARE(homework.courseDetailWorkUrl, QStringLiteral("cdn:w/work.xml"));
    QCOMPARE(homework.courseDetailGroupMpPhoto, QStringLiteral("m"));
    QCOMPARE(homework.courseDetailGroupPcPhoto, QStringLiteral("kept"));

    LuCourseDetailInfo detail;
    detail.classTimeSpan = QStringLiteral("kept");
    const QByteArray body4 = reply(R"({"id":5,"classDate":"2021-09-01 18:30:00","isUse":1,
        "courseCnName":"课程","courseEnName":"Course","courseDetailPrepareUrl":"cdn:v/p.mp4",
        "courseDetailCompanionUrl":"cdn:c/x.xml","courseDetailWorkUrl":"cdn:w/y.xml"})");
    QVERIFY(LuJsonCodec::jsonToCourseDetailInfo(body4, &detail, &status));
    QCOMPARE(detail.id, 5);
    QCOMPARE(detail.classDate, QDateTime(QDate(2021, 9, 1), QTime(18, 30)));
    QVERIFY(detail.isUse);
    QCOMPARE(detail.courseCnName, QStringLiteral("课程"));
    QCOMPARE(detail.courseDetailPrepareUrl, QStringLiteral("cdn:v/p.mp4"));
    QCOMPARE(detail.courseDetailCompanionUrl, QStringLiteral("cdn:c/x.xml"));
    QCOMPARE(detail.classTimeSpan, QStringLiteral("kept"));

    VersionData version;
    // Version fields sit one level deeper than those of the other objects, inside versionInfo, and
    // the decoder has to step into that member before reading them.
    const QByteArray body5 = reply(R"({"versionInfo":{"id":2,"appId":1,"buildId":5,
        "buildVersion":"8.19","url":"cdn:d/Update.exe","remark":"a\nb","forceUpdate":1,"fileMd5":"ABC"}})");
    QVERIFY(LuJsonCodec::jsonToVersionData(body5, &version, &status));
    QCOMPARE(version.id, 2);
    QCOMPARE(version.buildId, 5);
    QCOMPARE(version.buildVersion, QStringLiteral("8.19"));
    // In the raw string the payload holds a backslash and an n, which the JSON parser turns into a
    // real line break. The expected text is an ordinary literal and so contains the line break
    // itself.
    QCOMPARE(version.remark, QStringLiteral("a\nb"));
    QVERIFY(version.forceUpdate);
    QCOMPARE(version.fileMd5, QStringLiteral("ABC"));
}

// A payload object without a usable versionInfo is a successful reply with nothing to report. The
// decoder returns true and leaves the record as it was, whether the member is missing or is a
// string, so true alone does not mean that a version was received.
void TestLuJsonCodec::versionWithoutVersionInfo()
{
    VersionData version;
    version.buildId = 3;
    version.url = QStringLiteral("kept");
    LuReplyStatus status;
    QVERIFY(LuJsonCodec::jsonToVersionData(reply(R"({"other":1})"), &version, &status));
    QCOMPARE(version.buildId, 3);
    QCOMPARE(version.url, QStringLiteral("kept"));
    QVERIFY(LuJsonCodec::jsonToVersionData(reply(R"({"versionInfo":"x"})"), &version, &status));
    QCOMPARE(version.buildId, 3);
}

// The list decoder appends and does not clear. Two records beforehand plus five array elements
// give seven, so the first decoded record is at index 2; a caller that wants a fresh list must
// empty it first.
void TestLuJsonCodec::scheduleListIsDirect()
{
    LuCourseBriefInfoList list;
    list.append(LuCourseBriefInfo());
    list.append(LuCourseBriefInfo());
    LuReplyStatus status;
    // Unlike the object decoders, each element builds a new record. One array entry makes one
    // record whatever its type, so the bare 7 still takes up index 4 and the entries after it keep
    // their positions.
    const QByteArray body = reply(R"([
        {"id":101,"classDate":"2021-09-01","courseDetailEnName":"Colors","courseDetailCnName":"颜色",
         "courseDetailDescription":"d","courseDetailCoverHPhoto":"cdn:c/1.png","courseDetailPrepareUrl":"cdn:p/1",
         "startTime":"18:30","duration":1500,"isPay":true,"remainLessonCnt":12},
        {"classDate":"2021-09-02"},
        7,
        {"id":104,"isPay":1,"duration":"1500"},
        {"id":105}
    ])");
    QVERIFY(LuJsonCodec::jsonToCourseBriefInfoList(body, &list, &status));
    QCOMPARE(list.size(), 7);
    const LuCourseBriefInfo& first = list.at(2);
    QCOMPARE(first.id, 101);
    // The schedule keeps classDate as the text that was sent, whereas course records turn the same
    // form of text into a QDateTime.
    QCOMPARE(first.classDate, QStringLiteral("2021-09-01"));
    QCOMPARE(first.courseDetailEnName, QStringLiteral("Colors"));
    QCOMPARE(first.courseDetailCnName, QStringLiteral("颜色"));
    QCOMPARE(first.courseDetailPrepareUrl, QStringLiteral("cdn:p/1"));
    QCOMPARE(first.startTime, QStringLiteral("18:30"));
    QCOMPARE(first.duration, 1500);
    QVERIFY(first.isPay);
    QCOMPARE(first.remainLessonCnt, 12);
    // An absent id reads 0, not the record's -1.
    QCOMPARE(list.at(3).id, 0);
    QCOMPARE(list.at(3).classDate, QStringLiteral("2021-09-02"));
    // A number element reads as an empty object.
    QCOMPARE(list.at(4).id, 0);
    QVERIFY(list.at(4).classDate.isEmpty());
    // isPay is a JSON boolean, not a flag; a string number reads 0.
    QVERIFY(!list.at(5).isPay);
    QCOMPARE(list.at(5).duration, 0);
}

// Runs each remaining list decoder on a small array. Empty or nearly empty elements are included
// to show that absent members become 0, false or a null date and that the element is not dropped.
void TestLuJsonCodec::otherListDecoders()
{
    LuReplyStatus status;
    LuCourseRecordInfoList records;
    const QByteArray body6 = reply(R"([{"classSchId":8,"className":"A1",
        "classDate":"2021-09-01","isMvp":1,"tchEnName":"Amy","totalAwardCnt":9,"courseDetailGroupPcPhoto":"g"},{}])");
    QVERIFY(LuJsonCodec::jsonToCourseRecordInfoList(body6, &records, &status));
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0).classSchId, 8);
    // A date without a time becomes midnight, as for the birth date of a user.
    QCOMPARE(records.at(0).classDate, QDateTime(QDate(2021, 9, 1), QTime(0, 0)));
    QVERIFY(records.at(0).isMvp);
    QCOMPARE(records.at(0).tchEnName, QStringLiteral("Amy"));
    QCOMPARE(records.at(0).totalAwardCnt, 9);
    QCOMPARE(records.at(0).courseDetailGroupPcPhoto, QStringLiteral("g"));
    QCOMPARE(records.at(1).classSchId, 0);
    QVERIFY(records.at(1).classDate.isNull());

    LuCoursePerformanceInfoList performances;
    const QByteArray body7 = reply(R"([{"id":1,"stuId":31,"isMvp":0,
        "stuEnName":"Tom","lessonAwardCnt":3,"prepareAwardCnt":1,"workAwardCnt":2,"totalAwardCnt":6,
        "workUrl":"cdn:w/1.mp3","workStatus":2}])");
    QVERIFY(LuJsonCodec::jsonToCoursePerformanceInfoList(body7, &performances, &status));
    QCOMPARE(performances.size(), 1);
    QCOMPARE(performances.at(0).stuId, 31);
    QCOMPARE(performances.at(0).totalAwardCnt, 6);
    QCOMPARE(performances.at(0).workStatus, 2);
    // The payload has no such member, so the field has to come out false; stuId 31 on its own does
    // not mark the record as the current student.
    QVERIFY(!performances.at(0).isCurrentStudent);

    LuCourseInfoList courses;
    QVERIFY(LuJsonCodec::jsonToCourseInfoList(
        reply(R"([{"id":3,"cnName":"自然拼读","enName":"Phonics","level":2,"coverHPhoto":"h"}])"), &courses, &status));
    QCOMPARE(courses.size(), 1);
    QCOMPARE(courses.at(0).cnName, QStringLiteral("自然拼读"));
    QCOMPARE(courses.at(0).level, 2);

    LuCoursePartDetailInfoList parts;
    const QByteArray body8 = reply(R"([{"id":4,"courseId":3,"isUse":1,
        "prepareUrl":"p","companionUrl":"c","courseCategory":"k"},{"isUse":0}])");
    QVERIFY(LuJsonCodec::jsonToCoursePartDetailInfoList(body8, &parts, &status));
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts.at(0).courseId, 3);
    QVERIFY(parts.at(0).isUse);
    QCOMPARE(parts.at(0).courseCategory, QStringLiteral("k"));
    QCOMPARE(parts.at(1).courseId, 0);
    QVERIFY(!parts.at(1).isUse);

    // Addresses are appended too. The number 5 becomes an empty string in its own place and is not
    // skipped, so the index of each address still matches its position in the reply: one old entry
    // and three new ones make four.
    QStringList urls { QStringLiteral("old") };
    QVERIFY(LuJsonCodec::jsonToUploadedUrlList(reply(R"(["cdn:f/1.mp3", 5, "cdn:f/2.mp3"])"), &urls, &status));
    QCOMPARE(urls,
        QStringList(
            { QStringLiteral("old"), QStringLiteral("cdn:f/1.mp3"), QString(), QStringLiteral("cdn:f/2.mp3") }));
}

// Three envelopes that report success but hold no array: an object, no data member at all, and an
// explicit null. An empty array is left out on purpose of the table's meaning, since the rows are
// about a wrong type and not about a list without entries.
void TestLuJsonCodec::listDecodersRejectWrongShape_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("object") << reply(R"({"id":1})");
    QTest::newRow("no data") << QByteArray(R"({"success":true,"errorCode":0})");
    QTest::newRow("null data") << reply("null");
}

void TestLuJsonCodec::listDecodersRejectWrongShape()
{
    QFETCH(QByteArray, body);
    LuReplyStatus status;
    LuCourseBriefInfoList brief;
    LuCourseRecordInfoList records;
    LuCoursePerformanceInfoList performances;
    LuCourseInfoList courses;
    LuCoursePartDetailInfoList parts;
    QStringList urls;
    QVERIFY(!LuJsonCodec::jsonToCourseBriefInfoList(body, &brief, &status));
    QVERIFY(!LuJsonCodec::jsonToCourseRecordInfoList(body, &records, &status));
    QVERIFY(!LuJsonCodec::jsonToCoursePerformanceInfoList(body, &performances, &status));
    QVERIFY(!LuJsonCodec::jsonToCourseInfoList(body, &courses, &status));
    QVERIFY(!LuJsonCodec::jsonToCoursePartDetailInfoList(body, &parts, &status));
    QVERIFY(!LuJsonCodec::jsonToUploadedUrlList(body, &urls, &status));
    // The lists start out empty, so this shows that no decoder appended a partial or default
    // record before returning false.
    QVERIFY(brief.isEmpty() && records.isEmpty() && performances.isEmpty() && courses.isEmpty() && parts.isEmpty()
        && urls.isEmpty());
    // The envelope itself was well formed. A caller can thus tell a payload of the wrong shape
    // from a body that could not be parsed.
    QVERIFY(status.valid);
}

// Scalar decoders are more lenient than the object and list ones: once the envelope is a success
// they return true and write the output, falling back to a default when data is absent or has
// another type. Their result says that the service agreed, not that a value arrived.
void TestLuJsonCodec::scalarDecoders()
{
    LuReplyStatus status;
    const QByteArray noData(R"({"success":true,"errorCode":0})");

    // Starts as true so that the false after the reply without data must have been written by the
    // decoder.
    bool paid = true;
    QVERIFY(LuJsonCodec::jsonToCourseIsPay(noData, &paid, &status));
    QVERIFY(!paid);
    QVERIFY(LuJsonCodec::jsonToCourseIsPay(reply("true"), &paid, &status));
    QVERIFY(paid);
    // Payment is read as a JSON boolean, so the number 1 turns the true from the previous call
    // back into false.
    QVERIFY(LuJsonCodec::jsonToCourseIsPay(reply("1"), &paid, &status));
    QVERIFY(!paid);

    QString time = QStringLiteral("before");
    QVERIFY(LuJsonCodec::jsonToServerTime(noData, &time, &status));
    QVERIFY(time.isEmpty());
    QVERIFY(LuJsonCodec::jsonToServerTime(reply(R"("2021-09-01 18:00:00")"), &time, &status));
    QCOMPARE(time, QStringLiteral("2021-09-01 18:00:00"));

    int count = -5;
    QVERIFY(LuJsonCodec::endPreparejsonToData(reply("3"), &count, &status));
    QCOMPARE(count, 3);
    // Service failure is the case in which a scalar decoder returns false.
    QVERIFY(!LuJsonCodec::endPreparejsonToData(R"({"success":false,"errorCode":0,"data":3})", &count, &status));
    QCOMPARE(count, 3);

    int awardCnt = -1;
    float score = -1.0f;
    QVERIFY(
        LuJsonCodec::jsonToHomeworkUploadResult(reply(R"({"awardCnt":4,"score":3.75})"), &awardCnt, &score, &status));
    QCOMPARE(awardCnt, 4);
    QCOMPARE(score, 3.75f);
    // An array instead of an object is accepted here, and both outputs are overwritten with 0. The
    // earlier values 4 and 3.75 show that they were reset and not kept.
    QVERIFY(LuJsonCodec::jsonToHomeworkUploadResult(reply("[]"), &awardCnt, &score, &status));
    QCOMPARE(awardCnt, 0);
    QCOMPARE(score, 0.0f);
}

// This decoder takes no status, so its return value is all the caller learns. It is strict about
// the id: a missing member, an array payload or a nonzero errorCode gives false, and the 55 from
// the first call survives all three.
void TestLuJsonCodec::dataId()
{
    int id = -1;
    QVERIFY(LuJsonCodec::jsonToDataId(reply(R"({"id":55})"), &id));
    QCOMPARE(id, 55);
    QVERIFY(!LuJsonCodec::jsonToDataId(reply(R"({"other":1})"), &id));
    QVERIFY(!LuJsonCodec::jsonToDataId(reply("[]"), &id));
    QVERIFY(!LuJsonCodec::jsonToDataId(R"({"success":true,"errorCode":9,"data":{"id":1}})", &id));
    QCOMPARE(id, 55);
}

// Compares request bodies character by character, so indentation, key order and the final line
// break are part of what is fixed here. Keys come out sorted by name and not in the order of
// insertion: channel is inserted last but written first.
void TestLuJsonCodec::requestBodies()
{
    QMap<QString, QJsonValue> login;
    login.insert(QStringLiteral("phone"), QStringLiteral("13800000000"));
    login.insert(QStringLiteral("smsCode"), QStringLiteral("123456"));
    login.insert(QStringLiteral("channel"), QStringLiteral("PC"));
    QCOMPARE(LuJsonCodec::toJsonBody(login),
        QByteArray("{\n"
                   "    \"channel\": \"PC\",\n"
                   "    \"phone\": \"13800000000\",\n"
                   "    \"smsCode\": \"123456\"\n"
                   "}\n"));
    QCOMPARE(LuJsonCodec::toJsonBody({}), QByteArray("{\n}\n"));

    // Three different numbers make a swapped argument visible. The parameters run teacher, course,
    // course detail, which is the reverse of the sorted keys in the output.
    QCOMPARE(LuJsonCodec::toCourseDetailIdJson(1, 2, 3),
        QByteArray("{\n"
                   "    \"courseDetailId\": 3,\n"
                   "    \"courseId\": 2,\n"
                   "    \"tchId\": 1\n"
                   "}\n"));
    // This builder returns a QString where the others above return a QByteArray, hence the
    // different literal type.
    QCOMPARE(LuJsonCodec::toPageToJson(4, 2),
        QStringLiteral("{\n"
                       "    \"pageIndex\": 4,\n"
                       "    \"pageStep\": 2\n"
                       "}\n"));
}

void TestLuJsonCodec::homeworkUploadBody()
{
    LuSubjectInfoList questions;
    // The scores sit around the limit for a smile: 3.5 is not counted, 3.6 and 5.0 are, and -1.0
    // is not, giving smileCnt 2. questionCnt counts all four entries whatever their score.
    for (float score : { 3.5f, 3.6f, -1.0f, 5.0f }) {
        LuSubjectInfo question;
        question.score = score;
        questions.append(question);
    }
    // Deliberately not in alphabetical order. Object keys are sorted in the output, but array
    // elements must keep the order in which they were passed.
    const QStringList urls { QStringLiteral("cdn:f/2.mp3"), QStringLiteral("cdn:f/1.mp3") };
    QCOMPARE(LuJsonCodec::toHomeworkUploadJson(31, 8, questions, urls),
        QByteArray("{\n"
                   "    \"audioUrls\": [\n"
                   "        \"cdn:f/2.mp3\",\n"
                   "        \"cdn:f/1.mp3\"\n"
                   "    ],\n"
                   "    \"classSchId\": 8,\n"
                   "    \"questionCnt\": 4,\n"
                   "    \"smileCnt\": 2,\n"
                   "    \"stuId\": 31,\n"
                   "    \"version\": 2\n"
                   "}\n"));
}

// The students array holds ids by position. An offline student is written as 0 and not left out,
// and a short list is filled up with zeros to four slots, so 41 offline and 42 online give 0, 42,
// 0, 0.
void TestLuJsonCodec::passInformation()
{
    LuWebSocketLoginData login;
    login.teacher.enName = QStringLiteral("Amy");
    UserData offline;
    offline.id = 41;
    UserData online;
    online.id = 42;
    online.online = true;
    login.students = { offline, online };
    // Test mode is off at this point, so the exact text also proves that no debug member is
    // written. The negative waiting time passes through without being clamped to 0.
    QCOMPARE(LuJsonCodec::toPassInformationJson(login, 2, -30, 1),
        QStringLiteral("{\n"
                       "    \"position\": 2,\n"
                       "    \"stageIndex\": 1,\n"
                       "    \"students\": [\n"
                       "        0,\n"
                       "        42,\n"
                       "        0,\n"
                       "        0\n"
                       "    ],\n"
                       "    \"teacher\": \"Amy\",\n"
                       "    \"waitingTime\": -30\n"
                       "}\n"));

    // Four more students make six. Four is a minimum length and not a limit, so all six must
    // appear in the array.
    for (int i = 0; i < 4; ++i)
        login.students.append(online);
    LuStudentSettings::setTestMode(true);
    // Parsing the body back keeps this part independent of layout, as just the array length and
    // the debug flag matter here.
    const QJsonObject six
        = QJsonDocument::fromJson(LuJsonCodec::toPassInformationJson(login, 0, 0, 0).toUtf8()).object();
    QCOMPARE(six.value(QStringLiteral("students")).toArray().size(), 6);
    QCOMPARE(six.value(QStringLiteral("debug")).toInt(), 1);
}

// Each row gives one incoming text and the four things parseWebSocketMessage reports about it. The
// result is 0 when the text is accepted as a message and otherwise an error code; -7 in the msgTag
// column means that the output was not written.
void TestLuJsonCodec::classroomReturnCodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("msgTag");
    // Payload as "type:value" text for a compact table; "untouched" when the marker stays.
    QTest::addColumn<QString>("payload");
    // The text is no message at all (as against an error answer).
    QTest::addColumn<bool>("unusable");

    // Text that is no message gives 101 with unusable set. The service can send 101 as its own
    // error code as well, so the number alone is ambiguous and the flag is what separates the two
    // cases.
    QTest::newRow("not json") << QStringLiteral("hello") << 101 << -7 << QStringLiteral("untouched") << true;
    QTest::newRow("array") << QStringLiteral("[1,2]") << 101 << -7 << QStringLiteral("untouched") << true;
    // An object with errorCode 0 but without a tag has neither a message nor an error to report
    // and is treated like unreadable text.
    QTest::newRow("no msgTag") << QStringLiteral(R"({"errorCode":0})") << 101 << -7 << QStringLiteral("untouched")
                               << true;
    QTest::newRow("error code") << QStringLiteral(R"({"errorCode":102,"msgTag":101})") << 102 << -7
                                << QStringLiteral("untouched") << false;
    // A login answer whose code cannot be read as a number is refused with -1; treating it as 0
    // would let a damaged answer pass as a successful login.
    QTest::newRow("error code not a number")
        << QStringLiteral(R"({"errorCode":"x","msgTag":101})") << -1 << -7 << QStringLiteral("untouched") << false;
    // A tag without a payload of its own is still accepted and reported, and the payload variant
    // is left as the caller had it.
    QTest::newRow("unknown tag") << QStringLiteral(R"({"errorCode":0,"msgTag":2009})") << 0 << 2009
                                 << QStringLiteral("untouched") << false;
    // The four numbers are pageIndex, pageTotal, pageStep and pageStepTotal. The message names
    // just the first and third, so 1 and 0 are the defaults for the two totals.
    QTest::newRow("page turn") << QStringLiteral(R"({"msgTag":2007,"pageIndex":5,"pageStep":2})") << 0 << 2007
                               << QStringLiteral("page:5/1/2/0") << false;
    QTest::newRow("page turn without step")
        << QStringLiteral(R"({"msgTag":2007,"pageIndex":5})") << 0 << 2007 << QStringLiteral("page:5/1/0/0") << false;
    // The payload is the whole message text and not the extracted answer, so the receiver has to
    // parse it again.
    QTest::newRow("choice") << QStringLiteral(R"({"msgTag":2008,"answer":"B"})") << 0 << 2008
                            << QStringLiteral(R"(text:{"msgTag":2008,"answer":"B"})") << false;
    // The numbers are userId, awardCount and count. The first two come from the student object and
    // count from the top level, which is why moving count inside student in the next row yields 0.
    QTest::newRow("award") << QStringLiteral(R"({"msgTag":5003,"student":{"userId":31,"awardCount":12},"count":2})")
                           << 0 << 5003 << QStringLiteral("award:31/12/2") << false;
    QTest::newRow("award count misplaced")
        << QStringLiteral(R"({"msgTag":5003,"student":{"userId":31,"awardCount":12,"count":2}})") << 0 << 5003
        << QStringLiteral("award:31/12/0") << false;
    QTest::newRow("award without student") << QStringLiteral(R"({"msgTag":5003,"student":3,"count":1})") << 0 << 5003
                                           << QStringLiteral("award:0/0/1") << false;
    // Pages' texts that the classroom relays are data, whatever they carry; the service's own error
    // answers are not.
    QTest::newRow("broadcast with an error code")
        << QStringLiteral(R"({"msgTag":3001,"errorCode":102})") << 0 << 3001 << QStringLiteral("untouched") << false;
    QTest::newRow("page turn with an error code") << QStringLiteral(R"({"msgTag":2007,"errorCode":101,"pageIndex":3})")
                                                  << 0 << 2007 << QStringLiteral("page:3/1/0/0") << false;
    QTest::newRow("choice with an error code") << QStringLiteral(R"({"msgTag":2008,"errorCode":106})") << 0 << 2008
                                               << QStringLiteral(R"(text:{"msgTag":2008,"errorCode":106})") << false;
    // Without a tag a nonzero errorCode marks an answer of the service. The result equals that of
    // unreadable text, but unusable stays false.
    QTest::newRow("error answer 101") << QStringLiteral(R"({"errorCode":101})") << 101 << -7
                                      << QStringLiteral("untouched") << false;
    QTest::newRow("login answer refused")
        << QStringLiteral(R"({"msgTag":101,"errorCode":104})") << 104 << -7 << QStringLiteral("untouched") << false;
    // In class only the login answer's error code is one: the service's own messages are data too.
    QTest::newRow("end of class with an error code")
        << QStringLiteral(R"({"msgTag":2009,"errorCode":104})") << 0 << 2009 << QStringLiteral("untouched") << false;
    QTest::newRow("heartbeat with an error code")
        << QStringLiteral(R"({"msgTag":11,"errorCode":102})") << 0 << 11 << QStringLiteral("untouched") << false;
    // A tag written as a string of digits is that number, with the rules of that number.
    QTest::newRow("string tag broadcast with an error code")
        << QStringLiteral(R"({"msgTag":"3001","errorCode":101})") << 0 << 3001 << QStringLiteral("untouched") << false;
    QTest::newRow("string tag page turn") << QStringLiteral(R"({"msgTag":"2007","pageIndex":4,"pageStep":1})") << 0
                                          << 2007 << QStringLiteral("page:4/1/1/0") << false;
    QTest::newRow("string tag login answer refused")
        << QStringLiteral(R"({"msgTag":"101","errorCode":106})") << 106 << -7 << QStringLiteral("untouched") << false;
    // Something that is not purely digits, or a number too large for an int, gives tag 0 with
    // result 0. The tag is present, so the text still counts as a message and unusable stays
    // false; 99999999999 is beyond the int maximum of 2147483647.
    QTest::newRow("string tag not all digits")
        << QStringLiteral(R"({"msgTag":"30a1"})") << 0 << 0 << QStringLiteral("untouched") << false;
    QTest::newRow("string tag signed") << QStringLiteral(R"({"msgTag":"+3001"})") << 0 << 0
                                       << QStringLiteral("untouched") << false;
    QTest::newRow("string tag too large")
        << QStringLiteral(R"({"msgTag":"99999999999"})") << 0 << 0 << QStringLiteral("untouched") << false;
}

void TestLuJsonCodec::classroomReturnCodes()
{
    QFETCH(QString, text);
    QFETCH(QString, payload);
    // A negative marker cannot be mistaken for a tag from the table, and the text marker in value
    // does the same job for the payload.
    int msgTag = -7;
    QVariant value(QStringLiteral("untouched"));
    LuWebSocketLoginData login;
    bool unusable = false;
    QTEST(LuJsonCodec::parseWebSocketMessage(text, &msgTag, &value, &login, &unusable), "result");
    QTEST(msgTag, "msgTag");
    QTEST(unusable, "unusable");

    QString seen;
    // The variant's stored type decides the branch, so the row also checks which record the parser
    // chose. The two record types must be tested before toString is used, since that conversion
    // yields an empty string for them and would hide the difference.
    if (value.userType() == qMetaTypeId<LuCourseCurrentPageInfo>()) {
        const auto page = value.value<LuCourseCurrentPageInfo>();
        seen = QStringLiteral("page:%1/%2/%3/%4")
                   .arg(page.pageIndex)
                   .arg(page.pageTotal)
                   .arg(page.pageStep)
                   .arg(page.pageStepTotal);
    } else if (value.userType() == qMetaTypeId<LuWebSocketAwardData>()) {
        const auto award = value.value<LuWebSocketAwardData>();
        seen = QStringLiteral("award:%1/%2/%3").arg(award.userId).arg(award.awardCount).arg(award.count);
    } else if (value.toString() == QLatin1String("untouched")) {
        seen = value.toString();
    } else {
        seen = QStringLiteral("text:") + value.toString();
    }
    QCOMPARE(seen, payload);
}

// The same login object goes through all the calls below. It starts from the full login answer,
// and later room updates are merged into it, so each step depends on the state left by the one
// before.
void TestLuJsonCodec::classroomLoginData()
{
    int msgTag = 0;
    QVariant payload;
    LuWebSocketLoginData login;
    // currentTime is a clock text and startTime a string holding epoch seconds, yet both name the
    // same instant. 08:10 read at eight hours ahead of UTC is 00:10 UTC, which is 1577837400.
    const QString answer
        = QStringLiteral(R"({"errorCode":0,"msgTag":101,"channelName":"ch-9","companionUrl":"cdn:c/9.xml",
        "currentTime":"2020-01-01 08:10:00","startTime":"1577837400","pageIndex":3,"pageStep":1,"roomId":90,
        "realRoomId":91,"stageIndex":2,"heartbeatInterval":10,"leaseExpirationDuration":60,
        "teacher":{"userId":5,"cnName":"王老师","enName":"Amy","online":1},
        "student":[{"userId":31,"enName":"Tom","awardCount":4,"online":1},{"userId":32,"enName":"Ann","online":0}]})");
    QCOMPARE(LuJsonCodec::parseWebSocketMessage(answer, &msgTag, &payload, &login), 0);
    QCOMPARE(msgTag, 101);
    QCOMPARE(login.channelName, QStringLiteral("ch-9"));
    QCOMPARE(login.companionUrl, QStringLiteral("cdn:c/9.xml"));
    QCOMPARE(login.currentTime, Q_INT64_C(1577837400));
    QCOMPARE(login.startTime, Q_INT64_C(1577837400));
    QCOMPARE(login.pageIndex, 3);
    QCOMPARE(login.roomId, 90);
    QCOMPARE(login.realRoomId, 91);
    QCOMPARE(login.stageIndex, 2);
    QCOMPARE(login.heartbeatInterval, 10);
    QCOMPARE(login.leaseExpirationDuration, 60);
    // In classroom messages the id arrives as userId, and online is read here although the user
    // replies ignore it.
    QCOMPARE(login.teacher.id, 5);
    QCOMPARE(login.teacher.cnName, QStringLiteral("王老师"));
    QVERIFY(login.teacher.online);
    QCOMPARE(login.students.size(), 2);
    QCOMPARE(login.students.at(0).id, 31);
    QCOMPARE(login.students.at(0).awardCount, 4);
    QVERIFY(login.students.at(0).online);
    QVERIFY(!login.students.at(1).online);
    QCOMPARE(login.students.at(1).awardCount, 0);
    // The payload carries the login data as well, so a receiver of the variant needs no access to
    // the object passed in.
    QCOMPARE(payload.value<LuWebSocketLoginData>().channelName, QStringLiteral("ch-9"));

    // A room update holding one member keeps everything else.
    QCOMPARE(LuJsonCodec::parseWebSocketMessage(
                 QStringLiteral(R"({"msgTag":5001,"pageIndex":4})"), &msgTag, &payload, &login),
        0);
    QCOMPARE(login.pageIndex, 4);
    QCOMPARE(login.pageStep, 1);
    QCOMPARE(login.channelName, QStringLiteral("ch-9"));
    QCOMPARE(login.students.size(), 2);
    QCOMPARE(login.teacher.enName, QStringLiteral("Amy"));
    // The payload holds the merged state and not just the single member that was sent.
    QCOMPARE(payload.value<LuWebSocketLoginData>().pageIndex, 4);

    // A numeric start time reads as well; an empty student array empties the list.
    QCOMPARE(LuJsonCodec::parseWebSocketMessage(
                 QStringLiteral(R"({"msgTag":5002,"startTime":1577838000,"student":[]})"), &msgTag, &payload, &login),
        0);
    // 1577838000 is 600 seconds after the earlier start time, so the check cannot pass on the old
    // value. A present but empty array clears the students, whereas the update before it had no
    // such key and kept both.
    QCOMPARE(login.startTime, Q_INT64_C(1577838000));
    QVERIFY(login.students.isEmpty());
    QCOMPARE(msgTag, 5002);

    // A clock text that does not match the format keeps the previous value.
    QCOMPARE(LuJsonCodec::parseWebSocketMessage(
                 QStringLiteral(R"({"msgTag":5001,"currentTime":"2020-01-01"})"), &msgTag, &payload, &login),
        0);
    QCOMPARE(login.currentTime, Q_INT64_C(1577837400));
}

// The clock text is expected to be read at a fixed eight hours ahead of UTC. 08:00 on 1 January
// 2020 is therefore midnight UTC, 1577836800, in each zone of the table.
void TestLuJsonCodec::classroomCurrentTimeIgnoresLocalZone_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("seconds");

    const QString newYear = QStringLiteral("2020-01-01 08:00:00");
    QTest::newRow("UTC") << QByteArray("UTC") << newYear << Q_INT64_C(1577836800);
    QTest::newRow("Shanghai") << QByteArray("Asia/Shanghai") << newYear << Q_INT64_C(1577836800);
    QTest::newRow("New York") << QByteArray("America/New_York") << newYear << Q_INT64_C(1577836800);
    // 02:30 on 14 March 2021 does not exist on a New York wall clock.
    QTest::newRow("New York gap") << QByteArray("America/New_York") << QStringLiteral("2021-03-14 02:30:00")
                                  << Q_INT64_C(1615660200);
}

void TestLuJsonCodec::classroomCurrentTimeIgnoresLocalZone()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, text);
    // Must stand before the message is parsed, and needs a name: an unnamed temporary would
    // restore the zone at the end of this statement.
    TimeZoneScope scope(zone);
    QJsonObject message;
    message.insert(QStringLiteral("msgTag"), 101);
    message.insert(QStringLiteral("currentTime"), text);
    int msgTag = 0;
    QVariant payload;
    LuWebSocketLoginData login;
    QCOMPARE(LuJsonCodec::parseWebSocketMessage(
                 QString::fromUtf8(QJsonDocument(message).toJson()), &msgTag, &payload, &login),
        0);
    QTEST(login.currentTime, "seconds");
}

// Both helpers return true even for text that is not a JSON object, so the return value does not
// tell whether anything was read. The outputs show it instead: the award count stays 3 when its
// key is missing or the text is broken.
void TestLuJsonCodec::awardCountAndPageInfo()
{
    int awardCount = 9;
    QVERIFY(LuJsonCodec::jsonToAwardCount(QStringLiteral(R"({"awardCount":3})"), &awardCount));
    QCOMPARE(awardCount, 3);
    QVERIFY(LuJsonCodec::jsonToAwardCount(QStringLiteral(R"({"score":3})"), &awardCount));
    QCOMPARE(awardCount, 3);
    QVERIFY(LuJsonCodec::jsonToAwardCount(QStringLiteral("oops"), &awardCount));
    QCOMPARE(awardCount, 3);

    LuCourseCurrentPageInfo info;
    info.pageIndex = 6;
    info.pageTotal = 20;
    info.pageStep = 3;
    info.pageStepTotal = 4;
    // Members follow different rules here. A pageIndex of -1 is not taken over and 6 remains,
    // pageTotal changes from 20 to 12, and the two step members, which are absent, fall back to 0
    // and do not keep 3 and 4.
    QVERIFY(LuJsonCodec::jsonToCourseCurrentPageInfo(QStringLiteral(R"({"pageIndex":-1,"pageTotal":12})"), &info));
    QCOMPARE(info.pageIndex, 6);
    QCOMPARE(info.pageTotal, 12);
    QCOMPARE(info.pageStep, 0);
    QCOMPARE(info.pageStepTotal, 0);
    // Set again because the previous call zeroed it. An array is no object, so this time the
    // record is left untouched and the 3 must survive.
    info.pageStep = 3;
    QVERIFY(LuJsonCodec::jsonToCourseCurrentPageInfo(QStringLiteral("[]"), &info));
    QCOMPARE(info.pageStep, 3);
}

// Provides a main function with a QCoreApplication and no GUI. The moc output has to be included
// after it or at least after the class, because a Q_OBJECT class defined in a source file has no
// header from which its meta-object code could be built.
QTEST_GUILESS_MAIN(TestLuJsonCodec)
#include "tst_lujsoncodec.moc"
