#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace lutest {

class LocalService;

// The student endpoints of the local service with their sample data: sign-in, SMS code, user
// information and profile, the schedule with the lesson calls (paid check, preview start and end,
// class start, end and award), the course lists of the lesson notices, the class records, the
// performance of one lesson, the homework detail and upload, and the lesson detail.
//
// The sample student is LocalService::sampleStudent() (id sampleStudentId); it signs in with any
// SMS code. Its schedule holds three lessons, the first starting a few minutes after the request,
// the next ones a day apart. Failures are scripted per path with LocalService::script.
class StudentRoutes {
public:
    static constexpr int s_sampleStudentId = 1234;
    // The lessons of the schedule; only the first is paid.
    static constexpr int s_firstLessonId = 3001;
    static constexpr int s_secondLessonId = 3002;
    static constexpr int s_thirdLessonId = 3003;
    // Attended classes of the class records.
    static constexpr int s_firstRecordId = 2001;
    static constexpr int s_secondRecordId = 2002;
    // The two courses of the lesson notices.
    static constexpr int s_firstCourseId = 11;
    static constexpr int s_secondCourseId = 12;
    // Awards of a finished preview and of a handed-in homework; the homework's score.
    static constexpr int s_prepareAwardCount = 2;
    static constexpr int s_homeworkAwardCount = 3;
    static constexpr double s_homeworkScore = 4.5;
    // The work list (XML) of every sample homework, below the service's base address.
    static constexpr const char* s_workListPath = "/samples/work/worklist.xml";

    // Adds every route to the service; the routes refer to the service, which must outlive them.
    static void install(LocalService& service);

    static QJsonArray sampleSchedule();
    static QJsonArray sampleCourses();
    static QJsonArray sampleCourseParts(int courseId);
    static QJsonArray sampleClassRecords();
    // Three students of one lesson: a classmate, the sample student, another classmate.
    static QJsonArray samplePerformance(int classSchId);
    static QJsonObject sampleHomework(const QString& baseUrl, int classSchId);
    static QJsonObject sampleLessonDetail(const QString& baseUrl, int classSchId);
    static QByteArray sampleWorkList();
};

} // namespace lutest
