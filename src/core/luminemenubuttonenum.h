#pragma once

#include <QMetaType>

// The pages of the account ("mine") area.
enum LuMineMenuButtonEnum : int {
    LuMineMenuPage = 0,
    LuMineRewardOverviewPage = 1, // no page of its own
    LuMinePersonalInfoPage = 2,
    LuMineClassRecordPage = 3,
    LuMineClassDetailPage = 4,
    LuMineLessonHoursPage = 5,
    LuMineDeviceTestPage = 6,
    LuMineAboutPage = 7,
    LuMineUserAgreementPage = 8,
    LuMineNetErrorPage = 9,
    LuMineNullHintPage = 10,
};

Q_DECLARE_METATYPE(LuMineMenuButtonEnum)
