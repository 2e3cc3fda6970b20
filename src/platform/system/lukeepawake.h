#pragma once

#include <QFlags>

// Keeps the display and the system from sleeping. On this platform there is no power manager to
// ask, so a request is only recorded (state readable by tests) and written to the system-call log.
class LuKeepAwake {
public:
    enum Requirement {
        NoRequirement = 0x0,
        Continuous = 0x1, // the state holds until it is changed, not only for the current moment
        SystemRequired = 0x2,
        DisplayRequired = 0x4,
    };
    Q_DECLARE_FLAGS(Requirements, Requirement)

    // Replaces the current state with the given requirements.
    static void request(Requirements requirements);
    static Requirements state();
    static int requestCount();
    // Forgets every request; for tests.
    static void reset();
};

Q_DECLARE_OPERATORS_FOR_FLAGS(LuKeepAwake::Requirements)
