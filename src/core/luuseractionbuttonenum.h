#pragma once

#include <QMetaType>

// The four areas of the student frame. The value is also the position of the area's button in the
// navigation bar, so callers may pass any int cast to this type; values without a button do nothing.
enum LuUserActionButtonEnum : int {
    LuUserActionAttendClass = 0,
    LuUserActionAfterClass = 1,
    LuUserActionNoticeClass = 2,
    LuUserActionMine = 3,
};

Q_DECLARE_METATYPE(LuUserActionButtonEnum)
