#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include "model/userdata.h"

// The classroom login data of the classroom login answer and the room updates.
struct LuWebSocketLoginData {
    QString channelName;
    QString companionUrl;
    // The server's clock in seconds since 1970-01-01 UTC (sent as UTC+8 wall-clock text).
    qint64 currentTime = 0;
    // The lesson's start in seconds since 1970-01-01 UTC.
    qint64 startTime = 0;
    int pageIndex = 1;
    int pageStep = 0;
    int roomId = -1;
    int realRoomId = -1;
    int stageIndex = 0;
    int heartbeatInterval = 30;
    int leaseExpirationDuration = 30;
    UserData teacher;
    QList<UserData> students;
};

// One award broadcast of the classroom.
struct LuWebSocketAwardData {
    int userId = 0;
    int awardCount = 0;
    int count = 0;
};

// A courseware position.
struct LuCourseCurrentPageInfo {
    int pageIndex = 1;
    int pageTotal = 1;
    int pageStep = 0;
    int pageStepTotal = 0;
};

Q_DECLARE_METATYPE(LuWebSocketLoginData)
Q_DECLARE_METATYPE(LuWebSocketAwardData)
Q_DECLARE_METATYPE(LuCourseCurrentPageInfo)
