#pragma once

#include <QMetaType>

// The pages of the lesson-notice area.
enum LuStudentNoticeClassPageEnum : int {
    LuNoticeClassListPage = 0,
    LuNoticeClassDetailPage = 1,
    LuNoticeClassNetErrorPage = 2,
};

Q_DECLARE_METATYPE(LuStudentNoticeClassPageEnum)
