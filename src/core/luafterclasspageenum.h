#pragma once

#include <QMetaType>

// The pages of the after-class area.
enum LuAfterClassPageEnum : int {
    LuAfterClassHomeworkPage = 0,
    LuAfterClassRecordPage = 1, // showing it requests the class-record list
    LuAfterClassNetErrorPage = 2,
    LuAfterClassNullHintPage = 3,
};

Q_DECLARE_METATYPE(LuAfterClassPageEnum)
