/*
 * Hosts a single LuWebPage and lays a page-counter label over its bottom edge. Script calls and
 * prompt delegates are passed on to the page, while loading state, cookies and caches are cleared
 * through the page's profile. The wish to show the counter is kept apart from the label's real
 * visibility: hiding the view hides the label, and showing the view brings it back from the stored
 * wish. Moves and resizes of the view, and moves of the main window, lay the label out again.
 */
#include "web/luwebengineview.h"

#include <QAction>
#include <QPointer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QtDebug>

#include "app/lumainwindow.h"
#include "web/lupageinfolabel.h"
#include "web/luwebpage.h"

LuWebEngineView::LuWebEngineView(QWidget* parent)
    : QWebEngineView(parent)
{
    setObjectName(QStringLiteral("LuWebEngineView"));
    setStyleSheet(QStringLiteral("QWebEngineView{background:white;}"));
    settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    setContextMenuPolicy(Qt::NoContextMenu);

    m_page = new LuWebPage(this);
    setPage(m_page);
    m_page->action(QWebEnginePage::Back)->setEnabled(false);

    m_pageInfoLabel = new LuPageInfoLabel(this);
    m_pageInfoLabel->setObjectName(QStringLiteral("LuPageInfoLabel"));
    // None of these flags makes the label a window of its own, so it stays a child and its
    // geometry counts from the view's top left corner.
    m_pageInfoLabel->setWindowFlags(Qt::WindowTransparentForInput | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_pageInfoLabel->setAttribute(Qt::WA_TranslucentBackground);
    m_pageInfoLabel->setAlignment(Qt::AlignCenter);
    m_pageInfoLabel->setFocusPolicy(Qt::NoFocus);
    m_pageInfoLabel->setStyleSheet(
        QStringLiteral("QLabel{background:rgba(51,51,51,0.2);color:rgb(254,254,254);font-size:24px;}"));
    m_pageInfoLabel->hide();

    connect(LuMainWindow::instance(), &LuMainWindow::moved, this, &LuWebEngineView::updatePageInfoLabelGeometry);
}

void LuWebEngineView::clearPage()
{
    stop();
    setUrl(QUrl(QStringLiteral("about:blank")));
    QWebEngineProfile* profile = page()->profile();
    profile->clearHttpCache();
    profile->clearAllVisitedLinks();
    profile->cookieStore()->deleteAllCookies();
    profile->cookieStore()->deleteSessionCookies();
}

void LuWebEngineView::addPromptDelegate(LuJSPromptDelegate* delegate)
{
    m_page->addPromptDelegate(delegate);
}

void LuWebEngineView::runJavaScript(const QString& script)
{
    m_page->runJavaScript(script, [](const QVariant& result) { qDebug() << result; });
}

void LuWebEngineView::runJavaScriptWithCallback(
    const QString& script, const std::function<void(const QVariant&)>& callback)
{
    QPointer<LuWebEngineView> guard(this);
    // The result arrives later from the event loop, so the lambda holds a guarded pointer instead
    // of this. An empty callback is skipped too, since calling an empty std::function throws.
    m_page->runJavaScript(script, [guard, callback](const QVariant& result) {
        if (guard && callback)
            callback(result);
    });
}

void LuWebEngineView::setPageInfo(int current, int total, bool visible)
{
    // Kept because hideEvent() hides the label whatever was asked here; showEvent() reads it
    // again.
    m_pageInfoVisible = visible;
    m_pageInfoLabel->setVisible(visible);
    m_pageInfoLabel->setText(QStringLiteral("%1/%2").arg(current).arg(total));
    m_pageInfoLabel->raise();
}

void LuWebEngineView::updatePageInfoLabelGeometry()
{
    // A view of 800 x 600 gets the strip (0, 570, 800, 30); the 30 pixels are not scaled.
    m_pageInfoLabel->setGeometry(0, height() - 30, width(), 30);
}

QWebEngineView* LuWebEngineView::createWindow(QWebEnginePage::WebWindowType type)
{
    Q_UNUSED(type)
    return this;
}

void LuWebEngineView::moveEvent(QMoveEvent* event)
{
    QWebEngineView::moveEvent(event);
    updatePageInfoLabelGeometry();
}

void LuWebEngineView::resizeEvent(QResizeEvent* event)
{
    QWebEngineView::resizeEvent(event);
    updatePageInfoLabelGeometry();
}

void LuWebEngineView::showEvent(QShowEvent* event)
{
    QWebEngineView::showEvent(event);
    m_pageInfoLabel->setVisible(m_pageInfoVisible);
}

void LuWebEngineView::hideEvent(QHideEvent* event)
{
    QWebEngineView::hideEvent(event);
    m_pageInfoLabel->hide();
}
