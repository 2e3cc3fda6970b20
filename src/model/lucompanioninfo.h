#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>

// One point of a courseware page's progress bar.
struct LuPageProgressBarInfo {
    int second = 0;
    QColor color;
};

// The companion courseware file of a lesson.
struct LuCompanionInfo {
    QString h5CoursewareUrl;
    QString h5CoursewareNextPageUrl;
    QString pptCoursewareUrl;
    QString teachingPlanUrl;
    // Courseware page index -> the progress points of that page, in file order.
    QMap<int, QList<LuPageProgressBarInfo>> pageProgressBarInfos;
};
