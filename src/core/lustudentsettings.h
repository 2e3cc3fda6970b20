#pragma once

#include <QString>

// Static accessors of the per-user settings file "LuStudent.ini" (mode 0600, in a folder of mode
// 0700). Nothing is cached: each call opens the file, reads or writes one key and closes it. The
// access token, the saved password and the telephone number are stored sealed; callers only ever see
// the clear text, and a value that cannot be opened reads as empty. The setters of the signed-in
// student's values answer false when the value did not reach the file (a full or read-only disk, no
// sealing key to be had); a sealed value is then not written at all.
class LuStudentSettings {
public:
    static int userId();
    static bool setUserId(int id);
    static QString accessToken();
    static bool setAccessToken(const QString& token);
    static QString userName();
    static bool setUserName(const QString& name);
    static QString userPassword();
    static bool setUserPassword(const QString& password);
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
