/*
 * Builds the sample companion XML for a lesson, finds a lesson's start in a schedule, and joins
 * both to the two services. The login path runs through the lookup that install() hands to the
 * classroom, and the companion path runs through the HTTP route. The schedule source is called
 * again for each lookup, so a changed schedule counts from the next login on.
 */
#include "classroomroutes.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include "classroomservice.h"
#include "coursewareroutes.h"
#include "localservice.h"
#include "studentroutes.h"

namespace lutest {

QByteArray ClassroomRoutes::sampleCompanion(const QString& baseUrl, int lessonId)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<companion>\n";
    xml += "  <h5CoursewareUrl>" + CoursewareRoutes::coursewareUrl(baseUrl, lessonId).toUtf8() + "</h5CoursewareUrl>\n";
    xml += "  <h5CoursewareNextPageUrl></h5CoursewareNextPageUrl>\n  <pptCoursewareUrl></pptCoursewareUrl>\n"
           "  <teachingPlanUrl></teachingPlanUrl>\n  <pageProgressBarInfos>\n";
    // Three pages, each with a progress point every half minute.
    for (int page = 1; page <= 3; ++page) {
        xml += "    <pageProgressBarInfo index=\"" + QByteArray::number(page) + "\">";
        // The seconds run 30, 60, 90 and start again on each page.
        for (int step = 1; step <= 3; ++step)
            xml += "<step><color>#20c8f2</color><second>" + QByteArray::number(step * 30) + "</second></step>";
        xml += "</pageProgressBarInfo>\n";
    }
    xml += "  </pageProgressBarInfos>\n</companion>\n";
    return xml;
}

bool ClassroomRoutes::lessonStart(const QJsonArray& schedule, int lessonId, qint64* startSecs)
{
    for (const QJsonValue& value : schedule) {
        const QJsonObject lesson = value.toObject();
        if (lesson.value(QStringLiteral("id")).toInt() != lessonId)
            continue;
        // The text is read as local time of the machine running the tests. The first entry with
        // the id decides: if its date or time does not parse, the lesson counts as not found.
        const QDateTime start = QDateTime::fromString(lesson.value(QStringLiteral("classDate")).toString()
                + QLatin1Char(' ') + lesson.value(QStringLiteral("startTime")).toString(),
            QStringLiteral("yyyy-MM-dd HH:mm"));
        if (!start.isValid())
            return false;
        // A caller that only asks whether the lesson exists may pass null.
        if (startSecs)
            *startSecs = start.toSecsSinceEpoch();
        return true;
    }
    return false;
}

void ClassroomRoutes::install(LocalService& http, ClassroomService& classroom, const ScheduleSource& schedule)
{
    // The route holds http by reference and asks for its base address on each request.
    http.addRoute(QStringLiteral("GET"), QStringLiteral("/classroom/companion/[0-9]+\\.xml"),
        [&http](const RecordedRequest& request) {
            // For /classroom/companion/42.xml the last section is 42.xml, and the part before the
            // dot gives lesson 42.
            const QString name = request.path.section(QLatin1Char('/'), -1);
            Reply reply;
            reply.rawBody = sampleCompanion(http.baseUrl(), name.section(QLatin1Char('.'), 0, 0).toInt());
            reply.contentType = "application/xml;charset=UTF-8";
            return reply;
        });
    classroom.setCompanionBaseUrl(http.baseUrl());
    // The lookup outlives this call, so it keeps its own copy of the source.
    const ScheduleSource source = schedule ? schedule : ScheduleSource(&StudentRoutes::sampleSchedule);
    classroom.setLessonLookup(
        [source](int lessonId, qint64* startSecs) { return lessonStart(source(), lessonId, startSecs); });
}

} // namespace lutest
