/*
 * Serves made-up data for the student endpoints, built when a request comes in. install() ties
 * each method and path pattern to a small handler, which reads what it needs with queryInt() or
 * lastPathNumber(), lets a sample function build the JSON and wraps it with dataReply(). The ids
 * link the answers: lesson ids of the schedule lead to the paid check and the lesson detail,
 * course ids to the course parts, record ids to the performance and the homework. The handlers
 * store nothing, and an unknown id gets sample data rather than an error.
 */
#include "studentroutes.h"

#include <QDateTime>
#include <QJsonValue>
#include <QUrlQuery>

#include "localservice.h"

namespace lutest {

namespace {

    // A missing key gives an empty text, which toInt() rejects just as it does a word or a number
    // beyond int, so all of these end in the fallback. A sent 0 or negative number parses and is
    // returned as it is.
    int queryInt(const RecordedRequest& request, const QString& key, int fallback)
    {
        bool ok = false;
        const int value = QUrlQuery(request.query).queryItemValue(key).toInt(&ok);
        return ok ? value : fallback;
    }

    // The number that ends the path, e.g. the id of "/qm-client/class-sch/3001".
    int lastPathNumber(const RecordedRequest& request)
    {
        // Without a slash lastIndexOf() gives -1, and the + 1 then takes the whole path. Text that
        // does not parse as an int, such as a number beyond its range, gives 0 rather than an
        // error.
        return request.path.mid(request.path.lastIndexOf(QLatin1Char('/')) + 1).toInt();
    }

    // The list handlers pass the element count as total; single objects and plain values leave it
    // at 0. QJsonValue converts implicitly from bool and int, so handlers can hand those over
    // directly.
    Reply dataReply(const QJsonValue& data, int total = 0)
    {
        Reply reply;
        reply.data = data;
        reply.total = total;
        return reply;
    }

    // The start is split into a date text and a time text, so a reader has to join both to get the
    // moment back. isPay is a JSON boolean here, while isMvp and isUse in the other samples are
    // the numbers 1 and 0.
    QJsonObject lesson(int id, const QDateTime& start, const QString& enName, const QString& cnName, bool paid)
    {
        QJsonObject entry;
        entry.insert(QStringLiteral("id"), id);
        entry.insert(QStringLiteral("classDate"), start.toString(QStringLiteral("yyyy-MM-dd")));
        entry.insert(QStringLiteral("courseDetailEnName"), enName);
        entry.insert(QStringLiteral("courseDetailCnName"), cnName);
        entry.insert(QStringLiteral("courseDetailDescription"), QStringLiteral("Say hello and count to ten."));
        entry.insert(QStringLiteral("courseDetailCoverHPhoto"), QString());
        entry.insert(QStringLiteral("courseDetailPrepareUrl"), QString());
        entry.insert(QStringLiteral("startTime"), start.toString(QStringLiteral("HH:mm")));
        entry.insert(QStringLiteral("duration"), 1800);
        entry.insert(QStringLiteral("isPay"), paid);
        entry.insert(QStringLiteral("remainLessonCnt"), 20);
        return entry;
    }

