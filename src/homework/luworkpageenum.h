#pragma once

#include <QMetaType>

// The pages of the homework work area.
enum LuWorkPageEnum : int {
    LuWorkStartPage = 0,
    LuWorkTryAgainPage = 1, // built, never selected
    LuWorkExamplePage = 2,
    LuWorkProblemPage = 3,
    LuWorkResultPage = 4,
    LuWorkEvaluatePage = 5,
};

Q_DECLARE_METATYPE(LuWorkPageEnum)
