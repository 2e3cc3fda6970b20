/*
 * Plain value records for attended classes, lesson results, homework and lesson details. The JSON
 * codec fills them, and the metatype declarations let them travel in a QVariant.
 */
#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

// One attended class of the class-record lists.
struct LuCourseRecordInfo {
    // -1 marks a record that was never decoded; a decoded list entry without this key gets 0.
    int classSchId = -1;
    QString className;
    // Decoded from a day alone, so the time is midnight; a text of another form gives an invalid
    // value.
    QDateTime classDate;
    bool isMvp = false;
    QString courseCnName;
    QString courseEnName;
    QString classTime;
    QString tchEnName;
    QString tchCnName;
    QString courseDetailCnName;
    QString courseDetailEnName;
    int totalAwardCnt = 0;
    QString courseDetailCoverHPhoto;
    QString courseDetailGroupPcPhoto;
};

// One student's result in one lesson.
struct LuCoursePerformanceInfo {
    int id = -1;
    int stuId = -1;
    bool isMvp = false;
    QString stuCnName;
    QString stuEnName;
    int lessonAwardCnt = 0;
    int prepareAwardCnt = 0;
    int workAwardCnt = 0;
    // Taken from the reply as it is, not summed from the three counts above.
    int totalAwardCnt = 0;
    QString stuPortrait;
    QString workUrl;
    int workStatus = 0;
    // Not part of the reply: marks the signed-in student's own entry.
    bool isCurrentStudent = false;
};

// The student's homework of one lesson.
struct LuCourseHomeworkInfo {
    int id = -1;
    double score = 0.0;
    int status = 0;
    QString url;
    QString courseDetailCnName;
    QString courseDetailEnName;
    QString courseDetailWorkUrl;
    QString courseDetailCoverHPhoto;
    QString courseDetailGroupMpPhoto;
    QString courseDetailGroupPcPhoto;
};

// The detail of one scheduled lesson.
struct LuCourseDetailInfo {
    int id = -1;
    // Carries a time of day, unlike classDate of LuCourseRecordInfo.
    QDateTime classDate;
    int status = 0;
    bool isUse = false;
    QString courseCnName;
    QString courseEnName;
    QString courseDescription;
    QString courseCoverHPhoto;
    QString courseDetailCnName;
    QString courseDetailEnName;
    QString courseDetailDescription;
    QString courseDetailCoverHPhoto;
    QString courseDetailCompanionUrl;
    QString courseDetailPrepareUrl;
    QString courseDetailWorkUrl;
    QString classTimeSpan;
};

using LuCourseRecordInfoList = QList<LuCourseRecordInfo>;
using LuCoursePerformanceInfoList = QList<LuCoursePerformanceInfo>;

// The macro needs complete types and global scope, so these lines stay below the structs.
Q_DECLARE_METATYPE(LuCourseRecordInfo)
Q_DECLARE_METATYPE(LuCoursePerformanceInfo)
Q_DECLARE_METATYPE(LuCourseHomeworkInfo)
Q_DECLARE_METATYPE(LuCourseDetailInfo)
