#pragma once

#include <QString>

// Static accessors of the per-user settings file "LuStudent.ini". Nothing is cached: each call
// opens the file, reads or writes one key and closes it. The access token and the saved password
// are stored sealed; callers only ever see the clear text, and a value that cannot be opened reads
// as empty.
class LuStudentSettings {
public:
    static int userId();
    static void setUserId(int id);
    static QString accessToken();
    static void setAccessToken(const QString& token);
    static QString userName();
    static void setUserName(const QString& name);
    static QString userPassword();
    static void setUserPassword(const QString& password);
    static QString loginTime();
    static void setLoginTime(const QString& time);
    static int closeAppStatus();
    static void setCloseAppStatus(int status);
    static bool guideFlag();
    static void setGuideFlag(bool flag);
    static bool checkEquipmentFlag();
    static void setCheckEquipmentFlag(bool flag);
    static bool deviceTestSuccess();
    static void setDeviceTestSuccess(bool success);
    static QString cameraName();
    static void setCameraName(const QString& name);
    static QString microphoneName();
    static void setMicrophoneName(const QString& name);
    static QString speakerName();
    static void setSpeakerName(const QString& name);
    static QString networkName();
    static void setNetworkName(const QString& name);
    static bool testMode();
    static void setTestMode(bool on);
};
