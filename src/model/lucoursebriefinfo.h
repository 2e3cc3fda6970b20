#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One lesson of the student's schedule.
struct LuCourseBriefInfo {
    int id = -1;
    // The day, "yyyy-MM-dd".
    QString classDate;
    QString courseDetailEnName;
    QString courseDetailCnName;
    QString courseDetailDescription;
    QString courseDetailCoverHPhoto;
    QString courseDetailPrepareUrl;
    // The start, "HH:mm".
    QString startTime;
    // Length in seconds.
    int duration = 0;
    bool isPay = false;
    int remainLessonCnt = 0;
};

using LuCourseBriefInfoList = QList<LuCourseBriefInfo>;

Q_DECLARE_METATYPE(LuCourseBriefInfo)
