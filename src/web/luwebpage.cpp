#include "web/luwebpage.h"

#include <QCoreApplication>
#include <QUrlQuery>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QtDebug>

#include "app/lumainwindow.h"
#include "web/lujspromptdelegate.h"
#include "web/lujspromptgetdatadelegate.h"
#include "web/lutrustedorigins.h"
#include "service/lulogmasker.h"
#include "widgets/lumessagebox.h"

namespace {
const char* const programVersion = "8.18.pm";

// The world of the web channel's own transport: no page script runs there.
constexpr quint32 channelWorld = QWebEngineScript::ApplicationWorld;

// In the channel's world of the main frame: relays between the real transport and the document's
// events. Only strings cross between the worlds.
const char* const channelRelayScript = R"JS((function () {
    "use strict";
    if (window.top !== window || typeof qt === "undefined" || !qt.webChannelTransport)
        return;
    var transport = qt.webChannelTransport;
    function announce() { document.dispatchEvent(new CustomEvent("lu-channel-ready")); }
    transport.onmessage = function (message) {
        var data = message.data;
        document.dispatchEvent(new CustomEvent("lu-channel-receive",
            { detail: typeof data === "string" ? data : JSON.stringify(data) }));
    };
    document.addEventListener("lu-channel-send", function (event) {
        if (typeof event.detail === "string")
            transport.send(event.detail);
    });
    document.addEventListener("lu-channel-hello", announce);
    announce();
})();)JS";

// In the page's own world of the main frame: qt.webChannelTransport as pages know it. What is sent
// before the relay has announced itself waits for it.
const char* const pageTransportScript = R"JS((function () {
    "use strict";
    if (window.top !== window)
        return;
    var relayReady = false;
    var waiting = [];
    function post(text) { document.dispatchEvent(new CustomEvent("lu-channel-send", { detail: text })); }
    var transport = {
        onmessage: null,
        send: function (data) {
            var text = typeof data === "string" ? data : JSON.stringify(data);
            if (relayReady)
                post(text);
            else
                waiting.push(text);
        }
    };
    document.addEventListener("lu-channel-receive", function (event) {
        if (typeof transport.onmessage === "function" && typeof event.detail === "string")
            transport.onmessage({ data: event.detail });
    });
    document.addEventListener("lu-channel-ready", function () {
        if (relayReady)
            return;
        relayReady = true;
        waiting.splice(0).forEach(post);
    });
    window.qt = { webChannelTransport: transport };
    document.dispatchEvent(new CustomEvent("lu-channel-hello"));
})();)JS";

QWebEngineScript mainFrameScript(const QString& name, quint32 world, const char* source)
{
    QWebEngineScript script;
    script.setName(name);
    script.setWorldId(world);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QString::fromUtf8(source));
    return script;
}
} // namespace

LuWebPage::LuWebPage(QObject* parent)
    : QWebEnginePage(sharedProfile(), parent)
{
    setBackgroundColor(Qt::white);
    connect(this, &QWebEnginePage::urlChanged, this, &LuWebPage::onUrlChanged);

    QWebEngineProfile* profile = this->profile();
    profile->clearAllVisitedLinks();
    profile->cookieStore()->deleteAllCookies();
    profile->cookieStore()->deleteSessionCookies();

    QWebEngineSettings* pageSettings = settings();
    pageSettings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    pageSettings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    pageSettings->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
    pageSettings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, true);

    addPromptDelegate(new LuJSPromptGetDataDelegate);
}

QWebEngineProfile* LuWebPage::sharedProfile()
{
    // Every page of the program may be handed the access token: the lesson-hours page carries it in
    // its address, and any page of the service may ask for it. So no page keeps anything on disk: one
    // off-the-record profile (no storage name) with a memory cache serves them all. It goes with the
    // application object, after the last page.
    static QWebEngineProfile* const s_profile = [] {
        auto* profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile->setHttpUserAgent(
            profile->httpUserAgent() + QStringLiteral(" VorUdovaz/") + QLatin1String(programVersion));
        return profile;
    }();
    return s_profile;
}

QString LuWebPage::userAgent()
{
    return sharedProfile()->httpUserAgent();
}

QString LuWebPage::maskedUrl(const QUrl& url)
{
    QUrl masked = url;
    QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("token"))) {
        const QList<QPair<QString, QString>> items = query.queryItems(QUrl::FullyEncoded);
        QUrlQuery replaced;
        for (const auto& item : items)
            replaced.addQueryItem(
                item.first, item.first == QLatin1String("token") ? LuLogMasker::s_maskedValue : item.second);
        masked.setQuery(replaced);
    }
    return LuLogMasker::mask(masked.toString());
}

void LuWebPage::addPromptDelegate(LuJSPromptDelegate* delegate)
{
    if (!delegate)
        return;
    m_promptDelegates.append(delegate);
    connect(this, &QObject::destroyed, delegate, &QObject::deleteLater);
}

void LuWebPage::setMainFrameWebChannel(QWebChannel* channel)
{
    setWebChannel(channel, channelWorld);
    QWebEngineScriptCollection& collection = scripts();
    const QString relayName = QStringLiteral("luChannelRelay");
    const QString transportName = QStringLiteral("luChannelTransport");
    for (const QString& name : { relayName, transportName }) {
        for (const QWebEngineScript& old : collection.findScripts(name))
            collection.remove(old);
    }
    if (!channel)
        return;
    collection.insert(mainFrameScript(relayName, channelWorld, channelRelayScript));
    collection.insert(mainFrameScript(transportName, QWebEngineScript::MainWorld, pageTransportScript));
}

void LuWebPage::onUrlChanged(const QUrl& url)
{
    qDebug() << "onUrlChanged" << maskedUrl(url);
}

bool LuWebPage::event(QEvent* event)
{
    return QWebEnginePage::event(event);
}

QWebEnginePage* LuWebPage::createWindow(WebWindowType type)
{
    Q_UNUSED(type)
    return this;
}

void LuWebPage::javaScriptAlert(const QUrl& securityOrigin, const QString& text)
{
    Q_UNUSED(securityOrigin)
    LuMainWindow* window = LuMainWindow::instance();
    window->setShade(true);
    LuMessageBox::showMessage(text, QStringLiteral("Ok"), window);
    window->setShade(false);
}

bool LuWebPage::javaScriptPrompt(
    const QUrl& securityOrigin, const QString& message, const QString& defaultValue, QString* result)
{
    if (m_promptDelegates.isEmpty())
        return QWebEnginePage::javaScriptPrompt(securityOrigin, message, defaultValue, result);
    if (!LuTrustedOrigins::isTrusted(securityOrigin) || !LuTrustedOrigins::sameOrigin(securityOrigin, url())) {
        qDebug() << "javaScriptPrompt refused for" << maskedUrl(securityOrigin);
        return false;
    }
    bool answered = false;
    // A delegate may be deleted by another's action (a sign-out); the list keeps only live ones.
    const QList<QPointer<LuJSPromptDelegate>> delegates = m_promptDelegates;
    for (const QPointer<LuJSPromptDelegate>& delegate : delegates) {
        if (delegate && delegate->javaScriptPromptSlot(securityOrigin, message, defaultValue, result))
            answered = true;
    }
    return answered;
}

bool LuWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (!m_urlTranslate.translate(url.toString())) {
        qDebug() << "acceptNavigationRequest translate:" << maskedUrl(url);
        return false;
    }
    if (isMainFrame && !LuTrustedOrigins::isLoadable(url) && url != QUrl(QStringLiteral("about:blank"))) {
        qDebug() << "acceptNavigationRequest refused:" << maskedUrl(url);
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}
