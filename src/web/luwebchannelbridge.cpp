#include "web/luwebchannelbridge.h"

#include <QEvent>
#include <QtDebug>

#include "live/lucoursewidget.h"
#include "web/lutrustedorigins.h"
#include "web/luwebchannelbridgecontroller.h"
#include "web/luwebengineview.h"
#include "web/luwebpage.h"
#include "model/lustudentdatamanager.h"

LuWebChannelBridge::LuWebChannelBridge(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("LuWebChannelBridge"));
}

void LuWebChannelBridge::postMessage(const QString& text)
{
    // The engine gives the channel's transport to the main frame's document alone (a frame inside
    // the page, of whatever site, has none), so the main frame is the sender, and its origin decides.
    const auto* panel = qobject_cast<LuCourseWidget*>(parent());
    const QUrl pageUrl = panel && panel->webView() ? panel->webView()->page()->url() : QUrl();
    if (!LuTrustedOrigins::isTrusted(pageUrl)) {
        qDebug() << "LuWebChannelBridge::postMessage refused for" << LuWebPage::maskedUrl(pageUrl);
        return;
    }
    // A message still on its way when the class is left starts nothing.
    if (!LuStudentDataManager::instance()->isInLiveRoom()) {
        qDebug() << "LuWebChannelBridge::postMessage outside the class:" << text.left(200);
        return;
    }
    LuWebChannelBridgeController::instance()->translateMessageFromJsonStr(text);
}

bool LuWebChannelBridge::event(QEvent* event)
{
    if (event->type() == QEvent::DeferredDelete) {
        qDebug() << "LuWebChannelBridge: deleteLater from the page ignored";
        return true;
    }
    return QObject::event(event);
}
