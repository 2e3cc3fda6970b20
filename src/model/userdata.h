#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

// The personal part of a user record; also the profile being edited before its upload.
struct LuPersonalInfo {
    int sex = 0;
    QString portrait;
    QString cnName;
    QString enName;
    QDateTime birDate;
};

// The user record of the sign-in, user-information and token-refresh replies, and of the people in
// the classroom login data. The personal fields come first so that a LuPersonalInfo can be assigned
// over them in one step, leaving the rest of the record as it was.
struct UserData : public LuPersonalInfo {
    UserData() = default;
    UserData& operator=(const LuPersonalInfo& info)
    {
        LuPersonalInfo::operator=(info);
        return *this;
    }

    int id = -1;
    bool isUse = false;
    QString phone;
    int age = 0;
    QString creator;
    QString updater;
    QDateTime createTime;
    QDateTime updateTime;
    QDateTime lastLoginTime;
    int traceId = -1;
    int channelld = -1;
    int status = 1;
    int totalLessonCnt = 0;
    int hasLessonCnt = -1;
    int refundLessonCnt = -1;
    int mvpCnt = 0;
    int awardCnt = 0;
    QString deviceRemark;
    bool isPt = false;
    int level = 0;
    int ptSmsCnt = 0;
    int SmsReceipt = 0;
    int vip = 0;
    QString accessToken;
    bool online = false;
    int awardCount = 0;
};

// The sign-in form.
struct LuLoginInfo {
    QString phone;
    QString smsCode;
};

// A request for an SMS code.
struct LuVerifyCodeInfo {
    QString phone;
    int type = 1;
};

Q_DECLARE_METATYPE(UserData)
