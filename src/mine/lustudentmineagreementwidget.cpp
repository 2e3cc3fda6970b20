/*
 * Shows a web page under a title bar, with loading kept apart from construction. The owner calls
 * loadAgreementPage when the page is to be seen and clearPage to empty it; the constructor loads
 * nothing.
 */
#include "mine/lustudentmineagreementwidget.h"

#include "web/luwebengineview.h"
#include "core/lulogger.h"
#include "core/luserversettings.h"
#include "widgets/luntitlewidget.h"

LuStudentMineAgreementWidget::LuStudentMineAgreementWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentMineAgreementWidget"));
    setBaseSize(1345, 1020);
    setStyleSheet(QStringLiteral("background:transparent;"));
    m_titleWidget = new LuNTitleWidget(this);
    m_titleWidget->setObjectName(QStringLiteral("titleBar"));
    m_titleWidget->setTitleType(0);
    m_titleWidget->setTitle(QStringLiteral("用户服务协议"), 30, QColor(32, 200, 242));
    m_webView = new LuWebEngineView(this);
    connect(m_titleWidget, &LuNTitleWidget::sigLeftButtonClick, this, &LuStudentMineAgreementWidget::sigBackClicked);
}

QUrl LuStudentMineAgreementWidget::agreementUrl()
{
    // The path brings its own leading slash, so the server setting is expected without a trailing
    // one.
    return QUrl(LuServerSettings::serverPurchase() + QStringLiteral("/pay/customerrules"), QUrl::TolerantMode);
}

void LuStudentMineAgreementWidget::loadAgreementPage()
{
    LuLogger::instance()->debugLog(QStringLiteral("开始加载用户协议界面"));
    // The address is built anew for each load and thus follows the current server setting.
    m_webView->load(agreementUrl());
}

void LuStudentMineAgreementWidget::clearPage()
{
    m_webView->clearPage();
}

void LuStudentMineAgreementWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    // At scale 1 and height 1020 the title covers 74 to 154 and the web view 175 to 976.
    const float halfHeight = float(height()) / 2;
    m_titleWidget->setGeometry(scaled(61), int(halfHeight - 436 * m_scale), scaled(943), scaled(80));
    m_webView->setGeometry(scaled(61), int(halfHeight - 335 * m_scale), scaled(943), scaled(801));
}
