#pragma once

// Start-up and shut-down hooks of the long-lived services. Kept on the stack of
// LuApplication::run, so the shut-down hook runs on every way out once the start-up hook ran.
class LuApplicationScope {
public:
    LuApplicationScope();
    ~LuApplicationScope();

    LuApplicationScope(const LuApplicationScope&) = delete;
    LuApplicationScope& operator=(const LuApplicationScope&) = delete;
};
