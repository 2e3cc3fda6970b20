/*
 * Receives the engine's callbacks, copies their arguments into payloads and passes them on as
 * events. Each forwarded callback hands post an event type and a function that builds the payload;
 * post takes a snapshot of the receiver and dispatcher under the mutex and calls that function
 * only if both are there. setReceiver changes the two together under the same mutex, which is what
 * lets callbacks run on other threads while the GUI thread switches receivers. A few callbacks are
 * left empty on purpose of the flow: their reports go nowhere.
 */
#include "engine/cagengineeventhandler.h"

#include <QDebug>
#include <QMutexLocker>

#include "engine/agoraevent.h"
#include "engine/agoraeventdispatcher.h"

namespace {
// A copy of an engine text, or a null array when the engine gave none.
QByteArray textOf(const char* text)
{
    // The bytes are copied up to the terminating zero, so the payload no longer depends on the
    // engine's buffer once the callback has returned.
    return text ? QByteArray(text) : QByteArray();
}

// Like the helpers below, returns a new payload that the caller must take over; post hands it
// straight to the event.
AgoraEventPayload* channelPayload(const char* channel, quint32 uid, int elapsed)
{
    auto* payload = new AgoraChannelPayload;
    payload->channel = textOf(channel);
    payload->uid = uid;
    payload->elapsed = elapsed;
    return payload;
}

AgoraEventPayload* devicePayload(const char* deviceId, int deviceType, int deviceState)
{
    auto* payload = new AgoraDeviceStatePayload;
    payload->deviceId = textOf(deviceId);
    payload->deviceType = deviceType;
    payload->deviceState = deviceState;
    return payload;
}

AgoraEventPayload* framePayload(quint32 uid, int width, int height, int elapsed)
{
    auto* payload = new AgoraVideoFramePayload;
    payload->uid = uid;
    payload->width = width;
    payload->height = height;
    payload->elapsed = elapsed;
    return payload;
}

// The meaning of value depends on the event type: elapsed time for UserJoined, the reason for
// UserOffline, and 1 or 0 for the two mute events.
AgoraEventPayload* userPayload(quint32 uid, int value)
{
    auto* payload = new AgoraUserPayload;
    payload->uid = uid;
    payload->value = value;
    return payload;
}

constexpr int s_maxApiNameBytes = 127;
} // namespace

CAGEngineEventHandler* CAGEngineEventHandler::instance()
{
    // Constructed on the first call; C++ guarantees that this happens once even if several threads
    // arrive together.
    static CAGEngineEventHandler handler;
    return &handler;
}

void CAGEngineEventHandler::setReceiver(QObject* receiver)
{
    // The dispatcher is made here, on the GUI thread, before any report can need it.
    AgoraEventDispatcher* dispatcher = receiver ? AgoraEventDispatcher::instance() : nullptr;
    // Both fields change under one lock, so post cannot pair a new receiver with an old
    // dispatcher. A null receiver also clears the dispatcher pointer and creates no dispatcher,
    // which AgoraObject's destructor relies on just before it destroys the dispatcher.
    QMutexLocker locker(&m_mutex);
    m_receiver = receiver;
    m_dispatcher = dispatcher;
}

QObject* CAGEngineEventHandler::receiver() const
{
    QMutexLocker locker(&m_mutex);
    return m_receiver.data();
}

// Runs on the calling thread and finishes building the payload before it returns. That is why the
// callbacks may capture their arguments by reference: nothing keeps the function for later.
void CAGEngineEventHandler::post(int type, const std::function<AgoraEventPayload*()>& makePayload)
{
    QPointer<QObject> receiver;
    AgoraEventDispatcher* dispatcher;
    {
        // The lock covers only the two copies. Allocating and posting happen outside it, so a
        // large payload does not hold up setReceiver.
        QMutexLocker locker(&m_mutex);
        receiver = m_receiver;
        dispatcher = m_dispatcher;
    }
    // The guarded pointer is null both when no receiver was set and when the receiver has since
    // been destroyed.
    if (receiver.isNull() || !dispatcher)
        return;
    // The payload goes to the event and the event to the dispatcher, so nothing is left to free
    // here. An empty makePayload gives an event whose type is its whole message.
    dispatcher->post(receiver, new AgoraEvent(type, makePayload ? makePayload() : nullptr));
}

void CAGEngineEventHandler::onJoinChannelSuccess(const char* channel, quint32 uid, int elapsed)
{
    post(AgoraEvent::JoinChannelSuccess, [&] { return channelPayload(channel, uid, elapsed); });
}

