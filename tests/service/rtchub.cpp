#include "rtchub.h"

#include <QThread>

#include "rtchubserver.h"

namespace lutest {

RtcHub::RtcHub() = default;

RtcHub::~RtcHub()
{
    stop();
}

bool RtcHub::start(int port)
{
    stop();
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("lu-rtc-hub"));
    m_server = new RtcHubServer;
    m_server->moveToThread(m_thread.get());
    m_thread->start();
    bool listening = false;
    RtcHubServer* server = m_server;
    QMetaObject::invokeMethod(
        server, [server, port, &listening] { listening = server->listen(port); }, Qt::BlockingQueuedConnection);
    if (!listening) {
        stop();
        return false;
    }
    m_port = m_server->port();
    return true;
}

void RtcHub::stop()
{
    if (!m_thread)
        return;
    RtcHubServer* server = m_server;
    QMetaObject::invokeMethod(
        server,
        [server] {
            server->close();
            delete server;
        },
        Qt::BlockingQueuedConnection);
    m_server = nullptr;
    m_thread->quit();
    m_thread->wait();
    m_thread.reset();
    m_port = 0;
}

int RtcHub::port() const
{
    return m_port;
}

QString RtcHub::url() const
{
    return QStringLiteral("ws://127.0.0.1:%1/rtc").arg(m_port);
}

QList<quint32> RtcHub::members(const QString& channel) const
{
    return m_server ? m_server->members(channel) : QList<quint32>();
}

int RtcHub::relayedAudioBlocks() const
{
    return m_server ? m_server->relayedAudioBlocks() : 0;
}

int RtcHub::relayedPictures() const
{
    return m_server ? m_server->relayedPictures() : 0;
}

} // namespace lutest