    QJsonObject performance(int id, int stuId, const QString& cnName, const QString& enName, int lessonAwards, bool mvp)
    {
        QJsonObject entry;
        entry.insert(QStringLiteral("id"), id);
        entry.insert(QStringLiteral("stuId"), stuId);
        entry.insert(QStringLiteral("isMvp"), mvp ? 1 : 0);
        entry.insert(QStringLiteral("stuCnName"), cnName);
        entry.insert(QStringLiteral("stuEnName"), enName);
        entry.insert(QStringLiteral("lessonAwardCnt"), lessonAwards);
        entry.insert(QStringLiteral("prepareAwardCnt"), 2);
        entry.insert(QStringLiteral("workAwardCnt"), 3);
        // The 5 is the sum of the two fixed counts above, 2 + 3, and has to change with them: 9
        // lesson awards give 14, and 7 give 12.
        entry.insert(QStringLiteral("totalAwardCnt"), lessonAwards + 5);
        entry.insert(QStringLiteral("stuPortrait"), QString());
        entry.insert(QStringLiteral("workUrl"), QString());
        entry.insert(QStringLiteral("workStatus"), 0);
        return entry;
    }

} // namespace

// Reads the clock on each call, so the first lesson lies about five minutes ahead whenever the
// list is asked for. Two calls in different minutes return different start times, while the ids
// stay the same.
QJsonArray StudentRoutes::sampleSchedule()
{
    // Whole minutes, so that the start text "HH:mm" names the start exactly.
    QDateTime start = QDateTime::currentDateTime().addSecs(300);
    // Dropping the seconds can only move the start earlier, by less than a minute, so it stays
    // more than four minutes ahead: a call at 10:00:42 gives 10:05:42 and then 10:05:00, which is
    // 258 seconds away.
    start.setTime(QTime(start.time().hour(), start.time().minute()));
    QJsonArray list;
    list.append(lesson(s_firstLessonId, start, QStringLiteral("Hello, Friends"), QStringLiteral("你好，朋友"), true));
    // Later lessons keep the time of day of the first. They are unpaid, in line with the isPay
    // route, which answers true for the first id alone.
    list.append(
        lesson(s_secondLessonId, start.addDays(1), QStringLiteral("My Family"), QStringLiteral("我的家人"), false));
    list.append(lesson(s_thirdLessonId, start.addDays(2), QStringLiteral("Colours"), QStringLiteral("颜色"), false));
    return list;
}

QJsonArray StudentRoutes::sampleCourses()
{
    QJsonArray list;
    QJsonObject first;
    first.insert(QStringLiteral("id"), s_firstCourseId);
    first.insert(QStringLiteral("cnName"), QStringLiteral("启蒙英语"));
    first.insert(QStringLiteral("enName"), QStringLiteral("Starter English"));
    first.insert(QStringLiteral("level"), 1);
    first.insert(QStringLiteral("coverHPhoto"), QString());
    list.append(first);
    // The copy carries over every field of the first course, and insert() replaces the value of a
    // key that exists. A field added to the first course therefore shows up in the second too,
    // unless it is set again here.
    QJsonObject second = first;
    second.insert(QStringLiteral("id"), s_secondCourseId);
    second.insert(QStringLiteral("cnName"), QStringLiteral("自然拼读"));
    second.insert(QStringLiteral("enName"), QStringLiteral("Phonics"));
    second.insert(QStringLiteral("level"), 2);
    list.append(second);
    return list;
}

// Works for any course id, not just the two of sampleCourses(), because the id goes into the parts
// without a lookup.
QJsonArray StudentRoutes::sampleCourseParts(int courseId)
{
    QJsonArray list;
    for (int i = 1; i <= 3; ++i) {
        QJsonObject part;
        // Leaves room for 99 parts per course before ids of neighbouring courses meet: course 11
        // gets 1101 to 1103, course 12 gets 1201 to 1203.
        part.insert(QStringLiteral("id"), courseId * 100 + i);
        part.insert(QStringLiteral("courseId"), courseId);
        part.insert(QStringLiteral("cnName"), QStringLiteral("第%1课").arg(i));
        part.insert(QStringLiteral("enName"), QStringLiteral("Lesson %1").arg(i));
        part.insert(QStringLiteral("description"), QStringLiteral("Words and songs of lesson %1.").arg(i));
        // The first two lessons are unlocked.
        part.insert(QStringLiteral("isUse"), i < 3 ? 1 : 0);
        part.insert(QStringLiteral("prepareUrl"), QString());
        part.insert(QStringLiteral("companionUrl"), QString());
        part.insert(QStringLiteral("coverHPhoto"), QString());
        part.insert(QStringLiteral("courseCategory"), QStringLiteral("English"));
        list.append(part);
    }
    return list;
}

QJsonArray StudentRoutes::sampleClassRecords()
{
    const QDate today = QDate::currentDate();
    QJsonArray list;
    // The loop below runs over exactly these two ids, so its bound has to follow the length of
    // this array.
    const int ids[] = { s_firstRecordId, s_secondRecordId };
    for (int i = 0; i < 2; ++i) {
        QJsonObject record;
        record.insert(QStringLiteral("classSchId"), ids[i]);
        record.insert(QStringLiteral("className"), QStringLiteral("Starter A%1").arg(i + 1));
        // Counts back from today so that the classes always lie in the past: yesterday for i = 0,
        // and eight days ago for i = 1.
        record.insert(QStringLiteral("classDate"), today.addDays(-1 - 7 * i).toString(QStringLiteral("yyyy-MM-dd")));
        record.insert(QStringLiteral("isMvp"), i == 0 ? 1 : 0);
        record.insert(QStringLiteral("courseCnName"), QStringLiteral("启蒙英语"));
        record.insert(QStringLiteral("courseEnName"), QStringLiteral("Starter English"));
        record.insert(QStringLiteral("classTime"), QStringLiteral("18:00-18:30"));
        record.insert(QStringLiteral("tchEnName"), QStringLiteral("Anna"));
        record.insert(QStringLiteral("tchCnName"), QStringLiteral("安娜"));
        record.insert(QStringLiteral("courseDetailCnName"), QStringLiteral("第%1课").arg(i + 1));
        record.insert(QStringLiteral("courseDetailEnName"), QStringLiteral("Lesson %1").arg(i + 1));
        // Gives 12 and 11. The 12 agrees with the sample student's total in samplePerformance(), 7
        // + 5.
        record.insert(QStringLiteral("totalAwardCnt"), 12 - i);
        record.insert(QStringLiteral("courseDetailCoverHPhoto"), QString());
        record.insert(QStringLiteral("courseDetailGroupPcPhoto"), QString());
        list.append(record);
    }
    return list;
}

// Entry ids are derived from the class, so two classes never share one: class 2001 gives 20011 to
// 20013, class 2002 gives 20021 to 20023. The entries run from the highest total to the lowest,
// 14, 12 and 10, with the sample student in the middle, so a reader has to look for stuId and
// cannot take the first entry.
QJsonArray StudentRoutes::samplePerformance(int classSchId)
{
    QJsonArray list;
    list.append(performance(classSchId * 10 + 1, 1235, QStringLiteral("小红"), QStringLiteral("Lily"), 9, true));
    list.append(
        performance(classSchId * 10 + 2, s_sampleStudentId, QStringLiteral("小明"), QStringLiteral("Tom"), 7, false));
    list.append(performance(classSchId * 10 + 3, 1236, QStringLiteral("小刚"), QStringLiteral("Sam"), 5, false));
    return list;
}

QJsonObject StudentRoutes::sampleHomework(const QString& baseUrl, int classSchId)
{
    QJsonObject homework;
    // Keeps the last three digits of the class id: 2001 becomes 5001 and 2002 becomes 5002.
    // Classes whose ids differ by a multiple of 1000 get the same homework id.
    homework.insert(QStringLiteral("id"), 5000 + classSchId % 1000);
    homework.insert(QStringLiteral("score"), s_homeworkScore);
    homework.insert(QStringLiteral("status"), 2);
    homework.insert(QStringLiteral("url"), QString());
    homework.insert(QStringLiteral("courseDetailCnName"), QStringLiteral("第1课"));
    homework.insert(QStringLiteral("courseDetailEnName"), QStringLiteral("Lesson 1"));
    // The address is absolute, so a client can fetch it as it stands. The QString(...) matters
    // where QStringBuilder is enabled: there the + yields a helper type that does not convert to a
    // QJsonValue.
    homework.insert(QStringLiteral("courseDetailWorkUrl"), QString(baseUrl + QLatin1String(s_workListPath)));
    homework.insert(QStringLiteral("courseDetailCoverHPhoto"), QString());
    homework.insert(QStringLiteral("courseDetailGroupMpPhoto"), QString());
    homework.insert(QStringLiteral("courseDetailGroupPcPhoto"), QString());
    return homework;
}

// The given id is echoed and the class is always dated yesterday at 18:00; apart from these and
// the base address, the detail is the same for every id.
QJsonObject StudentRoutes::sampleLessonDetail(const QString& baseUrl, int classSchId)
{
    QJsonObject detail;
    detail.insert(QStringLiteral("id"), classSchId);
    const QString yesterday = QDateTime::currentDateTime().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    detail.insert(QStringLiteral("classDate"), QString(yesterday + QStringLiteral(" 18:00:00")));
    detail.insert(QStringLiteral("status"), 2);
    detail.insert(QStringLiteral("isUse"), 1);
    detail.insert(QStringLiteral("courseCnName"), QStringLiteral("启蒙英语"));
    detail.insert(QStringLiteral("courseEnName"), QStringLiteral("Starter English"));
    detail.insert(QStringLiteral("courseDescription"), QStringLiteral("First steps in English."));
    detail.insert(QStringLiteral("courseCoverHPhoto"), QString());
    detail.insert(QStringLiteral("courseDetailCnName"), QStringLiteral("第1课"));
    detail.insert(QStringLiteral("courseDetailEnName"), QStringLiteral("Lesson 1"));
    detail.insert(QStringLiteral("courseDetailDescription"), QStringLiteral("Say hello and count to ten."));
    detail.insert(QStringLiteral("courseDetailCoverHPhoto"), QString());
    detail.insert(QStringLiteral("courseDetailCompanionUrl"), QString());
    detail.insert(QStringLiteral("courseDetailPrepareUrl"), QString());
    detail.insert(QStringLiteral("courseDetailWorkUrl"), QString(baseUrl + QLatin1String(s_workListPath)));
    detail.insert(QStringLiteral("classTimeSpan"), QStringLiteral("18:00-18:30"));
    return detail;
}

// One work has a single word as its answer and the other a full sentence, marked by the sentence
// element, so both kinds occur. The image and audio elements are empty, so the document names no
// further address to fetch.
QByteArray StudentRoutes::sampleWorkList()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<works>\n"
        "  <work><image></image><audioQuestion></audioQuestion><audioAnswer></audioAnswer>"
        "<question>What is this?</question><answer>apple</answer><sentence>false</sentence></work>\n"
        "  <work><image></image><audioQuestion></audioQuestion><audioAnswer></audioAnswer>"
        "<question>How are you?</question><answer>I am fine, thank you.</answer>"
        "<sentence>true</sentence></work>\n"
        "</works>\n");
}

