#pragma once

#include <QString>

// Static accessors of "LuServer.ini" in the working directory: the server mode and the endpoints
// of the mode's group. Read afresh on every call, so an edit takes effect at the next read.
class LuServerSettings
{
public:
    static int serverModel();
    static void setServerModel(int model);
    static QString serverGroup();
    static QString serverApi();
    static QString serverWebSocket();
    static QString serverPurchase();
    static QString serverSchedule();

    // Built-in values that a deployment may override in the [Secrets] group of LuServer.ini.
    static QString signingSecret();
    static QString debugAccessCode();
    static QString rtcAppId(int index);

    // True when the URL may carry secrets: https/wss anywhere, http/ws only to a loopback host.
    static bool isSecureEndpoint(const QString& url);
};
