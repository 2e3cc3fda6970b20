/*
 * Remembers the last requirements and counts the requests, in two separate atomics that can be
 * used from several threads but are not updated as one step.
 */
#include "platform/system/lukeepawake.h"

#include <atomic>

#include <QStringList>

#include "platform/system/lusystemcalllog.h"

namespace {
std::atomic<int> s_currentState { LuKeepAwake::NoRequirement };
std::atomic<int> s_requests { 0 };
} // namespace

void LuKeepAwake::request(Requirements requirements)
{
    // Overwrites rather than adds: asking for DisplayRequired alone drops an earlier
    // SystemRequired.
    s_currentState = static_cast<int>(requirements);
    ++s_requests;
    // Continuous with DisplayRequired is logged as "keepAwake continuous display".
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
    return Requirements(s_currentState.load());
}

int LuKeepAwake::requestCount()
{
    return s_requests;
}

void LuKeepAwake::reset()
{
    s_currentState = NoRequirement;
    s_requests = 0;
}
