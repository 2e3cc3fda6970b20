/*
 * Puts a message handler in front of the current one for a recorder's lifetime, storing each text
 * in a list shared by all threads under one mutex.
 */
#include "support/messagerecorder.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex s_mutex;
QStringList s_messages;
QtMessageHandler s_previous = nullptr;

void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&s_mutex);
        s_messages.append(text);
        previous = s_previous;
    }
    if (previous)
        previous(type, context, text);
}

} // namespace

LuMessageRecorder::LuMessageRecorder()
{
    // Holding the lock across the installation makes a message from another thread wait until the
    // old list is cleared and s_previous is set.
    QMutexLocker lock(&s_mutex);
    s_messages.clear();
    m_previous = qInstallMessageHandler(record);
    s_previous = m_previous;
}

LuMessageRecorder::~LuMessageRecorder()
{
    qInstallMessageHandler(m_previous);
    QMutexLocker lock(&s_mutex);
    s_previous = nullptr;
}

QStringList LuMessageRecorder::containing(const QString& text) const
{
    QMutexLocker lock(&s_mutex);
    return s_messages.filter(text);
}
