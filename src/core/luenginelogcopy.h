#pragma once

#include <QString>

// Copies of the real-time engine's log "AgoraSDK.log" of the log folder, made for upload. Several
// uploads may run at once (class entry, classroom login, class exit), so each gets a copy of its
// own, created exclusively under a unique name in the private temporary folder; its owner removes
// it once the upload has answered.
class LuEngineLogCopy {
public:
    // The new copy's path; "" when the engine has written no log yet or the copy failed.
    static QString make();
};
