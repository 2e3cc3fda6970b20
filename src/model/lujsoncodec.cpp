/*
 * Turns the service's replies and classroom messages into model records and builds the JSON texts
 * sent to it. A reply body passes through parseReply and the success rule in openReply before a
 * decoder touches the caller's record. Single-object decoders use the keyed readers and so merge
 * into what the record already holds; list decoders append fresh records whose absent keys become
 * zero, false or empty. Classroom texts take another path: parseWebSocketMessage sorts them by tag
 * and hands the result on in a QVariant. No state is kept between calls, so whatever is merged
 * lives in the caller's objects.
 */
#include "model/lujsoncodec.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>
#include <QVariant>

#include <algorithm>

#include "core/lustudentsettings.h"

namespace {

const QString s_dateFormat = QStringLiteral("yyyy-MM-dd");
// Its length, 19 characters, is also the length that utc8TextToSecsSinceEpoch demands, so a change
// here changes what that function accepts.
const QString s_dateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The service's wall-clock texts of classroom messages are UTC+8.
constexpr int s_serviceOffsetSeconds = 8 * 3600;
// Lists are asked for one page of at most 500 entries; more are never kept.
constexpr int s_maxListEntries = 500;

// All three conditions must hold. A reply with "success": true and errorCode 5 fails, and so does
// one without an errorCode, because parseReply then marks it as not valid.
bool succeeded(const LuReplyStatus& status)
{
    return status.valid && status.success && status.errorCode == 0;
}

// Keyed readers: write the field only when the key is present.
void readInt(const QJsonObject& object, const QString& key, int& field)
{
    // A key that is present with an unusable value still overwrites the field: null, the text "12"
    // and the number 2.5 all write 0. Only an absent key keeps the old value.
    const auto it = object.constFind(key);
    if (it != object.constEnd())
        field = it.value().toInt(0);
}

// Flags are read as numbers: 1 or any other non-zero whole number is true. A JSON true is not a
// number and reads as false.
void readFlag(const QJsonObject& object, const QString& key, bool& field)
{
    const auto it = object.constFind(key);
    if (it != object.constEnd())
        field = it.value().toInt(0) != 0;
}

void readDouble(const QJsonObject& object, const QString& key, double& field)
{
    const auto it = object.constFind(key);
    if (it != object.constEnd())
        field = it.value().toDouble(0.0);
}

// A present value that is not a text, such as a number or null, empties the field.
void readString(const QJsonObject& object, const QString& key, QString& field)
{
    const auto it = object.constFind(key);
    if (it != object.constEnd())
        field = it.value().toString();
}

// A present text that does not match the format replaces the old value with an invalid QDateTime,
// which callers can detect with isValid().
void readDateTime(const QJsonObject& object, const QString& key, const QString& format, QDateTime& field)
{
    const auto it = object.constFind(key);
    if (it != object.constEnd())
        field = QDateTime::fromString(it.value().toString(), format);
}

// Direct readers: an absent key reads as the conversion's default.
int directInt(const QJsonObject& object, const QString& key)
{
    // Absent, null and non-numeric values all become 0 and cannot be told apart afterwards, so a
    // record's initial -1 does not survive this reader.
    return object.value(key).toInt(0);
}

bool directFlag(const QJsonObject& object, const QString& key)
{
    return object.value(key).toInt(0) != 0;
}

QString directString(const QJsonObject& object, const QString& key)
{
    return object.value(key).toString();
}

// Runs the envelope and the success rule; on success returns true with the payload in *data.
bool openReply(const QByteArray& body, LuReplyStatus* status, QJsonValue* data)
{
    // Stands in when the caller passes no status, because the success rule needs the parsed values
    // in any case. The payload is written even when the reply failed, so look at the result before
    // using it.
    LuReplyStatus local;
    LuReplyStatus* target = status ? status : &local;
    *data = LuJsonCodec::parseReply(body, target);
    return succeeded(*target);
}

// Decodes an array payload element by element (each element taken as an object) and appends.
template <typename Record, typename Reader>
bool decodeList(const QByteArray& body, QList<Record>* list, LuReplyStatus* status, Reader read)
{
    QJsonValue data;
    // The reply is opened before the list pointer is tested, so the status is filled even for a
    // null list.
    if (!openReply(body, status, &data) || !list)
        return false;
    // A successful reply whose payload is missing or not an array returns false while the status
    // still reports success; callers that need the cause must look at both.
    if (!data.isArray())
        return false;
    const QJsonArray array = data.toArray();
    for (const QJsonValue& element : array) {
        // The limit counts what the list already holds, because entries are appended and the list
        // is never cleared here: a list of 498 takes two more. Pass an empty list to get this
        // reply alone.
        if (list->size() >= s_maxListEntries)
            break;
        // A fresh record for each element keeps one entry's values out of the next. An element
        // that is not an object reads as an empty object and still yields a record, with zeros and
        // empty texts.
        Record record;
        read(element.toObject(), record);
        list->append(record);
    }
    return true;
}

QByteArray indented(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// The value of `count` decimal digits at `from`, or -1 when one of them is not a digit.
int digits(const QString& text, int from, int count)
{
    // The caller must make sure that from + count lies within the text. "2024" builds up as 2, 20,
    // 202, 2024; a sign, a space or a non-ASCII digit ends the loop with -1.
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Seconds since 1970-01-01 UTC of a "yyyy-MM-dd HH:mm:ss" wall-clock text of UTC+8. The text is
// never read as local time, so the machine's zone and its daylight-saving gaps play no part. Read
// by hand: the format parser of QDate and QTime consults the local time zone (a file-system lookup)
// on every call, and every classroom update carries such a text.
bool utc8TextToSecsSinceEpoch(const QString& text, qint64* seconds)
{
    // The length is tested first, because the fixed positions below are read without any further
    // bounds check.
    if (text.size() != s_dateTimeFormat.size() || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-')
        || text.at(10) != QLatin1Char(' ') || text.at(13) != QLatin1Char(':') || text.at(16) != QLatin1Char(':'))
        return false;
    // The pieces sit at fixed offsets: in "2024-05-03 09:07:00" the month starts at 5 and the day
    // at 8. A -1 from digits for the month or day makes the date invalid, and one for the hour,
    // minute or second fails QTime::isValid.
    const QDate date(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (!date.isValid() || !QTime::isValid(hour, minute, second))
        return false;
    // Counting whole days by Julian day number needs no time zone. The 64-bit type carries on into
    // the sum below, so the product of days and 86400 cannot overflow.
    const qint64 days = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    // "1970-01-02 08:00:00" gives 1 * 86400 + 28800 - 28800 = 86400, which is midnight UTC of that
    // day. "1970-01-01 00:00:00" gives -28800, which the conversion below wraps to 4294938496.
    const qint64 utc = days * 86400 + hour * 3600 + minute * 60 + second - s_serviceOffsetSeconds;
    // Kept in the unsigned 32-bit range of the protocol's seconds.
    *seconds = static_cast<qint64>(static_cast<quint32>(utc));
    return true;
}

// Shared by the teacher and the students; "userId" lands in the id field. The online flag and
// award count are left to the caller, as the teacher's award count is not read.
void readClassroomPerson(const QJsonObject& object, UserData& person)
{
    readInt(object, QStringLiteral("userId"), person.id);
    readString(object, QStringLiteral("cnName"), person.cnName);
    readString(object, QStringLiteral("enName"), person.enName);
}

} // namespace

// Returns the payload whatever the status says, so a caller has to apply the success rule itself
// or go through openReply. Fields whose keys are absent keep the values that the status came with;
// a reused status can therefore still show an earlier error message or total.
QJsonValue LuJsonCodec::parseReply(const QByteArray& body, LuReplyStatus* status)
{
    LuReplyStatus local;
    LuReplyStatus& target = status ? *status : local;
    target.valid = true;

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Anything but a JSON object at the top level, an array included, ends here with only the
    // valid mark changed.
    if (error.error != QJsonParseError::NoError || document.isNull() || !document.isObject()) {
        target.valid = false;
        return QJsonValue();
    }
    const QJsonObject envelope = document.object();

    // A code that is not a whole number becomes -1, so it counts as an error and not as 0.
    const auto errorCode = envelope.constFind(QStringLiteral("errorCode"));
    if (errorCode == envelope.constEnd())
        target.valid = false;
    else
        target.errorCode = errorCode.value().toInt(-1);

    // Only a JSON true counts; 1 or "true" reads as false.
    const auto success = envelope.constFind(QStringLiteral("success"));
    if (success == envelope.constEnd())
        target.valid = false;
    else
        target.success = success.value().toBool(false);

    // These two are optional: their absence does not make the reply invalid.
    readString(envelope, QStringLiteral("errorMessage"), target.errorMessage);
    readInt(envelope, QStringLiteral("total"), target.total);

    // A missing payload is no error in itself. It returns a null value, with which
    // isReplySucceeded still answers true, while the decoders that want an object or an array
    // answer false.
    const auto data = envelope.constFind(QStringLiteral("data"));
    if (data == envelope.constEnd())
        return QJsonValue();
    return data.value();
}

// For replies where only the outcome matters; the payload is dropped unchecked.
bool LuJsonCodec::isReplySucceeded(const QByteArray& body, LuReplyStatus* status)
{
    QJsonValue data;
    return openReply(body, status, &data);
}

// Merges into *user: only keys in the reply change a field, so an update without "accessToken"
// keeps the token already held. When it returns false, *user is untouched. A successful reply
// without an object payload also returns false, although the status reports success.
bool LuJsonCodec::jsonToUserData(const QByteArray& body, UserData* user, LuReplyStatus* status)
{
    QJsonValue data;
    if (!openReply(body, status, &data) || !user || !data.isObject())
        return false;
    const QJsonObject object = data.toObject();
    UserData& u = *user;
    readInt(object, QStringLiteral("id"), u.id);
    readInt(object, QStringLiteral("sex"), u.sex);
    readString(object, QStringLiteral("portrait"), u.portrait);
    readString(object, QStringLiteral("cnName"), u.cnName);
    readString(object, QStringLiteral("enName"), u.enName);
    readString(object, QStringLiteral("phone"), u.phone);
    readFlag(object, QStringLiteral("isUse"), u.isUse);
    // The birthday is a day alone, while the times below carry hours, minutes and seconds. A text
    // in the other form would give an invalid value.
    readDateTime(object, QStringLiteral("birDate"), s_dateFormat, u.birDate);
    readInt(object, QStringLiteral("age"), u.age);
    readString(object, QStringLiteral("creator"), u.creator);
    readString(object, QStringLiteral("updater"), u.updater);
    readDateTime(object, QStringLiteral("createTime"), s_dateTimeFormat, u.createTime);
    readDateTime(object, QStringLiteral("updateTime"), s_dateTimeFormat, u.updateTime);
    readDateTime(object, QStringLiteral("lastLoginTime"), s_dateTimeFormat, u.lastLoginTime);
    readInt(object, QStringLiteral("traceId"), u.traceId);
    readInt(object, QStringLiteral("channelld"), u.channelld);
    readInt(object, QStringLiteral("status"), u.status);
    readInt(object, QStringLiteral("mvpCnt"), u.mvpCnt);
    readInt(object, QStringLiteral("awardCnt"), u.awardCnt);
    readInt(object, QStringLiteral("totalLessonCnt"), u.totalLessonCnt);
    readInt(object, QStringLiteral("hasLessonCnt"), u.hasLessonCnt);
    readInt(object, QStringLiteral("refundLessonCnt"), u.refundLessonCnt);
    readString(object, QStringLiteral("deviceRemark"), u.deviceRemark);
    readFlag(object, QStringLiteral("isPt"), u.isPt);
    readInt(object, QStringLiteral("level"), u.level);
    readInt(object, QStringLiteral("ptSmsCnt"), u.ptSmsCnt);
    readInt(object, QStringLiteral("SmsReceipt"), u.SmsReceipt);
    readInt(object, QStringLiteral("vip"), u.vip);
    readString(object, QStringLiteral("accessToken"), u.accessToken);
    return true;
}

// Merges like jsonToUserData. A record reused for another lesson would keep the earlier url or
// score wherever the new reply has no such key, so pass a fresh one for each lesson.
bool LuJsonCodec::jsonToCourseHomeworkInfo(
    const QByteArray& body, LuCourseHomeworkInfo* homework, LuReplyStatus* status)
{
    QJsonValue data;
    if (!openReply(body, status, &data) || !homework || !data.isObject())
        return false;
    const QJsonObject object = data.toObject();
    LuCourseHomeworkInfo& h = *homework;
    readInt(object, QStringLiteral("id"), h.id);
    readDouble(object, QStringLiteral("score"), h.score);
    readInt(object, QStringLiteral("status"), h.status);
    readString(object, QStringLiteral("url"), h.url);
    readString(object, QStringLiteral("courseDetailCnName"), h.courseDetailCnName);
    readString(object, QStringLiteral("courseDetailEnName"), h.courseDetailEnName);
    readString(object, QStringLiteral("courseDetailWorkUrl"), h.courseDetailWorkUrl);
    readString(object, QStringLiteral("courseDetailCoverHPhoto"), h.courseDetailCoverHPhoto);
    readString(object, QStringLiteral("courseDetailGroupMpPhoto"), h.courseDetailGroupMpPhoto);
    readString(object, QStringLiteral("courseDetailGroupPcPhoto"), h.courseDetailGroupPcPhoto);
    return true;
}

// Also a merge into the caller's record. classDate is read with its time here, whereas the
// class-record list gives only the day.
bool LuJsonCodec::jsonToCourseDetailInfo(const QByteArray& body, LuCourseDetailInfo* detail, LuReplyStatus* status)
{
    QJsonValue data;
    if (!openReply(body, status, &data) || !detail || !data.isObject())
        return false;
    const QJsonObject object = data.toObject();
    LuCourseDetailInfo& d = *detail;
    readInt(object, QStringLiteral("id"), d.id);
    readDateTime(object, QStringLiteral("classDate"), s_dateTimeFormat, d.classDate);
    readInt(object, QStringLiteral("status"), d.status);
    readFlag(object, QStringLiteral("isUse"), d.isUse);
    readString(object, QStringLiteral("courseCnName"), d.courseCnName);
    readString(object, QStringLiteral("courseEnName"), d.courseEnName);
    readString(object, QStringLiteral("courseDescription"), d.courseDescription);
    readString(object, QStringLiteral("courseCoverHPhoto"), d.courseCoverHPhoto);
    readString(object, QStringLiteral("courseDetailCnName"), d.courseDetailCnName);
    readString(object, QStringLiteral("courseDetailEnName"), d.courseDetailEnName);
    readString(object, QStringLiteral("courseDetailDescription"), d.courseDetailDescription);
    readString(object, QStringLiteral("courseDetailCoverHPhoto"), d.courseDetailCoverHPhoto);
    readString(object, QStringLiteral("courseDetailCompanionUrl"), d.courseDetailCompanionUrl);
    readString(object, QStringLiteral("courseDetailPrepareUrl"), d.courseDetailPrepareUrl);
    readString(object, QStringLiteral("courseDetailWorkUrl"), d.courseDetailWorkUrl);
    readString(object, QStringLiteral("classTimeSpan"), d.classTimeSpan);
    return true;
}

bool LuJsonCodec::jsonToVersionData(const QByteArray& body, VersionData* version, LuReplyStatus* status)
{
    QJsonValue data;
    if (!openReply(body, status, &data) || !version || !data.isObject())
        return false;
    // The fields sit one level deeper, in "versionInfo". When that is missing, the empty object
    // leaves *version unchanged and the result is still true, so true does not prove that a
    // version was delivered.
    const QJsonObject object = data.toObject().value(QStringLiteral("versionInfo")).toObject();
    VersionData& v = *version;
    readInt(object, QStringLiteral("id"), v.id);
    readInt(object, QStringLiteral("appId"), v.appId);
    readInt(object, QStringLiteral("buildId"), v.buildId);
    readString(object, QStringLiteral("buildVersion"), v.buildVersion);
    readString(object, QStringLiteral("url"), v.url);
    readString(object, QStringLiteral("remark"), v.remark);
    readFlag(object, QStringLiteral("forceUpdate"), v.forceUpdate);
    readString(object, QStringLiteral("fileMd5"), v.fileMd5);
    return true;
}

// Follows the same rules as decodeList in a loop of its own: it appends, stops at 500 entries in
// the list and gives absent keys their defaults. A payload that is not an array is also logged.
bool LuJsonCodec::jsonToCourseBriefInfoList(const QByteArray& body, LuCourseBriefInfoList* list, LuReplyStatus* status)
{
    QJsonValue data;
    if (!openReply(body, status, &data) || !list)
        return false;
    if (!data.isArray()) {
        qDebug() << "not array ........................................";
        return false;
    }
    const QJsonArray array = data.toArray();
    for (const QJsonValue& element : array) {
        if (list->size() >= s_maxListEntries)
            break;
        const QJsonObject object = element.toObject();
        LuCourseBriefInfo info;
        info.id = directInt(object, QStringLiteral("id"));
        // The day and the start stay as texts and are not checked, so a malformed one reaches the
        // caller as it came.
        info.classDate = directString(object, QStringLiteral("classDate"));
        info.courseDetailEnName = directString(object, QStringLiteral("courseDetailEnName"));
        info.courseDetailCnName = directString(object, QStringLiteral("courseDetailCnName"));
        info.courseDetailDescription = directString(object, QStringLiteral("courseDetailDescription"));
        info.courseDetailCoverHPhoto = directString(object, QStringLiteral("courseDetailCoverHPhoto"));
        info.courseDetailPrepareUrl = directString(object, QStringLiteral("courseDetailPrepareUrl"));
        info.startTime = directString(object, QStringLiteral("startTime"));
        info.duration = directInt(object, QStringLiteral("duration"));
        // Read as a JSON boolean, unlike the numeric flags of the other lists: true is true, but 1
        // reads as false.
        info.isPay = object.value(QStringLiteral("isPay")).toBool(false);
        info.remainLessonCnt = directInt(object, QStringLiteral("remainLessonCnt"));
        list->append(info);
    }
    return true;
}

// The lambda only maps keys to fields; the success check, the limit and the appending belong to
// decodeList.
bool LuJsonCodec::jsonToCourseRecordInfoList(
    const QByteArray& body, LuCourseRecordInfoList* list, LuReplyStatus* status)
{
    return decodeList(body, list, status, [](const QJsonObject& object, LuCourseRecordInfo& r) {
        r.classSchId = directInt(object, QStringLiteral("classSchId"));
        r.className = directString(object, QStringLiteral("className"));
        // An absent or differently formed day gives an invalid QDateTime, and the entry is kept
        // all the same.
        r.classDate = QDateTime::fromString(directString(object, QStringLiteral("classDate")), s_dateFormat);
        r.isMvp = directFlag(object, QStringLiteral("isMvp"));
        r.courseCnName = directString(object, QStringLiteral("courseCnName"));
        r.courseEnName = directString(object, QStringLiteral("courseEnName"));
        r.classTime = directString(object, QStringLiteral("classTime"));
        r.tchEnName = directString(object, QStringLiteral("tchEnName"));
        r.tchCnName = directString(object, QStringLiteral("tchCnName"));
        r.courseDetailCnName = directString(object, QStringLiteral("courseDetailCnName"));
        r.courseDetailEnName = directString(object, QStringLiteral("courseDetailEnName"));
        r.totalAwardCnt = directInt(object, QStringLiteral("totalAwardCnt"));
        r.courseDetailCoverHPhoto = directString(object, QStringLiteral("courseDetailCoverHPhoto"));
        r.courseDetailGroupPcPhoto = directString(object, QStringLiteral("courseDetailGroupPcPhoto"));
    });
}

// isCurrentStudent keeps its false here; whoever knows the signed-in student has to set it after
// decoding.
bool LuJsonCodec::jsonToCoursePerformanceInfoList(
    const QByteArray& body, LuCoursePerformanceInfoList* list, LuReplyStatus* status)
{
    return decodeList(body, list, status, [](const QJsonObject& object, LuCoursePerformanceInfo& p) {
        p.id = directInt(object, QStringLiteral("id"));
        p.stuId = directInt(object, QStringLiteral("stuId"));
        p.isMvp = directFlag(object, QStringLiteral("isMvp"));
        p.stuCnName = directString(object, QStringLiteral("stuCnName"));
        p.stuEnName = directString(object, QStringLiteral("stuEnName"));
        p.lessonAwardCnt = directInt(object, QStringLiteral("lessonAwardCnt"));
        p.prepareAwardCnt = directInt(object, QStringLiteral("prepareAwardCnt"));
        p.workAwardCnt = directInt(object, QStringLiteral("workAwardCnt"));
        p.totalAwardCnt = directInt(object, QStringLiteral("totalAwardCnt"));
        p.stuPortrait = directString(object, QStringLiteral("stuPortrait"));
        p.workUrl = directString(object, QStringLiteral("workUrl"));
        p.workStatus = directInt(object, QStringLiteral("workStatus"));
    });
}

bool LuJsonCodec::jsonToCourseInfoList(const QByteArray& body, LuCourseInfoList* list, LuReplyStatus* status)
{
    return decodeList(body, list, status, [](const QJsonObject& object, LuCourseInfo& c) {
        c.id = directInt(object, QStringLiteral("id"));
        c.cnName = directString(object, QStringLiteral("cnName"));
        c.enName = directString(object, QStringLiteral("enName"));
        c.level = directInt(object, QStringLiteral("level"));
        c.coverHPhoto = directString(object, QStringLiteral("coverHPhoto"));
    });
}

// courseId comes from each entry and not from the request, so it is 0 when the service leaves it
// out.
bool LuJsonCodec::jsonToCoursePartDetailInfoList(
    const QByteArray& body, LuCoursePartDetailInfoList* list, LuReplyStatus* status)
{
    return decodeList(body, list, status, [](const QJsonObject& object, LuCoursePartDetailInfo& p) {
        p.id = directInt(object, QStringLiteral("id"));
        p.courseId = directInt(object, QStringLiteral("courseId"));
        p.cnName = directString(object, QStringLiteral("cnName"));
        p.enName = directString(object, QStringLiteral("enName"));
        p.description = directString(object, QStringLiteral("description"));
        p.isUse = directFlag(object, QStringLiteral("isUse"));
        p.prepareUrl = directString(object, QStringLiteral("prepareUrl"));
        p.companionUrl = directString(object, QStringLiteral("companionUrl"));
        p.coverHPhoto = directString(object, QStringLiteral("coverHPhoto"));
        p.courseCategory = directString(object, QStringLiteral("courseCategory"));
    });
}

// Appends one text per element. An element that is not a text adds an empty string and is not
// skipped, so after an initially empty list position 2 still matches element 2 of the reply. The
// 500-entry limit does not apply.
bool LuJsonCodec::jsonToUploadedUrlList(const QByteArray& body, QStringList* urls, LuReplyStatus* status)
{
    QJsonValue data;
    if (!openReply(body, status, &data) || !urls || !data.isArray())
        return false;
    const QJsonArray array = data.toArray();
    for (const QJsonValue& element : array)
        urls->append(element.toString());
    return true;
}

// Both outputs are required; if either is null, neither is written. A successful reply whose
// payload is no object gives 0 for both and still returns true.
bool LuJsonCodec::jsonToHomeworkUploadResult(const QByteArray& body, int* awardCnt, float* score, LuReplyStatus* status)
{
    QJsonValue data;
    if (!openReply(body, status, &data) || !awardCnt || !score)
        return false;
    const QJsonObject object = data.toObject();
    *awardCnt = directInt(object, QStringLiteral("awardCnt"));
    *score = static_cast<float>(object.value(QStringLiteral("score")).toDouble(0.0));
    return true;
}

// The payload is the number itself, not an object. A missing or non-numeric payload writes 0 and
// returns true, so 0 can also mean that no count was sent.
bool LuJsonCodec::endPreparejsonToData(const QByteArray& body, int* count, LuReplyStatus* status)
{
    QJsonValue data;
    if (!openReply(body, status, &data) || !count)
        return false;
    *count = data.toInt(0);
    qDebug() << "endPreparejsonToData:" << *count;
    return true;
}

// The payload is a bare boolean; anything else, a missing payload included, writes false with a
// true result.
bool LuJsonCodec::jsonToCourseIsPay(const QByteArray& body, bool* paid, LuReplyStatus* status)
{
    QJsonValue data;
    if (!openReply(body, status, &data) || !paid)
        return false;
    *paid = data.toBool(false);
    return true;
}

// Hands the text on unparsed. A payload that is missing or not a text gives an empty string and
// still returns true, so test for empty before converting it.
bool LuJsonCodec::jsonToServerTime(const QByteArray& body, QString* text, LuReplyStatus* status)
{
    QJsonValue data;
    if (!openReply(body, status, &data) || !text)
        return false;
    *text = data.toString();
    return true;
}

// Stricter than the decoders above: without an "id" key it returns false and leaves *id alone. It
// offers no status, so a failed request and a missing id look the same to the caller.
bool LuJsonCodec::jsonToDataId(const QByteArray& body, int* id)
{
    QJsonValue data;
    if (!openReply(body, nullptr, &data) || !id || !data.isObject())
        return false;
    const QJsonObject object = data.toObject();
    if (!object.contains(QStringLiteral("id")))
        return false;
    *id = directInt(object, QStringLiteral("id"));
    return true;
}

// The map allows one value per key, so no member can be written twice. An empty map gives an empty
// JSON object, not an empty body.
QByteArray LuJsonCodec::toJsonBody(const QMap<QString, QJsonValue>& members)
{
    QJsonObject object;
    for (auto it = members.constBegin(); it != members.constEnd(); ++it)
        object.insert(it.key(), it.value());
    return indented(object);
}

QByteArray LuJsonCodec::toHomeworkUploadJson(
    int stuId, int classSchId, const LuSubjectInfoList& questions, const QStringList& audioUrls)
{
    int smileCnt = 0;
    for (const LuSubjectInfo& question : questions) {
        // Strictly above 3.5: scores of 3.5, 3.6 and 5 give a smileCnt of 2 and a questionCnt of
        // 3.
        if (static_cast<double>(question.score) > 3.5)
            ++smileCnt;
    }
    QMap<QString, QJsonValue> members;
    members.insert(QStringLiteral("classSchId"), classSchId);
    members.insert(QStringLiteral("stuId"), stuId);
    // The number of recordings is not compared with the number of questions; the caller keeps the
    // two in step.
    members.insert(QStringLiteral("audioUrls"), QJsonArray::fromStringList(audioUrls));
    members.insert(QStringLiteral("questionCnt"), questions.size());
    members.insert(QStringLiteral("smileCnt"), smileCnt);
    members.insert(QStringLiteral("version"), 2);
    return toJsonBody(members);
}

QByteArray LuJsonCodec::toCourseDetailIdJson(int tchId, int courseId, int courseDetailId)
{
    QMap<QString, QJsonValue> members;
    members.insert(QStringLiteral("tchId"), tchId);
    members.insert(QStringLiteral("courseId"), courseId);
    members.insert(QStringLiteral("courseDetailId"), courseDetailId);
    return toJsonBody(members);
}

QString LuJsonCodec::toPageToJson(int pageIndex, int pageStep)
{
    QJsonObject object;
    object.insert(QStringLiteral("pageIndex"), pageIndex);
    object.insert(QStringLiteral("pageStep"), pageStep);
    return QString::fromUtf8(indented(object));
}

// The position of each entry in "students" carries meaning: a student who is offline is sent as 0
// in place, not left out, so the others do not move up.
QString LuJsonCodec::toPassInformationJson(
    const LuWebSocketLoginData& login, int position, int waitingTime, int stageIndex)
{
    QJsonObject object;
    object.insert(QStringLiteral("teacher"), login.teacher.enName);
    object.insert(QStringLiteral("position"), position);
    object.insert(QStringLiteral("waitingTime"), waitingTime);
    object.insert(QStringLiteral("stageIndex"), stageIndex);
    // The key is absent outside test mode, rather than sent as 0.
    if (LuStudentSettings::testMode())
        object.insert(QStringLiteral("debug"), 1);
    QJsonArray students;
    for (const UserData& student : login.students)
        students.append(student.online ? student.id : 0);
    // Fills up to four slots: student 11 online and student 12 offline give [11, 0, 0, 0]. A list
    // longer than four is sent in full.
    while (students.size() < 4)
        students.append(0);
    object.insert(QStringLiteral("students"), students);
    return QString::fromUtf8(indented(object));
}

// The result 0 stands for "no tag". A number with a fraction, a boolean or null also gives 0.
int LuJsonCodec::messageTag(const QJsonValue& value)
{
    if (value.isString()) {
        // Some senders write the tag as text: "3001" is tag 3001; any other text is no tag.
        const QString text = value.toString();
        bool ok = false;
        const int tag = text.toInt(&ok);
        // toInt alone would accept a sign or surrounding spaces, so "+3001" would pass without
        // this test. A run of digits too long for an int fails in toInt and gives 0 as well.
        const bool digitsOnly = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        return ok && digitsOnly ? tag : 0;
    }
    return value.toInt(0);
}

// Returns 0 for a message taken as data, the service's own code for an error answer, or 101 for a
// text that cannot be used. As the service may send 101 too, *unusable is what tells the two
// apart. *msgTag and *payload are written only when the message is taken as data, so they keep
// their earlier content otherwise.
int LuJsonCodec::parseWebSocketMessage(
    const QString& text, int* msgTag, QVariant* payload, LuWebSocketLoginData* loginData, bool* unusable)
{
    // The two constants share the value 101 but are unrelated: one is a return code, the other a
    // message tag.
    constexpr int unusableCode = 101;
    constexpr int loginAnswerTag = 101;
    const auto refuse = [unusable] {
        if (unusable)
            *unusable = true;
        return unusableCode;
    };
    if (unusable)
        *unusable = false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || document.isNull() || !document.isObject())
        return refuse();
    QJsonObject message = document.object();

    const auto tagValue = message.constFind(QStringLiteral("msgTag"));
    // Presence and value are kept apart. A tag that is present but unreadable becomes 0, yet the
    // message still counts as tagged: it is not refused and reaches the default case.
    const bool hasTag = tagValue != message.constEnd();
    const int tag = hasTag ? messageTag(tagValue.value()) : 0;
    // The service answers with an error in the login answer or in a frame of its own without a tag;
    // every other message (broadcasts and page texts the classroom relays included) is data, whatever
    // "errorCode" it carries.
    const bool errorAnswer = !hasTag || tag == loginAnswerTag;
    const auto errorCode = message.constFind(QStringLiteral("errorCode"));
    // {"errorCode": 7} without a tag returns 7, while the same code beside tag 2007 is ignored and
    // the page is decoded. A code that is not a whole number returns -1. Code 0 falls through, and
    // without a tag the message is then refused.
    if (errorCode != message.constEnd() && errorAnswer) {
        const int code = errorCode.value().toInt(-1);
        if (code != 0)
            return code;
    }
    if (!hasTag)
        return refuse();

    // Set before the switch, so the caller also learns of tags that have no case below; for those
    // the payload stays untouched and the result is 0.
    if (msgTag)
        *msgTag = tag;
    qDebug() << "*********msgTag********" << tag;

    switch (tag) {
    case 101:
    case 5001:
    case 5002: {
        // The message is merged into the caller's loginData, and the payload receives a copy of
        // the merged whole, not just the fields of this message. Without loginData the merge
        // starts from default values, so fields from earlier messages are missing in the payload.
        LuWebSocketLoginData local;
        LuWebSocketLoginData* data = loginData ? loginData : &local;
        jsonToWebSocketLoginData(message, data);
        if (payload)
            payload->setValue(*data);
        break;
    }
    case 2007: {
        LuCourseCurrentPageInfo info;
        // Absent values read as page 0 and step 0. The totals are not set here and keep their
        // defaults.
        info.pageIndex = directInt(message, QStringLiteral("pageIndex"));
        info.pageStep = directInt(message, QStringLiteral("pageStep"));
        qDebug() << "msgTag 2007 pageIndex:" << info.pageIndex << "pageStep:" << info.pageStep;
        if (payload)
            payload->setValue(info);
        break;
    }
    case 2008:
        // The whole message text is passed on undecoded, so a receiver has to parse it again.
        if (payload)
            payload->setValue(text);
        break;
    case 5003: {
        LuWebSocketAwardData award;
        // "student" is a single object in this message, while the login data uses the same key for
        // an array. The total is inside it, but the number newly added stands at the top level of
        // the message.
        const QJsonObject student = message.value(QStringLiteral("student")).toObject();
        award.userId = directInt(student, QStringLiteral("userId"));
        award.awardCount = directInt(student, QStringLiteral("awardCount"));
        award.count = directInt(message, QStringLiteral("count"));
        qDebug() << QStringLiteral("本次新增 data.count:") << award.count << "1111111111111";
        qDebug() << QStringLiteral("总数 data.awardCount") << award.awardCount << "1111111111111";
        if (payload)
            payload->setValue(award);
        break;
    }
    default:
        break;
    }
    return 0;
}

// Updates *data in place, so a message may carry just what changed: one without
// "heartbeatInterval" leaves the interval from the login answer in force. A null data pointer
// makes the call do nothing.
void LuJsonCodec::jsonToWebSocketLoginData(QJsonObject& message, LuWebSocketLoginData* data)
{
    if (!data)
        return;
    LuWebSocketLoginData& d = *data;
    readInt(message, QStringLiteral("stageIndex"), d.stageIndex);
    readString(message, QStringLiteral("companionUrl"), d.companionUrl);
    readString(message, QStringLiteral("channelName"), d.channelName);
    readInt(message, QStringLiteral("leaseExpirationDuration"), d.leaseExpirationDuration);
    readInt(message, QStringLiteral("heartbeatInterval"), d.heartbeatInterval);

    const auto currentTime = message.constFind(QStringLiteral("currentTime"));
    if (currentTime != message.constEnd()) {
        qint64 seconds = 0;
        // A text that does not match the format leaves the previous clock value.
        if (utc8TextToSecsSinceEpoch(currentTime.value().toString(), &seconds))
            d.currentTime = seconds;
        qDebug() << "**************date.offsetFromUtc:" << s_serviceOffsetSeconds;
    }

    // Taken as a number and not converted from UTC+8 as currentTime is. The detour through
    // QVariant gives 64 bits, where toInt would return 0 for a value above 2147483647. It also
    // accepts digits sent as text; other text gives 0.
    const auto startTime = message.constFind(QStringLiteral("startTime"));
    if (startTime != message.constEnd())
        d.startTime = startTime.value().toVariant().toLongLong();
    qDebug() << "********************************* loginData.startTime:" << d.startTime;
    qDebug() << "********************************* loginData.currentTime:" << d.currentTime;

    readInt(message, QStringLiteral("pageIndex"), d.pageIndex);
    readInt(message, QStringLiteral("pageStep"), d.pageStep);
    readInt(message, QStringLiteral("roomId"), d.roomId);
    readInt(message, QStringLiteral("realRoomId"), d.realRoomId);

    // Without a teacher in the message this is an empty object, and the keyed readers then leave
    // the earlier teacher as it was.
    const QJsonObject teacher = message.value(QStringLiteral("teacher")).toObject();
    readClassroomPerson(teacher, d.teacher);
    readFlag(teacher, QStringLiteral("online"), d.teacher.online);

    // The list is replaced as a whole, not merged: anyone missing from the new array is gone. If
    // the key is absent the old list stays; if it is present but not an array the list ends up
    // empty.
    const auto students = message.constFind(QStringLiteral("student"));
    if (students != message.constEnd()) {
        d.students.clear();
        const QJsonArray array = students.value().toArray();
        for (const QJsonValue& element : array) {
            const QJsonObject object = element.toObject();
            // Starts from defaults, so an entry without "awardCount" does not inherit the count
            // that this student had in the previous list.
            UserData student;
            readClassroomPerson(object, student);
            readInt(object, QStringLiteral("awardCount"), student.awardCount);
            readFlag(object, QStringLiteral("online"), student.online);
            d.students.append(student);
        }
    }
}

// The result is true in every case, even for a text that is not JSON, so it says nothing about
// success. *awardCount changes only when the key is present; set it beforehand to a value that can
// be recognised.
bool LuJsonCodec::jsonToAwardCount(const QString& text, int* awardCount)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!awardCount || !document.isObject())
        return true;
    const QJsonObject object = document.object();
    if (object.contains(QStringLiteral("awardCount")))
        *awardCount = directInt(object, QStringLiteral("awardCount"));
    return true;
}

