/*
 * Keeps count of living payloads: the base constructor adds one, the destructor takes it away.
 */
#include "engine/agoraevent.h"

#include <atomic>

namespace {
// Atomic, so payloads may be created and freed on different threads.
std::atomic<int> s_livePayloads { 0 };
} // namespace

AgoraEventPayload::AgoraEventPayload()
{
    ++s_livePayloads;
}

AgoraEventPayload::~AgoraEventPayload()
{
    --s_livePayloads;
}

int AgoraEventPayload::liveCount()
{
    return s_livePayloads;
}

AgoraEvent::AgoraEvent(int type, AgoraEventPayload* payload)
    : QEvent(QEvent::Type(type))
    , m_payload(payload)
{
}

AgoraEvent::~AgoraEvent() = default;
