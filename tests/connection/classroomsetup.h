#pragma once

// What the classroom tests (and the soak) set up alike: the signed-in student with the lesson
// chosen for class, the endpoints of the local services, and the tear-down of the classroom's
// singletons.

#include <QSettings>
#include <QString>

#include "app/lumainwindow.h"
#include "live/lustudentlivecontroller.h"
#include "connection/lustudentwebsocktcontroller.h"
#include "core/lustudentsettings.h"
#include "core/threadmanager.h"
#include "model/lucoursebriefinfo.h"
#include "model/lustudentdatamanager.h"
#include "model/userdata.h"

namespace classroomtest {

// The student signed in with the token, the lesson chosen on the attend-class page.
inline void signIn(int studentId, const QString& token, int lessonId, int lessonDuration)
{
    LuStudentSettings::setUserId(studentId);
    LuStudentSettings::setAccessToken(token);
    UserData user;
    user.id = studentId;
    user.enName = QStringLiteral("Tom");
    user.accessToken = token;
    LuStudentDataManager::instance()->setUserData(user);
    LuCourseBriefInfo lesson;
    lesson.id = lessonId;
    lesson.duration = lessonDuration;
    LuStudentDataManager::instance()->setCurrentCourseBriefInfo(lesson);
}

// LuServer.ini of the working folder: the test server group with these endpoints.
inline void useServices(const QString& api, const QString& classroomSocket)
{
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.setValue(QStringLiteral("App/ServerModel"), 0);
    settings.sync();
    settings.setValue(QStringLiteral("TestServerInfo/serverApi"), api);
    settings.setValue(QStringLiteral("TestServerInfo/serverWebSocket"), classroomSocket);
}

inline void setServerValue(const QString& key, const QVariant& value)
{
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.setValue(key, value);
}

// The classroom's singletons, the main window and the worker threads, in the shut-down's order.
inline void tearDown()
{
    LuStudentLiveController::destroyInstance();
    LuStudentWebSocktController::destroyInstance();
    LuMainWindow::deleteInstance();
    ThreadManager::releaseThreads();
}

} // namespace classroomtest
