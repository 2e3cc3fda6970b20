/*
 * Turns textual peer specs into running RtcPeer objects that share one worker thread. add() checks
 * the whole spec before creating a peer, starts the thread on first use and queues the peer's
 * start on it. stopAll(), also run by the destructor, deletes the peers on that thread and then
 * joins it, after which add() can begin anew.
 */
#include "rtcpeers.h"

#include <QColor>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include "rtcpeer.h"

namespace lutest {

RtcPeers::RtcPeers() = default;

RtcPeers::~RtcPeers()
{
    stopAll();
}

bool RtcPeers::add(const QString& hubUrl, const QString& spec)
{
    const QStringList parts = spec.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 4 || parts.at(0).isEmpty())
        return false;
    RtcPeer::Options options;
    options.hub = QUrl(hubUrl);
    options.channel = parts.at(0);
    bool ok = false;
    options.uid = parts.at(1).toUInt(&ok);
    if (!ok)
        return false;
    if (parts.size() > 2) {
        options.colour = QColor(parts.at(2));
        if (!options.colour.isValid())
            return false;
    }
    if (parts.size() > 3) {
        options.toneHz = parts.at(3).toDouble(&ok);
        if (!ok || options.toneHz <= 0 || options.toneHz >= 8000)
            return false;
    }
    if (!m_thread) {
        m_thread = std::make_unique<QThread>();
        m_thread->setObjectName(QStringLiteral("lu-rtc-peers"));
        m_thread->start();
    }
    auto* peer = new RtcPeer(options);
    peer->moveToThread(m_thread.get());
    QMetaObject::invokeMethod(
        peer, [peer] { peer->start(); }, Qt::QueuedConnection);
    m_peers.push_back(peer);
    return true;
}

void RtcPeers::stopAll()
{
    if (!m_thread)
        return;
    // Peers are deleted on the thread they live in, one by one; the blocking call would deadlock
    // if stopAll() itself ran there.
    for (RtcPeer* peer : m_peers)
        QMetaObject::invokeMethod(
            peer, [peer] { delete peer; }, Qt::BlockingQueuedConnection);
    m_peers.clear();
    m_thread->quit();
    m_thread->wait();
    m_thread.reset();
}

} // namespace lutest
