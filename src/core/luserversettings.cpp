/*
 * Answers the server mode, endpoints, keys and timings from one ini file, each with a built-in
 * fallback. Reads go through a shared cache. An endpoint read first turns the mode into a group
 * name, then looks up its key in that group, so a mode change redirects the next endpoint read.
 * The other settings have fixed keys that no mode affects. Only the mode is written here, and that
 * write drops the cached content.
 */
#include "core/luserversettings.h"

#include <QHostAddress>
#include <QSettings>
#include <QUrl>

#include "core/luinicache.h"

namespace {
const char* const s_serverFile = "LuServer.ini";

// Built-in endpoints: the local stand-in of the teaching service. A deployment supplies its own
// endpoints in LuServer.ini.
const char* const s_defaultApi = "http://127.0.0.1:18080";
const char* const s_defaultWebSocket = "ws://127.0.0.1:18081/ws";
const char* const s_defaultPurchase = "http://127.0.0.1:18080";
const char* const s_defaultSchedule = "http://127.0.0.1:18080";
const char* const s_defaultRtc = "ws://127.0.0.1:18082/rtc";

// Every request reads the endpoints: the file is read once and again when it changes.
LuIniCache& serverFile()
{
    static LuIniCache s_cache(QString::fromLatin1(s_serverFile));
    return s_cache;
}

QVariant readValue(const QString& key, const QVariant& fallback)
{
    return serverFile().value(key, fallback);
}

// The group is worked out on each call: in mode 1, "serverApi" is read as
// "ReleaseServerInfo/serverApi". The fallback is the same for every group.
QString groupValue(const char* key, const char* fallback)
{
    return readValue(
        LuServerSettings::serverGroup() + QLatin1Char('/') + QLatin1String(key), QString::fromLatin1(fallback))
        .toString();
}
} // namespace

// A missing entry gives 1, but text that is not a number converts to 0, which selects the first
// group.
int LuServerSettings::serverModel()
{
    return readValue(QStringLiteral("App/ServerModel"), 1).toInt();
}

void LuServerSettings::setServerModel(int model)
{
    QSettings settings(QString::fromLatin1(s_serverFile), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.setValue(QStringLiteral("App/ServerModel"), model);
    // The file must be written before the cache is dropped, or a read in between could cache the
    // old mode again.
    settings.sync();
    serverFile().invalidate();
}

// The mode is an index into the list: 2 gives "GrapServerInfo", while -1 or 3 falls back to
// "TestServerInfo".
QString LuServerSettings::serverGroup()
{
    static const QStringList s_groups { QStringLiteral("TestServerInfo"), QStringLiteral("ReleaseServerInfo"),
        QStringLiteral("GrapServerInfo") };
    int index = serverModel();
    if (index < 0 || index >= s_groups.size())
        index = 0;
    else
        index = serverModel();
    return s_groups.value(index, s_groups.first());
}

QString LuServerSettings::serverApi()
{
    return groupValue("serverApi", s_defaultApi);
}
QString LuServerSettings::serverWebSocket()
{
    return groupValue("serverWebSocket", s_defaultWebSocket);
}
QString LuServerSettings::serverPurchase()
{
    return groupValue("serverPurchase", s_defaultPurchase);
}
QString LuServerSettings::serverSchedule()
{
    return groupValue("serverSchedule", s_defaultSchedule);
}

QString LuServerSettings::serverRtc()
{
    return groupValue("serverRtc", s_defaultRtc);
}

QString LuServerSettings::signingSecret()
{
    return readValue(QStringLiteral("Secrets/signingSecret"), QStringLiteral("Lu18")).toString();
}

QString LuServerSettings::debugAccessCode()
{
    return readValue(QStringLiteral("Secrets/debugAccessCode"), QStringLiteral("100000")).toString();
}

// Index 0 picks the first id; any other index, negative ones included, picks the second.
QString LuServerSettings::rtcAppId(int index)
{
    if (index == 0)
        return readValue(QStringLiteral("Secrets/rtcAppId0"), QStringLiteral("5174657374696e672d72746300000001"))
            .toString();
    return readValue(QStringLiteral("Secrets/rtcAppId1"), QStringLiteral("5172656c656173652d72746300000002"))
        .toString();
}

QString LuServerSettings::speechAppKey()
{
    return readValue(QStringLiteral("Secrets/speechAppKey"), QStringLiteral("1548729361024857")).toString();
}

QString LuServerSettings::speechSecretKey()
{
    return readValue(QStringLiteral("Secrets/speechSecretKey"), QStringLiteral("5f2277c3d0ca1801928c6551ce4d21e6"))
        .toString();
}

QString LuServerSettings::speechServer()
{
    return readValue(QStringLiteral("Secrets/speechServer"), QStringLiteral("ws://127.0.0.1:8080")).toString();
}

// Out-of-range values are clamped, not refused: -5 becomes 0 (no wait) and 90000 becomes 60000.
int LuServerSettings::classroomReconnectDelayMs()
{
    return qBound(0, readValue(QStringLiteral("Classroom/reconnectDelayMs"), 2000).toInt(), 60000);
}

// The lower bound keeps a zero or non-numeric entry from ending the wait at once: both become 100
// ms.
int LuServerSettings::classroomWaitTimeoutMs()
{
    return qBound(100, readValue(QStringLiteral("Classroom/waitTimeoutMs"), 30000).toInt(), 600000);
}

int LuServerSettings::requestTimeoutMs()
{
    return qBound(100, readValue(QStringLiteral("Classroom/requestTimeoutMs"), 30000).toInt(), 600000);
}

bool LuServerSettings::isSecureEndpoint(const QString& url)
{
    const QUrl parsed(url);
    if (!parsed.isValid())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        return true;
    if (scheme != QLatin1String("http") && scheme != QLatin1String("ws"))
        return false;
    const QString host = parsed.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
