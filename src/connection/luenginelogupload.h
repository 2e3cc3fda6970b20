#pragma once

#include <functional>

#include <QString>

class QObject;
class QThread;

// Uploads the real-time engine's log ("AgoraSDK.log" of the log folder). Every upload sends a copy
// of its own, made under a unique name in the private temporary folder, so that uploads that
// overlap never share, replace or delete each other's file; the copy is removed once the upload has
// answered, whatever the answer.
class LuEngineLogUpload {
public:
    using Finished = std::function<void(const QString& logUrl)>;

    LuEngineLogUpload() = delete;

    // Starts the upload on `thread` (started when needed), or on the calling thread when null.
    // `finished` runs once on the context's thread with the first address the service returned, or
    // an empty text when there is none (no log, a failed copy or a failed upload); it does not run
    // when the context is gone by then.
    static void start(QThread* thread, QObject* context, const Finished& finished);

    // The private copies of the engine's log that exist now (for tests).
    static QStringList copies();
};
