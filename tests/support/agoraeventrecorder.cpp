/*
 * Turns each engine event delivered to the recorder into a plain entry that outlives the event,
 * and lets a test wait for one. customEvent() maps the different payload types onto the same few
 * fields, stores the entry and then emits received(), so a listener already finds it in the list.
 * waitFor() keeps the event loop running so that posted events can arrive. The list has no lock,
 * so read it on the thread that receives the events.
 */
#include "support/agoraeventrecorder.h"

#include <QDeadlineTimer>
#include <QtTest>

#include "engine/agoraevent.h"

QList<AgoraEventRecorder::Entry> AgoraEventRecorder::entriesOf(int type) const
{
    QList<Entry> list;
    for (const Entry& entry : m_entries) {
        if (entry.type == type)
            list.append(entry);
    }
    return list;
}

// Entries recorded before the call count too, so clear() first when only a new event will do. The
// index carries over between rounds, and each entry is tested once.
bool AgoraEventRecorder::waitFor(int type, const std::function<bool(const Entry&)>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    int checked = 0;
    while (true) {
        for (; checked < m_entries.size(); ++checked) {
            const Entry& entry = m_entries.at(checked);
            if (entry.type == type && (!condition || condition(entry)))
                return true;
        }
        // Tested after the scan, so even a timeout of 0 looks through the list once.
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
}

void AgoraEventRecorder::customEvent(QEvent* event)
{
    auto* agora = dynamic_cast<AgoraEvent*>(event);
    if (!agora)
        return;
    Entry entry;
    entry.type = agora->eventType();
    entry.thread = QThread::currentThread();
    entry.hadPayload = agora->payload() != nullptr;
    // A payload of a type not listed here leaves the fields at their defaults, with hadPayload
    // still true.
    if (auto* p = agora->payloadAs<AgoraChannelPayload>()) {
        entry.text = p->channel;
        entry.uid = p->uid;
        entry.value = p->elapsed;
    } else if (auto* p = agora->payloadAs<AgoraErrorPayload>()) {
        entry.value = p->error;
        entry.text = p->message;
    } else if (auto* p = agora->payloadAs<AgoraVolumePayload>()) {
        entry.speakers = p->speakers;
        entry.second = int(p->speakerNumber);
        entry.value = p->totalVolume;
    } else if (auto* p = agora->payloadAs<AgoraDeviceStatePayload>()) {
        entry.text = p->deviceId;
        entry.second = p->deviceType;
        entry.value = p->deviceState;
    } else if (auto* p = agora->payloadAs<AgoraLastmilePayload>()) {
        entry.value = p->quality;
    } else if (auto* p = agora->payloadAs<AgoraVideoFramePayload>()) {
        entry.uid = p->uid;
        entry.value = p->width;
        entry.second = p->height;
    } else if (auto* p = agora->payloadAs<AgoraUserPayload>()) {
        entry.uid = p->uid;
        entry.value = p->value;
    } else if (auto* p = agora->payloadAs<AgoraApiCallPayload>()) {
        entry.text = p->api;
        entry.value = p->error;
    } else if (auto* p = agora->payloadAs<AgoraStreamMessagePayload>()) {
        entry.uid = p->uid;
        entry.value = p->streamId;
        entry.text = p->data;
    } else if (auto* p = agora->payloadAs<AgoraNetworkQualityPayload>()) {
        entry.uid = p->uid;
        entry.value = p->txQuality;
        entry.second = p->rxQuality;
    }
    m_entries.append(entry);
    emit received(entry.type);
}
