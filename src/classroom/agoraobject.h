#pragma once

#include <QString>

class LuRtcEngine;

// The one process-wide wrapper of the real-time engine. The engine and the wrapper are created on
// first use and live until the process ends. GUI thread only.
class AgoraObject {
public:
    // The App ID of the configured server mode: mode 1 (release) the release ID, every other mode
    // the test ID. Writes only the mode's label to the debug output, never the ID.
    static QString SelectAppId();
    // Creates the wrapper and the engine when missing. With an App ID (a non-null text) initialises
    // the engine with it and answers null when the engine refuses; the wrapper and the engine stay.
    // With a null text the engine is neither initialised nor re-initialised and the wrapper returned.
    static AgoraObject* Instance(const QString& appId = QString());

    // Creates the engine when missing; null only when the engine cannot be created.
    LuRtcEngine* GetRtcEngine();
    // A null path does nothing and answers true; otherwise sets the engine's log file (backslashes
    // turned into slashes) and answers whether the engine accepted it.
    bool SetLogFile(const QString& path);

private:
    AgoraObject() = default;

    QString channelName;
    bool videoEnabled = false;
};