// Always returns true as well, and an unusable text leaves *info unchanged. The page numbers are
// merged, but the steps are overwritten each time. With page 2 of 10 at step 4 held in *info,
// {"pageIndex": 3} leaves page 3 of 10 with step 0 and a step total of 0.
bool LuJsonCodec::jsonToCourseCurrentPageInfo(const QString& text, LuCourseCurrentPageInfo* info)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!info || !document.isObject())
        return true;
    const QJsonObject object = document.object();
    if (object.contains(QStringLiteral("pageIndex"))) {
        // -1 serves as the mark for "not a usable number", so a -1 sent by the page is ignored in
        // the same way as a text, and the earlier index stays.
        const int pageIndex = object.value(QStringLiteral("pageIndex")).toInt(-1);
        if (pageIndex != -1)
            info->pageIndex = pageIndex;
    }
    if (object.contains(QStringLiteral("pageTotal"))) {
        const int pageTotal = object.value(QStringLiteral("pageTotal")).toInt(-1);
        if (pageTotal != -1)
            info->pageTotal = pageTotal;
    }
    // A new page may come without steps; reading an absent key as 0 keeps the previous page's step
    // from being carried over to it.
    info->pageStep = directInt(object, QStringLiteral("pageStep"));
    info->pageStepTotal = directInt(object, QStringLiteral("pageStepTotal"));
    return true;
}
