/*
 * Forwards the hub's public calls to an RtcHubServer held by a ServerThread. Starting hands over
 * the server with one callback that opens it and one that closes it; the queries call the server
 * directly and give an empty or zero result while there is none.
 */
#include "rtchub.h"

#include "rtchubserver.h"

namespace lutest {

RtcHub::RtcHub() = default;

RtcHub::~RtcHub()
{
    stop();
}

bool RtcHub::start(int port)
{
    m_port = 0;
    const bool listening = m_thread.start(
        QStringLiteral("lu-rtc-hub"), new RtcHubServer,
        [this, port](RtcHubServer* server) {
            if (!server->listen(port))
                return false;
            // Read back from the server, because with port 0 the system chooses the number.
            m_port = server->port();
            return true;
        },
        [](RtcHubServer* server) { server->close(); });
    if (!listening)
        m_port = 0;
    return listening;
}

void RtcHub::stop()
{
    m_thread.stop();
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
    return m_thread.server() ? m_thread.server()->members(channel) : QList<quint32>();
}

int RtcHub::relayedAudioBlocks() const
{
    return m_thread.server() ? m_thread.server()->relayedAudioBlocks() : 0;
}

int RtcHub::relayedPictures() const
{
    return m_thread.server() ? m_thread.server()->relayedPictures() : 0;
}

} // namespace lutest
