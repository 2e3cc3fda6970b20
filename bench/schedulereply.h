#pragma once

#include <QByteArray>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// A schedule reply of the service with that many lessons, for the benchmarks that decode it. Header
// only, as every benchmark is a program of its own.
inline QByteArray scheduleReply(int lessons)
{
    const QDate firstDay = QDate::currentDate().addDays(1);
    QJsonArray data;
    for (int i = 0; i < lessons; ++i) {
        QJsonObject lesson;
        lesson.insert(QStringLiteral("id"), 10000 + i);
        // One lesson a day from tomorrow on: lessons already over would leave the schedule at once.
        lesson.insert(QStringLiteral("classDate"), firstDay.addDays(i).toString(QStringLiteral("yyyy-MM-dd")));
        lesson.insert(QStringLiteral("courseDetailEnName"), QStringLiteral("Unit %1: Colours and shapes").arg(i));
        lesson.insert(QStringLiteral("courseDetailCnName"), QStringLiteral("第%1课 颜色和形状").arg(i));
        lesson.insert(QStringLiteral("courseDetailDescription"),
            QStringLiteral("Children name the colours and shapes around them and answer in full sentences."));
        lesson.insert(
            QStringLiteral("courseDetailCoverHPhoto"), QStringLiteral("https://cdn.example.com/cover/%1.png").arg(i));
        lesson.insert(
            QStringLiteral("courseDetailPrepareUrl"), QStringLiteral("https://cdn.example.com/prepare/%1.mp4").arg(i));
        lesson.insert(QStringLiteral("startTime"), QStringLiteral("18:30"));
        lesson.insert(QStringLiteral("duration"), 1500);
        lesson.insert(QStringLiteral("isPay"), i % 3 != 0);
        lesson.insert(QStringLiteral("remainLessonCnt"), 500 - i);
        data.append(lesson);
    }
    QJsonObject envelope;
    envelope.insert(QStringLiteral("success"), true);
    envelope.insert(QStringLiteral("errorCode"), 0);
    envelope.insert(QStringLiteral("errorMessage"), QString());
    envelope.insert(QStringLiteral("total"), lessons);
    envelope.insert(QStringLiteral("data"), data);
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}
