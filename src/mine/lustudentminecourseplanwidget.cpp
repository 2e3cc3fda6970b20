/*
 * Shows the web purchase page under a title bar. Neither the constructor nor showing the widget
 * loads anything: the owner calls loadPurchasePage(), which builds the address, checks it and
 * passes it to the web view. The user id and token are read from the settings on each call, so a
 * new sign-in takes effect with the next load.
 */
#include "mine/lustudentminecourseplanwidget.h"

#include "web/lustudentwecodeerrordelegate.h"
#include "web/lutrustedorigins.h"
#include "web/luwebengineview.h"
#include "core/lulogger.h"
#include "core/luserversettings.h"
#include "core/lustudentsettings.h"
#include "widgets/luntitlewidget.h"

LuStudentMineCoursePlanWidget::LuStudentMineCoursePlanWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentMineCoursePlanWidget"));
    setBaseSize(1345, 1020);
    setStyleSheet(QStringLiteral("background:transparent;"));
    m_titleWidget = new LuNTitleWidget(this);
    m_titleWidget->setObjectName(QStringLiteral("titleBar"));
    m_titleWidget->setTitleType(0);
    m_titleWidget->setTitle(QStringLiteral("课时信息"), 30, QColor(32, 200, 242));
    m_webView = new LuWebEngineView(this);
    // Added before the first load, so prompts from the first page already reach it.
    m_webView->addPromptDelegate(new LuStudentWECodeErrorDelegate);
    connect(m_titleWidget, &LuNTitleWidget::sigLeftButtonClick, this, &LuStudentMineCoursePlanWidget::sigBackClicked);
}

// Each value is put into its own "%1" piece before the pieces are joined. A token "a&b" is encoded
// as "a%26b", and a later arg() over the joined text would take "%26" for a place marker.
QUrl LuStudentMineCoursePlanWidget::purchaseUrl()
{
    // The token may hold any character: encoded, it can neither end the query nor add members to it.
    const QString address = LuServerSettings::serverPurchase() + QStringLiteral("/pay/webpay?")
        + QStringLiteral("stuId=%1")
              .arg(QString::fromLatin1(QUrl::toPercentEncoding(QString::number(LuStudentSettings::userId()))))
        + QStringLiteral("&token=%1")
              .arg(QString::fromLatin1(QUrl::toPercentEncoding(LuStudentSettings::accessToken())));
    return QUrl(address, QUrl::TolerantMode);
}

void LuStudentMineCoursePlanWidget::loadPurchasePage()
{
    LuLogger::instance()->debugLog(QStringLiteral("开始加载h5购课界面"));
    const QUrl url = purchaseUrl();
    // The token travels only to a page that may be loaded at all (https, or http on loopback).
    if (!LuTrustedOrigins::isLoadable(url)) {
        // The log line leaves out the address, which would carry the access token into the log.
        // The view keeps what it showed before.
        LuLogger::instance()->errorLog(QStringLiteral("LuStudentMineCoursePlanWidget 购课地址不安全"));
        return;
    }
    m_webView->load(url);
}

void LuStudentMineCoursePlanWidget::clearPage()
{
    m_webView->clearPage();
}

void LuStudentMineCoursePlanWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    // At height 1020 and scale 1 the view runs from y 175 to 976.
    const float halfHeight = float(height()) / 2;
    m_titleWidget->setGeometry(scaled(61), int(halfHeight - 436 * m_scale), scaled(943), scaled(80));
    m_webView->setGeometry(scaled(61), int(halfHeight - 335 * m_scale), scaled(943), scaled(801));
}
