#include "platform/system/lukeepawake.h"

#include <atomic>

#include <QStringList>

#include "platform/system/lusystemcalllog.h"

namespace {
std::atomic<int> currentState { LuKeepAwake::NoRequirement };
std::atomic<int> requests { 0 };
} // namespace

void LuKeepAwake::request(Requirements requirements)
{
    currentState = static_cast<int>(requirements);
    ++requests;
    QStringList names;
    if (requirements.testFlag(Continuous)) {
        names << QStringLiteral("continuous");
    }
    if (requirements.testFlag(SystemRequired)) {
        names << QStringLiteral("system");
    }
    if (requirements.testFlag(DisplayRequired)) {
        names << QStringLiteral("display");
    }
    LuSystemCallLog::record(QStringLiteral("keepAwake ") + names.join(QLatin1Char(' ')));
}

LuKeepAwake::Requirements LuKeepAwake::state()
{
    return Requirements(currentState.load());
}

int LuKeepAwake::requestCount()
{
    return requests;
}

void LuKeepAwake::reset()
{
    currentState = NoRequirement;
    requests = 0;
}
