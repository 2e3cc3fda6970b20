#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

#include "classroomservice.h"
#include "coursewareroutes.h"
#include "localservice.h"
#include "rtchub.h"

class LuStudentCentralWidget;
class LuStudentLiveWidget;
class LuWebEngineView;

// A whole class in one process: the local service with the sample student, schedule and courseware,
// the classroom socket service, the channel hub, and the program's main window with its page host.
// enterClass() signs in to the classroom of the first sample lesson the way the class entry does,
// so that the socket's login answer and companion document lead into the live room.
class ClassFixture {
public:
    static constexpr int studentId = 1234;
    static constexpr int lessonId = 3001;
    static constexpr int teacherId = 9001;
    // The classmates of the classroom's login answer: Lily online, Max offline.
    static constexpr int lilyId = 1301;
    static constexpr int maxId = 1302;

    ClassFixture();
    ~ClassFixture();

    bool start();
    // Signs in to the classroom and waits until the student is in the live room with the courseware
    // page's web channel ready.
    bool enterClass();
    void quitClass();

    lutest::LocalService& http() { return m_http; }
    lutest::ClassroomService& classroom() { return m_classroom; }
    lutest::RtcHub& hub() { return m_hub; }
    lutest::CoursewareRoutes& courseware() { return *m_courseware; }
    LuStudentCentralWidget* central() const { return m_central; }
    LuStudentLiveWidget* liveWidget() const;
    LuWebEngineView* view() const;
    QString channelName() const;

    // The page's reports of a kind, once there are at least count of them (or the time is up).
    QStringList waitForReports(const QString& kind, int count = 1, int timeoutMs = 15000);
    // Queues a command for the page: {"bridge": message} and the like (CoursewareRoutes).
    void command(const QJsonObject& command);
    // A message of the page on its bridge.
    void post(const QJsonObject& message);
    QVariant evaluate(const QString& script, int timeoutMs = 10000);
    // The classroom frames the client sent with a msgTag since the last clear.
    QList<QJsonObject> sentFrames(int msgTag) const;

private:
    lutest::LocalService m_http;
    lutest::ClassroomService m_classroom;
    lutest::RtcHub m_hub;
    std::unique_ptr<lutest::CoursewareRoutes> m_courseware;
    LuStudentCentralWidget* m_central = nullptr;
};