void StudentRoutes::install(LocalService& service)
{
    // The handlers copy this pointer and ask the service for its base address and student when a
    // request arrives, not now. That lets the routes be added before start(), as the demo world
    // test does.
    LocalService* owner = &service;
    const QString get = QStringLiteral("GET");
    const QString post = QStringLiteral("POST");
    const QString put = QStringLiteral("PUT");
    // Shared by the calls that merely need to succeed: the data is JSON null and the request is
    // not looked at.
    const auto none = [](const RecordedRequest&) { return dataReply(QJsonValue()); };

    // The body is not read, so any phone number and any code sign in as the same sample student.
    service.addRoute(post, QStringLiteral("/qm-common/oauth/sms/stu"),
        [owner](const RecordedRequest&) { return dataReply(owner->sampleStudent()); });
    service.addRoute(post, QStringLiteral("/qm-common/sms-code"), none);
    service.addRoute(get, QStringLiteral("/qm-common/user-stu/[0-9]+"),
        [owner](const RecordedRequest&) { return dataReply(owner->sampleStudent()); });
    service.addRoute(put, QStringLiteral("/qm-common/user/[0-9]+"), none);

    service.addRoute(get, QStringLiteral("/qm-client/class-sch/listByStuId"), [](const RecordedRequest&) {
        const QJsonArray schedule = sampleSchedule();
        return dataReply(schedule, schedule.size());
    });
    // A missing or unreadable id becomes -1, which is no lesson, so the answer is false instead of
    // an error.
    service.addRoute(get, QStringLiteral("/qm-client/class-sch/isPay"), [](const RecordedRequest& request) {
        return dataReply(queryInt(request, QStringLiteral("id"), -1) == s_firstLessonId);
    });
    // The pattern takes digits only, so it cannot catch listByStuId or isPay above, and their
    // order does not matter.
    service.addRoute(get, QStringLiteral("/qm-client/class-sch/[0-9]+"), [owner](const RecordedRequest& request) {
        return dataReply(sampleLessonDetail(owner->baseUrl(), lastPathNumber(request)));
    });

    service.addRoute(post, QStringLiteral("/qm-client/stu-prepare-detail/start"), none);
    // Answers a bare number, the same 2 that performance() reports as prepareAwardCnt.
    service.addRoute(post, QStringLiteral("/qm-client/stu-prepare-detail/end"),
        [](const RecordedRequest&) { return dataReply(s_prepareAwardCount); });
    // One route covers the three paths that end in start, end and award.
    service.addRoute(post, QStringLiteral("/qm-client/stu-lesson-detail/(start|end|award)"), none);

    service.addRoute(get, QStringLiteral("/qm-client/course-info"), [](const RecordedRequest&) {
        const QJsonArray courses = sampleCourses();
        return dataReply(courses, courses.size());
    });
    // The number in the path is the course id here, whereas in the stu-lesson-detail route below
    // it is not read at all: every student gets the same records.
    service.addRoute(get, QStringLiteral("/qm-client/course-detail/[0-9]+"), [](const RecordedRequest& request) {
        const QJsonArray parts = sampleCourseParts(lastPathNumber(request));
        return dataReply(parts, parts.size());
    });

    service.addRoute(get, QStringLiteral("/qm-client/stu-lesson-detail/[0-9]+"), [](const RecordedRequest&) {
        const QJsonArray records = sampleClassRecords();
        return dataReply(records, records.size());
    });
    // Without a usable classSchId the first record is taken, so the list is never empty. The
    // homework route below falls back in the same way.
    service.addRoute(
        get, QStringLiteral("/qm-client/stu-lesson-detail/listOnSameClass"), [](const RecordedRequest& request) {
            const QJsonArray list = samplePerformance(queryInt(request, QStringLiteral("classSchId"), s_firstRecordId));
            return dataReply(list, list.size());
        });
    service.addRoute(get, QStringLiteral("/qm-client/stu-work-detail/getByStuIdAndClassSchId"),
        [owner](const RecordedRequest& request) {
            return dataReply(
                sampleHomework(owner->baseUrl(), queryInt(request, QStringLiteral("classSchId"), s_firstRecordId)));
        });
    // Neither the body nor the class is read, so handing in again gives the same awards and score,
    // and sampleHomework() goes on returning an empty url.
    service.addRoute(post, QStringLiteral("/qm-client/stu-work-detail/do"), [](const RecordedRequest&) {
        QJsonObject result;
        result.insert(QStringLiteral("awardCnt"), s_homeworkAwardCount);
        result.insert(QStringLiteral("score"), s_homeworkScore);
        return dataReply(result);
    });
    // The path is the one that sampleHomework() and sampleLessonDetail() append to the base
    // address. The document is XML, so it goes into rawBody with its own content type instead of
    // into data.
    service.addRoute(get, QString::fromLatin1(s_workListPath), [](const RecordedRequest&) {
        Reply reply;
        reply.rawBody = sampleWorkList();
        reply.contentType = "application/xml;charset=UTF-8";
        return reply;
    });
}

} // namespace lutest
