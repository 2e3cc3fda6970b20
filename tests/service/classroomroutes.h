#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>

#include <functional>

namespace lutest {

class ClassroomService;
class LocalService;

// The sample classroom of the local service: the lessons of the schedule are held, each from its
// start, and their companion documents are served over HTTP at
// ClassroomService::companionPath(<lesson>). They name the lesson's sample courseware
// (CoursewareRoutes::coursewareUrl).
class ClassroomRoutes {
public:
    // The schedule whose lessons the classroom holds, as the service answers it now.
    using ScheduleSource = std::function<QJsonArray()>;

    // Adds the companion route to the HTTP service and points the classroom at the lessons of the
    // schedule (by default StudentRoutes::sampleSchedule) and at the HTTP service's base address
    // (so call it once the HTTP service listens).
    static void install(LocalService& http, ClassroomService& classroom, const ScheduleSource& schedule = {});

    // The companion document of a lesson, naming its courseware below baseUrl.
    static QByteArray sampleCompanion(const QString& baseUrl, int lessonId);
    // The start of a lesson of the schedule; false for a lesson that is not in it.
    static bool lessonStart(const QJsonArray& schedule, int lessonId, qint64* startSecs);
};

} // namespace lutest
