#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>

class LuRtcEngineEventHandler;

// Local stand-in of the real-time audio and video engine, with the calls the wrapper makes. Every
// call is written to the engine's log file (the "rtc.log_file" parameter); calls made before a log
// file is set are kept and written once one is. Tests read the calls with calls() and clear them
// with clearCalls(). Calls may come from any thread.
class LuRtcEngine {
public:
    // What initialize receives: the event handler, the App ID and the context flag.
    struct Context {
        LuRtcEngineEventHandler* eventHandler = nullptr;
        QByteArray appId;
        bool flag = false;
    };

    // The engine object; created on the first call, never deleted.
    static LuRtcEngine* create();
    // The engine's version text.
    static QString version();

    // 0 when the App ID is exactly 32 hexadecimal digits; 101 (invalid App ID) otherwise.
    int initialize(const Context& context);
    bool isInitialized() const;
    // Parameters are JSON objects of one key, e.g. {"rtc.log_file":"/tmp/a.log"}. 0 when taken,
    // 2 (invalid argument) when the text is no JSON object.
    int setParameters(const QByteArray& json);
    // Turns a path into the engine's own form; here the path stays as it is. 0 on success.
    int convertPath(const QByteArray& path, QByteArray* converted) const;
    QString logFilePath() const;

    // The calls received so far, oldest first, each as "name(arguments)".
    static QStringList calls();
    static void clearCalls();

private:
    LuRtcEngine() = default;
    void record(const QString& call);

    mutable QMutex mutex;
    bool initialized = false;
    LuRtcEngineEventHandler* handler = nullptr;
    QString logFile;
    QStringList unwritten;
};
