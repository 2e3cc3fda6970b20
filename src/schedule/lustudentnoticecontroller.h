#pragma once

#include <QObject>
#include <QString>

#include "core/lusingleton.h"

// Loads what the notice area shows: the course list, then the lessons of its first course, both
// kept in the data store, under one wait overlay. Each load ends with exactly one
// sigGetCoursePartDetailListFinished. Keeps no state. GUI thread only.
class LuStudentNoticeController : public QObject, public LuSingleton<LuStudentNoticeController> {
    Q_OBJECT

public:
    void reload();

signals:
    void sigGetCoursePartDetailListFinished(bool ok, int code, const QString& message);

public slots:
    void getCourseListFinishedSlot(bool ok, int code, const QString& message);
    void onCoursePartDetailListReply(bool ok, int code, const QString& message);

private:
    friend class LuSingleton<LuStudentNoticeController>;

    LuStudentNoticeController() = default;
    ~LuStudentNoticeController() override = default;
};
