/*
 * Places a web view inside the rounded panel by the panel's current scale: the base class handles
 * a resize first, then placeWebView runs.
 */
#include "live/lucoursewidget.h"

#include "web/luwebengineview.h"

LuCourseWidget::LuCourseWidget(QWidget* parent)
    : LuNRoundRectWidget(parent)
{
    setObjectName(QStringLiteral("LuCourseWidget"));
    setUseDesktopScale(false);
    setBaseSize(871, 507);
    m_webView = new LuWebEngineView(this);
}

void LuCourseWidget::recreateWebView()
{
    delete m_webView;
    m_webView = new LuWebEngineView(this);
    placeWebView();
    // A child created after its parent became visible stays hidden until it is shown.
    m_webView->show();
}

void LuCourseWidget::paintEvent(QPaintEvent* event)
{
    LuNRoundRectWidget::paintEvent(event);
}

void LuCourseWidget::resizeEvent(QResizeEvent* event)
{
    LuNRoundRectWidget::resizeEvent(event);
    placeWebView();
}

void LuCourseWidget::placeWebView()
{
    m_webView->setGeometry(scaled(18), scaled(17), scaled(835), scaled(469));
}
