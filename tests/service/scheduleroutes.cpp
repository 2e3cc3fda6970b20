/*
 * Answers a student's lesson schedule, the paid state of a lesson and a sample course from fixed
 * tables plus the current time. The constructor registers handlers on the LocalService, and the
 * schedule is rebuilt for each request, so its start times move with the clock. The set of paid
 * lesson ids is what changes between requests: the two start routes add to it, while isPay and the
 * schedule read it, all under one mutex. Handlers hold the State by shared pointer, so they do not
 * need the ScheduleRoutes object to stay alive, but they do use the LocalService passed in.
 */
#include "scheduleroutes.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrlQuery>

#include <httplib.h>

#include <iterator>
#include <mutex>

#include "localservice.h"

namespace lutest {

struct ScheduleRoutes::State {
    std::mutex mutex;
    // The lesson about to start and the one under way count as paid from the beginning; the other
    // three become paid through a start request.
    QSet<int> paid { ScheduleRoutes::s_soonLessonId, ScheduleRoutes::s_runningLessonId };
    LocalService* service = nullptr;
};

namespace {
    struct SampleLesson {
        int id;
        const char* cnName;
        const char* enName;
        const char* description;
        const char* video;
        int remainLessons;
    };

    // Row order matters: scheduleOf() pairs row i with starts[i], so a lesson added or moved here
    // needs the same change there.
    const SampleLesson kLessons[] = {
        { ScheduleRoutes::s_soonLessonId, "你好，朋友", "Hello, Friends", "Say hello, tell your name and count to ten.",
            "hello-friends.webm", 20 },
        { ScheduleRoutes::s_runningLessonId, "我的家人", "My Family", "Mum, dad, brother and sister: who is who?",
            "my-family.webm", 20 },
        { ScheduleRoutes::s_tomorrowLessonId, "颜色", "Colours", "Red, yellow, blue and green all around us.",
            "colours.webm", 19 },
        { ScheduleRoutes::s_dayAfterLessonId, "动物", "Animals", "What does the cat say? Animals and their sounds.",
            "animals.webm", 18 },
        { ScheduleRoutes::s_laterLessonId, "我的一天", "My Day", "Morning, noon and night: what do you do?",
            "hello-friends.webm", 1 },
    };

    QJsonObject lessonEntry(const SampleLesson& lesson, const QDateTime& start, bool paid, const QString& base)
    {
        QJsonObject entry;
        entry.insert(QStringLiteral("id"), lesson.id);
        entry.insert(QStringLiteral("classDate"), start.toString(QStringLiteral("yyyy-MM-dd")));
        entry.insert(QStringLiteral("startTime"), start.toString(QStringLiteral("HH:mm")));
        entry.insert(QStringLiteral("courseDetailCnName"), QString::fromUtf8(lesson.cnName));
        entry.insert(QStringLiteral("courseDetailEnName"), QString::fromUtf8(lesson.enName));
        entry.insert(QStringLiteral("courseDetailDescription"), QString::fromUtf8(lesson.description));
        entry.insert(QStringLiteral("courseDetailCoverHPhoto"), QString());
        entry.insert(QStringLiteral("courseDetailPrepareUrl"),
            QString(base + QStringLiteral("/media/") + QString::fromLatin1(lesson.video)));
        entry.insert(QStringLiteral("duration"), 1800);
        entry.insert(QStringLiteral("isPay"), paid);
        entry.insert(QStringLiteral("remainLessonCnt"), lesson.remainLessons);
        return entry;
    }

    // total stays 0 for answers that are not lists.
    Reply dataReply(const QJsonValue& data, int total = 0)
    {
        Reply reply;
        reply.data = data;
        reply.total = total;
        return reply;
    }