void CAGEngineEventHandler::onRejoinChannelSuccess(const char* channel, quint32 uid, int elapsed)
{
    post(AgoraEvent::RejoinChannelSuccess, [&] { return channelPayload(channel, uid, elapsed); });
}

// Warnings are dropped here, whether or not a receiver is set.
void CAGEngineEventHandler::onWarning(int, const char*) { }

void CAGEngineEventHandler::onError(int error, const char* message)
{
    post(AgoraEvent::Error, [&] {
        auto* payload = new AgoraErrorPayload;
        payload->error = error;
        payload->message = textOf(message);
        return payload;
    });
}

void CAGEngineEventHandler::onAudioQuality(quint32 uid, int quality, quint16 delay, quint16 lost)
{
    post(AgoraEvent::AudioQuality, [&] {
        auto* payload = new AgoraAudioQualityPayload;
        payload->uid = uid;
        payload->quality = quality;
        payload->delay = delay;
        payload->lost = lost;
        return payload;
    });
}

void CAGEngineEventHandler::onAudioVolumeIndication(
    const LuRtcVolumeInfo* speakers, unsigned int speakerNumber, int totalVolume)
{
    post(AgoraEvent::AudioVolumeIndication, [&] {
        auto* payload = new AgoraVolumePayload;
        // A null array or a count of zero leaves the list empty; otherwise the entries are copied
        // out of the engine's array.
        if (speakers && speakerNumber > 0)
            payload->speakers.assign(speakers, speakers + speakerNumber);
        // Taken from the copied list rather than the argument, so the count always matches it: a
        // null array announced with 3 speakers is reported as 0.
        payload->speakerNumber = unsigned(payload->speakers.size());
        payload->totalVolume = totalVolume;
        return payload;
    });
}

void CAGEngineEventHandler::onLeaveChannel(const LuRtcStats& stats)
{
    post(AgoraEvent::LeaveChannel, [&] {
        auto* payload = new AgoraLeavePayload;
        // Copied by value, as the reference belongs to the engine's call.
        payload->stats = stats;
        return payload;
    });
}

// Not forwarded; statistics reach the receiver only with the LeaveChannel event.
void CAGEngineEventHandler::onRtcStats(const LuRtcStats&) { }

void CAGEngineEventHandler::onAudioDeviceStateChanged(const char* deviceId, int deviceType, int deviceState)
{
    // Audio and video devices share one payload layout, so a receiver tells them apart by the
    // event type.
    post(AgoraEvent::AudioDeviceStateChanged, [&] { return devicePayload(deviceId, deviceType, deviceState); });
}

void CAGEngineEventHandler::onVideoDeviceStateChanged(const char* deviceId, int deviceType, int deviceState)
{
    post(AgoraEvent::VideoDeviceStateChanged, [&] { return devicePayload(deviceId, deviceType, deviceState); });
}

void CAGEngineEventHandler::onNetworkQuality(quint32 uid, int txQuality, int rxQuality)
{
    post(AgoraEvent::NetworkQuality, [&] {
        auto* payload = new AgoraNetworkQualityPayload;
        payload->uid = uid;
        payload->txQuality = txQuality;
        payload->rxQuality = rxQuality;
        return payload;
    });
}

void CAGEngineEventHandler::onLastmileQuality(int quality)
{
    post(AgoraEvent::LastmileQuality, [&] {
        auto* payload = new AgoraLastmilePayload;
        payload->quality = quality;
        return payload;
    });
}

void CAGEngineEventHandler::onFirstLocalVideoFrame(int width, int height, int elapsed)
{
    // The engine gives no uid for the local picture; 0 stands for the local user, as in the canvas
    // of AgoraObject::LocalVideoPreview.
    post(AgoraEvent::FirstLocalVideoFrame, [&] { return framePayload(0, width, height, elapsed); });
}

void CAGEngineEventHandler::onFirstRemoteVideoDecoded(quint32 uid, int width, int height, int elapsed)
{
    post(AgoraEvent::FirstRemoteVideoDecoded, [&] { return framePayload(uid, width, height, elapsed); });
}

void CAGEngineEventHandler::onFirstRemoteVideoFrame(quint32 uid, int width, int height, int elapsed)
{
    post(AgoraEvent::FirstRemoteVideoFrame, [&] { return framePayload(uid, width, height, elapsed); });
}

void CAGEngineEventHandler::onUserJoined(quint32 uid, int elapsed)
{
    // Written before post looks for a receiver, so the line appears even when the report itself is
    // dropped.
    qDebug() << "############################################## userJoined!!!! uid:" << uid;
    post(AgoraEvent::UserJoined, [&] { return userPayload(uid, elapsed); });
}

