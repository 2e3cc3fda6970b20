/*
 * Applies the browser rules for embedded pages: which addresses may load, who answers a script's
 * prompt and what the logs may show. The pages sit on one profile built at first use, so cookies
 * and visited links cleared by one page are gone for the others as well. A navigation passes the
 * URL translation first and the origin check second. A prompt is checked against the trusted
 * origins and the page's current address before the delegates are asked, and URLs go through
 * maskedUrl() before they are logged.
 */
#include "web/luwebpage.h"

#include <QCoreApplication>
#include <QUrlQuery>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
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
}

// The profile is shared, so building one more page also drops the cookies and visited links of the
// pages already open.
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

// Rebuilds the query item by item, so order and repeated keys survive and each "token" item is
// masked: a=1&token=xyz&b=2 keeps a and b and loses only xyz. The whole text then passes through
// LuLogMasker, also when there was no token.
QString LuWebPage::maskedUrl(const QUrl& url)
{
    QUrl masked = url;
    QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("token"))) {
        // Fully encoded, so that an encoded "&" inside a value is not taken for a separator when
        // the query is put together again.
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
    // There is no check for duplicates: a delegate added twice is asked twice for each prompt.
    m_promptDelegates.append(delegate);
    connect(this, &QObject::destroyed, delegate, &QObject::deleteLater);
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
    // showMessage() runs its own event loop and returns only once the box is closed, so the shade
    // stays on for just that time.
    window->setShade(true);
    LuMessageBox::showMessage(text, QStringLiteral("Ok"), window);
    window->setShade(false);
}

bool LuWebPage::javaScriptPrompt(
    const QUrl& securityOrigin, const QString& message, const QString& defaultValue, QString* result)
{
    if (m_promptDelegates.isEmpty())
        return QWebEnginePage::javaScriptPrompt(securityOrigin, message, defaultValue, result);
    // Both tests are needed: a frame of a trusted origin inside a page of another origin passes
    // the first and fails the second.
    if (!LuTrustedOrigins::isTrusted(securityOrigin) || !LuTrustedOrigins::sameOrigin(securityOrigin, url())) {
        qDebug() << "javaScriptPrompt refused for" << maskedUrl(securityOrigin);
        // False counts as a cancelled prompt, so the script's prompt() returns null.
        return false;
    }
    bool answered = false;
    // A delegate may be deleted by another's action (a sign-out); the list keeps only live ones.
    const QList<QPointer<LuJSPromptDelegate>> delegates = m_promptDelegates;
    // Iterates over a copy, so a delegate added during a call does not disturb the loop. The loop
    // goes on after an answer, and the delegates share one result string, so a later one can
    // replace an earlier one's text.
    for (const QPointer<LuJSPromptDelegate>& delegate : delegates) {
        if (delegate && delegate->javaScriptPromptSlot(securityOrigin, message, defaultValue, result))
            answered = true;
    }
    return answered;
}

bool LuWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // Tested for subframes too, unlike the origin check below, which concerns the main frame only.
    if (!m_urlTranslate.translate(url.toString())) {
        qDebug() << "acceptNavigationRequest translate:" << maskedUrl(url);
        return false;
    }
    // about:blank is let through by name because LuWebEngineView::clearPage() loads it.
    if (isMainFrame && !LuTrustedOrigins::isLoadable(url) && url != QUrl(QStringLiteral("about:blank"))) {
        qDebug() << "acceptNavigationRequest refused:" << maskedUrl(url);
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}
