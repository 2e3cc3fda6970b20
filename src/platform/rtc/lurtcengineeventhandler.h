#pragma once

// Receiver of the engine's callbacks. The engine calls it on its own threads; the default
// implementations ignore every callback.
class LuRtcEngineEventHandler {
public:
    virtual ~LuRtcEngineEventHandler() = default;
};
