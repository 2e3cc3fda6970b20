/*
 * Turns a suspend and the resume after it into leaving the class and asking about a return. The
 * flag m_suspendedInClass links the two: it is set when a suspend finds the student in the live
 * room, and a resume acts only while it is set, so waking up outside a class asks nothing.
 */
#include "connection/syssleepeventfilter.h"

#include <QtDebug>

#include "app/lumainwindow.h"
#include "live/lustudentlivecontroller.h"
#include "connection/lustudentwebsocktcontroller.h"
#include "model/lustudentdatamanager.h"
#include "platform/system/lunativemessage.h"
#include "platform/system/lusleepsource.h"
#include "widgets/lumessagebox.h"

SysSleepEventFilter::SysSleepEventFilter(QObject* parent)
    : QObject(parent)
{
    LuSleepSource::instance()->start();
}

bool SysSleepEventFilter::nativeEventFilter(const QByteArray& eventType, void* message, long* result)
{
    Q_UNUSED(result)
    if (eventType != LuNativeMessage::eventType || !message)
        return false;
    // The cast relies on the event type checked above, since the pointer itself says nothing about
    // the structure behind it.
    const auto* msg = static_cast<const LuNativeMessage*>(message);
    if (msg->message != LuNativeMessage::PowerBroadcast)
        return false;

    if (msg->wParam == LuNativeMessage::PowerSuspend) {
        qDebug() << "LuStudentLiveWidget::nativeEventFilter sys sleep!!******************************";
        if (LuStudentDataManager::instance()->isInLiveRoom()) {
            LuStudentLiveController::instance()->quit();
            m_suspendedInClass = true;
        }
    } else if (msg->wParam == LuNativeMessage::PowerResumeAutomatic && m_suspendedInClass) {
        // Cleared before the question, so that a second resume delivered while the call below
        // still runs finds it false and asks nothing.
        m_suspendedInClass = false;
        onResumeAfterClass();
    }
    return false;
}

bool SysSleepEventFilter::isSuspendedInClass() const
{
    return m_suspendedInClass;
}

void SysSleepEventFilter::onResumeAfterClass()
{
    LuMainWindow* window = LuMainWindow::instance();
    if (LuMessageBox::showQuestion(
            QStringLiteral("网络开小差了,是否重连?"), QStringLiteral("是"), QStringLiteral("否"), window)) {
        qDebug() << "重连";
        // The wait overlay, the channel left, the logout, and the classroom login after the reconnect
        // delay, which any leaving before it stops.
        LuStudentWebSocktController::instance()->reconnect();
    } else {
        LuStudentLiveController::instance()->quit();
        window->setCurrentPage(1);
    }
}
