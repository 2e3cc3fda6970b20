#pragma once

#include <QList>
#include <QString>

// One course of the lesson-notice area's course list.
struct LuCourseInfo {
    int id = -1;
    QString cnName;
    QString enName;
    int level = 0;
    QString coverHPhoto;
};

// One lesson (course part) of a course in the lesson-notice area.
struct LuCoursePartDetailInfo {
    int id = -1;
    int courseId = -1;
    QString cnName;
    QString enName;
    QString description;
    // True when the lesson is unlocked for the student.
    bool isUse = false;
    QString prepareUrl;
    QString companionUrl;
    QString coverHPhoto;
    QString courseCategory;
};

using LuCourseInfoList = QList<LuCourseInfo>;
using LuCoursePartDetailInfoList = QList<LuCoursePartDetailInfo>;
