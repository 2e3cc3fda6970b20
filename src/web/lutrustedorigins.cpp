/*
 * Decides from scheme, host and port whether an address may be loaded and whether it shares an
 * origin with the purchase or courseware address, both of which are looked up again at each check.
 */
#include "web/lutrustedorigins.h"

#include <QHostAddress>
#include <QUrl>

#include "core/luserversettings.h"
#include "model/lustudentdatamanager.h"

namespace {
int effectivePort(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // An omitted port counts as the scheme's default, so https without a port equals https with
    // port 443; other schemes give -1.
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // QHostAddress parses IP literals and looks up no names, so another host name gives a null
    // address and fails.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
} // namespace

bool LuTrustedOrigins::isLoadable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

bool LuTrustedOrigins::sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

bool LuTrustedOrigins::isTrusted(const QUrl& url)
{
    if (!isLoadable(url))
        return false;
    const QUrl purchase(LuServerSettings::serverPurchase());
    // An empty or unloadable setting matches nothing.
    if (purchase.isValid() && isLoadable(purchase) && sameOrigin(url, purchase))
        return true;
    const QUrl courseware(LuStudentDataManager::instance()->companionInfo().h5CoursewareUrl.trimmed());
    return courseware.isValid() && isLoadable(courseware) && sameOrigin(url, courseware);
}