    // A GET carries the id in its query, other methods in a JSON body as classSchId. A missing or
    // unreadable id gives 0, which matches no sample lesson.
    int lessonIdOf(const RecordedRequest& request)
    {
        if (request.method == QLatin1String("GET"))
            return QUrlQuery(request.query).queryItemValue(QStringLiteral("id")).toInt();
        return QJsonDocument::fromJson(request.body).object().value(QStringLiteral("classSchId")).toInt();
    }
} // namespace

QString ScheduleRoutes::defaultMediaDir()
{
#ifdef LU_MEDIA_DIR
    return QStringLiteral(LU_MEDIA_DIR);
#else
    return QString();
#endif
}

ScheduleRoutes::ScheduleRoutes(LocalService& service, const QString& mediaDir)
    : m_state(std::make_shared<State>())
{
    m_state->service = &service;
    // A missing folder is skipped; the schedule still names /media/ URLs then.
    if (!mediaDir.isEmpty() && QDir(mediaDir).exists())
        service.serveFolder(QStringLiteral("/media"), mediaDir);

    const std::shared_ptr<State> state = m_state;
    const QString get = QStringLiteral("GET");
    const QString post = QStringLiteral("POST");
    service.addRoute(get, QStringLiteral("/qm-client/class-sch/listByStuId"), [state](const RecordedRequest&) {
        const QJsonArray list = scheduleOf(*state, QDateTime::currentDateTime());
        return dataReply(list, list.size());
    });
    service.addRoute(get, QStringLiteral("/qm-client/class-sch/isPay"), [state](const RecordedRequest& request) {
        std::lock_guard<std::mutex> lock(state->mutex);
        return dataReply(state->paid.contains(lessonIdOf(request)));
    });
    // Starting a preview or a class uses one lesson hour: the lesson is paid from then on.
    const auto markPaid = [state](const RecordedRequest& request) {
        // The id is not checked against the lesson table, and repeating a request changes nothing
        // because paid is a set.
        std::lock_guard<std::mutex> lock(state->mutex);
        state->paid.insert(lessonIdOf(request));
        return dataReply(QJsonValue());
    };
    service.addRoute(post, QStringLiteral("/qm-client/stu-prepare-detail/start"), markPaid);
    service.addRoute(post, QStringLiteral("/qm-client/stu-lesson-detail/start"), markPaid);

    service.addRoute(get, QStringLiteral("/qm-client/course-info"), [](const RecordedRequest&) {
        QJsonObject course;
        course.insert(QStringLiteral("id"), s_courseId);
        course.insert(QStringLiteral("cnName"), QStringLiteral("启蒙英语"));
        course.insert(QStringLiteral("enName"), QStringLiteral("Starter English"));
        course.insert(QStringLiteral("level"), 1);
        course.insert(QStringLiteral("coverHPhoto"), QString());
        return dataReply(QJsonArray { course }, 1);
    });
    // The number in the path is matched but not read: whichever course is asked for, the same list
    // comes back.
    service.addRoute(get, QStringLiteral("/qm-client/course-detail/[0-9]+"), [](const RecordedRequest&) {
        const QJsonArray lessons = courseLessonList();
        return dataReply(lessons, lessons.size());
    });
}

QJsonArray ScheduleRoutes::schedule(const QDateTime& now) const
{
    return scheduleOf(*m_state, now);
}

// schedule() and the list route share this code, so for the same time and paid set a caller can
// compare the two entry by entry.
QJsonArray ScheduleRoutes::scheduleOf(State& state, const QDateTime& now)
{
    // Whole minutes, so that the start text "HH:mm" names each start exactly.
    QDateTime soon = now.addSecs(s_soonMinutes * 60);
    // At 10:20:45 the sum is 10:25:45 and becomes 10:25:00. Close to midnight the date rolls over
    // with it: 23:57 gives 00:02 on the next day.
    soon.setTime(QTime(soon.time().hour(), soon.time().minute()));
    QDateTime running = now.addSecs(-10 * 60);
    running.setTime(QTime(running.time().hour(), running.time().minute()));
    const QDate today = now.date();
    // Same order as kLessons. The last three have fixed times counted in calendar days, so they do
    // not move during a day.
    const QDateTime starts[] = { soon, running, QDateTime(today.addDays(1), QTime(18, 30)),
        QDateTime(today.addDays(2), QTime(9, 0)), QDateTime(today.addDays(6), QTime(19, 0)) };
    // Read before the lock is taken, so that no call into the service happens while the mutex is
    // held.
    const QString base = state.service->baseUrl();
    QJsonArray list;
    std::lock_guard<std::mutex> lock(state.mutex);
    for (int i = 0; i < int(std::size(kLessons)); ++i)
        list.append(lessonEntry(kLessons[i], starts[i], state.paid.contains(kLessons[i].id), base));
    return list;
}

QJsonArray ScheduleRoutes::courseLessonList()
{
    // Needs at least s_courseLessons rows, since the loop below indexes it by lesson number.
    static const char* const names[][2] = { { "你好", "Hello" }, { "我的家人", "My Family" }, { "颜色", "Colours" },
        { "动物", "Animals" }, { "数字", "Numbers" }, { "食物", "Food and Drinks" }, { "天气", "The Weather" },
        { "衣服", "Clothes We Wear" }, { "学校", "At School" }, { "假期", "A Long and Happy Summer Holiday" } };
    QJsonArray list;
    for (int i = 0; i < s_courseLessons; ++i) {
        QJsonObject part;
        // Ids run from 2101 (21 * 100 + 0 + 1) to 2110.
        part.insert(QStringLiteral("id"), s_courseId * 100 + i + 1);
        part.insert(QStringLiteral("courseId"), s_courseId);
        part.insert(QStringLiteral("cnName"), QString::fromUtf8(names[i][0]));
        part.insert(QStringLiteral("enName"), QString::fromUtf8(names[i][1]));
        part.insert(QStringLiteral("description"),
            QStringLiteral("Lesson %1 of Starter English: words, a song and a short story.").arg(i + 1));
        // Indexes 0 to 5 are open, 6 to 9 locked.
        part.insert(QStringLiteral("isUse"), i < s_unlockedLessons ? 1 : 0);
        part.insert(QStringLiteral("prepareUrl"), QString());
        part.insert(QStringLiteral("companionUrl"), QString());
        part.insert(QStringLiteral("coverHPhoto"), QString());
        part.insert(QStringLiteral("courseCategory"), QStringLiteral("English"));
        list.append(part);
    }
    return list;
}

} // namespace lutest
