#pragma once

#include <QSettings>
#include <QString>

#include "core/lupathmanager.h"
#include "core/luserversettings.h"
#include "localservice.h"
#include "model/lustudentdatamanager.h"
#include "studentroutes.h"

// What every after-class test starts from: the program talks to the local service (the test server
// group of LuServer.ini in the working folder), and the sample student is signed in.
namespace LuAfterClassFixture {

inline void useLocalService(const lutest::LocalService& service)
{
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("App/ServerModel"), 0);
    settings.sync();
    settings.setValue(LuServerSettings::serverGroup() + QStringLiteral("/serverApi"), service.baseUrl());
    settings.sync();
    LuPathManager::instance();
}

inline void signInSampleStudent(int awards)
{
    UserData user;
    user.id = lutest::StudentRoutes::s_sampleStudentId;
    user.enName = QStringLiteral("Tom");
    user.awardCnt = awards;
    user.accessToken = lutest::LocalService::sampleToken();
    LuStudentDataManager::instance()->setUserData(user);
}

} // namespace LuAfterClassFixture
