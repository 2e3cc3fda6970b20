#pragma once

#include <QString>

#include <memory>

#include "classroomservice.h"
#include "localservice.h"

class LuMainWindow;
class LuStudentCentralWidget;
class LuStudentWidget;
class LuPreparePlayerWidget;
class LuStudentAttendClassWidget;
namespace lutest {
class ScheduleRoutes;
class StaticFiles;
} // namespace lutest

// The program's main window with its four pages against an in-process local service with the
// sample student, the demo schedule and the sample videos (served with byte ranges under /media/),
// the student signed in as far as the requests need (saved id and token, stored user record), and a
// classroom socket that takes the class entry's logins.
class ScheduleFixture {
public:
    ScheduleFixture();
    ~ScheduleFixture();

    // Starts the service, points LuServer.ini at it and shows the main window. False on failure.
    bool start();

    lutest::LocalService& service() { return m_service; }
    // The classroom socket that the class entry signs in to. It takes the logins and answers none,
    // so that every entry stays at the hand-over to the classroom.
    lutest::ClassroomService& classroom() { return m_classroom; }
    const lutest::LocalService& service() const { return m_service; }
    lutest::StaticFiles& files() { return *m_files; }
    QString mediaUrl(const QString& file) const;
    LuMainWindow* window() const { return m_window; }
    LuStudentCentralWidget* central() const { return m_central; }
    LuStudentWidget* frame() const;
    LuStudentAttendClassWidget* attendPage() const;
    LuPreparePlayerWidget* playerPage() const;
    int currentPage() const;

    static bool waitOverlayShown();

private:
    lutest::LocalService m_service;
    lutest::ClassroomService m_classroom;
    std::unique_ptr<lutest::StaticFiles> m_files;
    std::unique_ptr<lutest::ScheduleRoutes> m_routes;
    LuMainWindow* m_window = nullptr;
    LuStudentCentralWidget* m_central = nullptr;
};
