/*
 * Sends a message synchronously through the native event filters of the application's thread, and
 * reports it as not stopped when there is no application or dispatcher.
 */
#include "platform/system/lunativemessage.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

const QByteArray LuNativeMessage::eventType = QByteArrayLiteral("windows_generic_MSG");

bool LuNativeMessage::deliver(LuNativeMessage message)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(application->thread());
    if (!dispatcher)
        return false;
    // Filters may write a result here, but only the stopped flag is passed on.
    long result = 0;
    return dispatcher->filterNativeEvent(eventType, &message, &result);
}
