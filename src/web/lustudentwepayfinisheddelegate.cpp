/*
 * Turns a "payResult" prompt into a new user information request, handed to the HTTP thread,
 * whatever the page sent with it.
 */
#include "web/lustudentwepayfinisheddelegate.h"

#include "core/threadmanager.h"
#include "service/lustudenthttpgetuserinformation.h"

LuStudentWEPayFinishedDelegate::LuStudentWEPayFinishedDelegate(QObject* parent)
    : LuJSPromptDelegate(parent)
{
}

bool LuStudentWEPayFinishedDelegate::handlePrompt(const QString& msgTag, const QJsonObject& request, QString* result)
{
    Q_UNUSED(request)
    Q_UNUSED(result)
    if (msgTag != QLatin1String("payResult"))
        return false;
    auto* refresh = new LuStudentHttpGetUserInformation;
    ThreadManager::ensureStarted(ThreadManager::httpThread());
    // Qt moves only an object without a parent, so the request is created with none.
    refresh->moveToThread(ThreadManager::httpThread());
    refresh->startRequest();
    return false;
}
