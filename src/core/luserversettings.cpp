#include "core/luserversettings.h"

#include <QHostAddress>
#include <QSettings>
#include <QUrl>

namespace {
const char* const kServerFile = "LuServer.ini";

// Built-in endpoints: the local stand-in of the teaching service. A deployment supplies its own
// endpoints in LuServer.ini.
const char* const kDefaultApi = "http://127.0.0.1:18080";
const char* const kDefaultWebSocket = "ws://127.0.0.1:18081/ws";
const char* const kDefaultPurchase = "http://127.0.0.1:18080";
const char* const kDefaultSchedule = "http://127.0.0.1:18080";

QVariant readValue(const QString& key, const QVariant& fallback)
{
    QSettings settings(QString::fromLatin1(kServerFile), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    return settings.value(key, fallback);
}

QString groupValue(const char* key, const char* fallback)
{
    return readValue(LuServerSettings::serverGroup() + QLatin1Char('/') + QLatin1String(key), QString::fromLatin1(fallback))
        .toString();
}
} // namespace

int LuServerSettings::serverModel()
{
    return readValue(QStringLiteral("App/ServerModel"), 1).toInt();
}

void LuServerSettings::setServerModel(int model)
{
    QSettings settings(QString::fromLatin1(kServerFile), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.setValue(QStringLiteral("App/ServerModel"), model);
}

QString LuServerSettings::serverGroup()
{
    static const QStringList groups { QStringLiteral("TestServerInfo"), QStringLiteral("ReleaseServerInfo"),
                                      QStringLiteral("GrapServerInfo") };
    int index = serverModel();
    if (index < 0 || index >= groups.size())
        index = 0;
    else
        index = serverModel();
    return groups.value(index, groups.first());
}

QString LuServerSettings::serverApi() { return groupValue("serverApi", kDefaultApi); }
QString LuServerSettings::serverWebSocket() { return groupValue("serverWebSocket", kDefaultWebSocket); }
QString LuServerSettings::serverPurchase() { return groupValue("serverPurchase", kDefaultPurchase); }
QString LuServerSettings::serverSchedule() { return groupValue("serverSchedule", kDefaultSchedule); }

QString LuServerSettings::signingSecret()
{
    return readValue(QStringLiteral("Secrets/signingSecret"), QStringLiteral("Lu18")).toString();
}

QString LuServerSettings::debugAccessCode()
{
    return readValue(QStringLiteral("Secrets/debugAccessCode"), QStringLiteral("100000")).toString();
}

QString LuServerSettings::rtcAppId(int index)
{
    if (index == 0)
        return readValue(QStringLiteral("Secrets/rtcAppId0"), QStringLiteral("5174657374696e672d72746300000001")).toString();
    return readValue(QStringLiteral("Secrets/rtcAppId1"), QStringLiteral("5172656c656173652d72746300000002")).toString();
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
