/*
 * Passes http(s) clip addresses through and turns others into an empty URL, logging the refusal
 * unless the address was empty.
 */
#include "homework/luhomeworkmedia.h"

#include "core/lulogger.h"
#include "service/luhttpclient.h"

QUrl LuHomeworkMedia::serviceClipUrl(const QString& address)
{
    const QUrl url(address);
    if (LuHttpClient::isHttpUrl(url))
        return url;
    if (!address.isEmpty())
        LuLogger::instance()->debugLog(QStringLiteral("LuHomeworkMedia 音频地址不安全,不播放"));
    return QUrl();
}
