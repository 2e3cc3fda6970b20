#pragma once

#include <QList>
#include <QPointer>
#include <QWebEnginePage>

#include "web/luurltranslate.h"

class LuJSPromptDelegate;

// The page of every embedded H5 page. All pages share one off-the-record browser profile (cache in
// memory only, no stored cookies, the program's user agent), so that nothing of a page reaches the
// disk. The page refuses the in-house schemes and every page that is neither https nor http on
// loopback, keeps new windows in the same page, shows alerts as the client's message box and hands
// prompts to its prompt delegates.
class LuWebPage : public QWebEnginePage {
    Q_OBJECT

public:
    explicit LuWebPage(QObject* parent = nullptr);

    // Appends the delegate; the page deletes it when the page is destroyed. Null is ignored.
    void addPromptDelegate(LuJSPromptDelegate* delegate);
    // The user agent of every page: the engine's default, " VorUdovaz/" and the program version.
    static QString userAgent();
    // The profile of every page; made on first use, after the application object.
    static QWebEngineProfile* sharedProfile();
    // The URL with the value of a "token" query (and every other secret) masked, for the logs.
    static QString maskedUrl(const QUrl& url);

signals:
    void signalJavaScriptPrompt(
        const QUrl& origin, const QString& message, const QString& defaultValue, QString* result);

public slots:
    void onUrlChanged(const QUrl& url);

protected:
    bool event(QEvent* event) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& text) override;
    // Every delegate is asked in turn; true when one answered. Only a prompt of the main frame of one
    // of the service's origins reaches the delegates; any other gets false and no dialog.
    bool javaScriptPrompt(
        const QUrl& securityOrigin, const QString& message, const QString& defaultValue, QString* result) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    QList<QPointer<LuJSPromptDelegate>> m_promptDelegates;
    LuUrlTranslate m_urlTranslate;
};
