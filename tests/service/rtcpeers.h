#pragma once

#include <QString>

#include <memory>
#include <vector>

class QThread;

namespace lutest {

class RtcPeer;

// Scripted channel members that a program keeps running on a thread of their own.
class RtcPeers {
public:
    RtcPeers();
    ~RtcPeers();
    RtcPeers(const RtcPeers&) = delete;
    RtcPeers& operator=(const RtcPeers&) = delete;

    // spec is "CHANNEL:UID[:#RRGGBB[:HZ]]"; false when it does not read.
    bool add(const QString& hubUrl, const QString& spec);
    void stopAll();

private:
    std::unique_ptr<QThread> m_thread;
    std::vector<RtcPeer*> m_peers;
};

} // namespace lutest
