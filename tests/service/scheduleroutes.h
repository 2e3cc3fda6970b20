#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QString>

#include <memory>

namespace lutest {

class LocalService;

// The demo schedule of the local service, placed relative to the service's own clock: a lesson
// starting in a few minutes, one under way, one tomorrow, one the day after and one later, each
// with a preview video under /media/ (made by scripts/make-media.sh); a course of ten lessons of
// which the last four are locked. Lessons become paid when their preview or their class starts.
// Installed after StudentRoutes, whose schedule and course routes it replaces.
class ScheduleRoutes {
public:
    static constexpr int s_soonLessonId = 4001;
    static constexpr int s_runningLessonId = 4002;
    static constexpr int s_tomorrowLessonId = 4003;
    static constexpr int s_dayAfterLessonId = 4004;
    static constexpr int s_laterLessonId = 4005;
    static constexpr int s_courseId = 21;
    static constexpr int s_courseLessons = 10;
    static constexpr int s_unlockedLessons = 6;
    // Minutes from the request to the start of the first lesson.
    static constexpr int s_soonMinutes = 5;

    // Serves mediaDir under /media/ (with HEAD and byte ranges) when it exists; call before start().
    ScheduleRoutes(LocalService& service, const QString& mediaDir);

    // The schedule as the service answers it at that moment.
    QJsonArray schedule(const QDateTime& now) const;
    static QJsonArray courseLessonList();
    // The folder of the build's sample media.
    static QString defaultMediaDir();

private:
    struct State;
    static QJsonArray scheduleOf(State& state, const QDateTime& now);

    std::shared_ptr<State> m_state;
};

} // namespace lutest
