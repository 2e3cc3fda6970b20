#pragma once

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <memory>

#include "serverthread.h"

namespace lutest {

class RtcHubServer;

// The channel hub of the local service: a WebSocket service on 127.0.0.1 that relays presence
// (join, leave, mute, network quality) and media (16 kHz PCM blocks, JPEG pictures) between the
// members of a channel. The protocol is in rtchub.md. Runs on a thread of its own; every function
// here may be called from any thread.
class RtcHub {
public:
    RtcHub();
    ~RtcHub();
    RtcHub(const RtcHub&) = delete;
    RtcHub& operator=(const RtcHub&) = delete;

    // Listens on 127.0.0.1; port 0 picks a free one. False when the port cannot be bound.
    bool start(int port = 0);
    void stop();
    int port() const;
    // "ws://127.0.0.1:<port>/rtc"
    QString url() const;

    // The publishers of a channel, in order of joining.
    QList<quint32> members(const QString& channel) const;
    // Media blocks and pictures relayed so far, all channels together.
    int relayedAudioBlocks() const;
    int relayedPictures() const;

private:
    ServerThread<RtcHubServer> m_thread;
    int m_port = 0;
};

} // namespace lutest