void CAGEngineEventHandler::onUserOffline(quint32 uid, int reason)
{
    post(AgoraEvent::UserOffline, [&] { return userPayload(uid, reason); });
}

void CAGEngineEventHandler::onUserMuteAudio(quint32 uid, bool muted)
{
    // The flag is stored as 1 for muted and 0 for not muted, to fit the integer field of the
    // shared user payload.
    post(AgoraEvent::UserMuteAudio, [&] { return userPayload(uid, muted ? 1 : 0); });
}

void CAGEngineEventHandler::onUserMuteVideo(quint32 uid, bool muted)
{
    post(AgoraEvent::UserMuteVideo, [&] { return userPayload(uid, muted ? 1 : 0); });
}

// Dropped like the warnings; receivers learn of a user's video through UserMuteVideo and the frame
// events.
void CAGEngineEventHandler::onUserEnableVideo(quint32, bool) { }

void CAGEngineEventHandler::onApiCallExecuted(const char* api, int error)
{
    post(AgoraEvent::ApiCallExecuted, [&] {
        auto* payload = new AgoraApiCallPayload;
        QByteArray name = textOf(api);
        // Longer names are cut rather than refused: of 130 bytes the first 127 are kept and the
        // event is still sent.
        if (name.size() > s_maxApiNameBytes)
            name.truncate(s_maxApiNameBytes);
        payload->api = name;
        payload->error = error;
        return payload;
    });
}

void CAGEngineEventHandler::onLocalVideoStats(const LuRtcLocalVideoStats& stats)
{
    post(AgoraEvent::LocalVideoStats, [&] {
        auto* payload = new AgoraLocalVideoStatsPayload;
        // Only these fields are carried over, so a receiver that needs another figure needs a new
        // payload field and a copy here.
        payload->sentBitrate = stats.sentBitrate;
        payload->sentFrameRate = stats.sentFrameRate;
        return payload;
    });
}

void CAGEngineEventHandler::onRemoteVideoStats(const LuRtcRemoteVideoStats& stats)
{
    post(AgoraEvent::RemoteVideoStats, [&] {
        auto* payload = new AgoraRemoteVideoStatsPayload;
        payload->uid = stats.uid;
        payload->delay = stats.delay;
        payload->width = stats.width;
        payload->height = stats.height;
        payload->receivedBitrate = stats.receivedBitrate;
        payload->receivedFrameRate = stats.receivedFrameRate;
        return payload;
    });
}

void CAGEngineEventHandler::onCameraReady()
{
    // No payload is made for this event, so its receiver must go by the type and expect a null
    // payload. The same holds for the other calls here that pass nullptr.
    post(AgoraEvent::CameraReady, nullptr);
}

void CAGEngineEventHandler::onVideoStopped()
{
    post(AgoraEvent::VideoStopped, nullptr);
}

void CAGEngineEventHandler::onConnectionLost()
{
    post(AgoraEvent::ConnectionLost, nullptr);
}

void CAGEngineEventHandler::onConnectionInterrupted()
{
    post(AgoraEvent::ConnectionInterrupted, nullptr);
}

void CAGEngineEventHandler::onConnectionStateChanged(int state)
{
    post(AgoraEvent::ConnectionStateChanged, [&] {
        auto* payload = new AgoraIntPayload;
        payload->value = state;
        return payload;
    });
}

void CAGEngineEventHandler::onStreamMessage(quint32 uid, int streamId, const char* data, std::size_t length)
{
    post(AgoraEvent::StreamMessage, [&] {
        auto* payload = new AgoraStreamMessagePayload;
        payload->uid = uid;
        payload->streamId = streamId;
        // Copied by length and not through textOf, because a message may contain zero bytes, at
        // which a text copy would stop.
        payload->data = data ? QByteArray(data, int(length)) : QByteArray();
        // Follows the copy, so null data gives length 0 whatever length was passed in.
        payload->length = payload->data.size();
        return payload;
    });
}

// This and the two reports below take the same way through post as the engine's own, so they too
// are dropped when no receiver is set.
void CAGEngineEventHandler::onEngineReady()
{
    post(AgoraEvent::EngineReady, nullptr);
}

void CAGEngineEventHandler::onCallStarted()
{
    post(AgoraEvent::CallStarted, nullptr);
}

void CAGEngineEventHandler::onFirstLocalAudio()
{
    post(AgoraEvent::FirstLocalAudio, nullptr);
}
