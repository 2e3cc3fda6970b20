#pragma once

#include <QString>

// Static accessors of "LuServer.ini" in the working directory: the server mode and the endpoints
// of the mode's group. The file is read again whenever it has changed, so an edit takes effect at
// the next read; a working directory changed meanwhile gives its own file.
class LuServerSettings {
public:
    static int serverModel();
    static void setServerModel(int model);
    static QString serverGroup();
    static QString serverApi();
    static QString serverWebSocket();
    static QString serverPurchase();
    static QString serverSchedule();
    // The channel hub of the real-time engine (a WebSocket address).
    static QString serverRtc();

    // Built-in values that a deployment may override in the [Secrets] group of LuServer.ini.
    static QString signingSecret();
    static QString debugAccessCode();
    static QString rtcAppId(int index);
    // The speech-evaluation kit's application key (16 decimal digits), secret key (32 lower-case
    // hexadecimal digits) and evaluation endpoint (ws:// on port 8080).
    static QString speechAppKey();
    static QString speechSecretKey();
    static QString speechServer();

    // Timings of the classroom connection, [Classroom] of LuServer.ini: the wait before signing in
    // to the classroom again after a reconnect decision (default 2000 ms), and the longest wait for
    // the classroom login answer and for the lesson's companion document (default 30000 ms).
    static int classroomReconnectDelayMs();
    static int classroomWaitTimeoutMs();
    // The longest wait for the answer of a service request and for a homework's work list
    // (default 30000 ms); a call still unanswered then fails like a lost connection. Uploads and
    // downloads are bounded by a stall instead: nothing moved for this long.
    static int requestTimeoutMs();

    // True when the URL may carry secrets: https/wss anywhere, http/ws only to a loopback host.
    static bool isSecureEndpoint(const QString& url);
};
