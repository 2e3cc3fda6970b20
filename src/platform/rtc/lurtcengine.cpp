/*
 * Runs one process-wide engine whose audio and device objects live on an audio thread and whose
 * hub clients and network probe live on a network thread, while the video object stays with the
 * thread that built it. A typical call checks its arguments, applies a scripted error if one is
 * set, hands the work to its thread as a queued lambda and logs the outcome through record().
 * create() comes first, and joining a channel needs a successful initialize(). The threads start
 * in ensureStarted(); calls queued earlier wait for them. m_mutex covers the initialized flag and
 * the log state.
 */
#include "platform/rtc/lurtcengine.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>

#include "core/luserversettings.h"
#include "platform/rtc/lurtcaudio.h"
#include "platform/rtc/lurtcaudiodevicemanager.h"
#include "platform/rtc/lurtcdevicewatcher.h"
#include "platform/rtc/lurtcengineeventhandler.h"
#include "platform/rtc/lurtchubclient.h"
#include "platform/rtc/lurtclastmileprobe.h"
#include "platform/rtc/lurtcmediaengine.h"
#include "platform/rtc/lurtcparameters.h"
#include "platform/rtc/lurtcvideo.h"
#include "platform/rtc/lurtcvideodevicemanager.h"
#include "platform/rtc/lurtcwavfile.h"

namespace {
// Guards s_calls, which is static and so keeps its entries when one engine is released and another
// made.
QMutex s_callsMutex;
QStringList s_calls;
LuRtcEngine* s_engine = nullptr;

// The log file starts afresh when it would grow past this size; the call list keeps its newest.
constexpr qint64 s_maxLogBytes = 2 * 1024 * 1024;
constexpr int s_maxCalls = 5000;
// A sound file plays at most this many cycles.
constexpr int s_maxCycles = 100;

// Any type other than recording or playout counts as a camera, which matches the final branch of
// setDevice().
LuRtcDeviceWatcher::Kind kindOf(int deviceType)
{
    switch (deviceType) {
    case LuRtc::RecordingDevice:
        return LuRtcDeviceWatcher::Recording;
    case LuRtc::PlayoutDevice:
        return LuRtcDeviceWatcher::Playout;
    default:
        return LuRtcDeviceWatcher::Video;
    }
}

// A null pointer is logged as null without quotes, so it can be told from an empty string, which
// is logged as "".
QString quoted(const char* text)
{
    return text ? QLatin1Char('"') + QString::fromUtf8(text) + QLatin1Char('"') : QStringLiteral("null");
}

QString canvasText(const LuRtcVideoCanvas& canvas)
{
    return QStringLiteral("view=%1, mode=%2, uid=%3")
        .arg(canvas.view ? QStringLiteral("set") : QStringLiteral("none"))
        .arg(canvas.renderMode)
        .arg(canvas.uid);
}

// Parameter values that hold secrets never reach the log.
QByteArray loggable(const QByteArray& json)
{
    // Matches anywhere in a top-level name and in either case: a key named "channelToken" matches
    // "token", and its whole value, object or not, becomes "***".
    static const QRegularExpression secretKey(
        QStringLiteral("secret|encrypt|token|key"), QRegularExpression::CaseInsensitiveOption);
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Text that does not parse cannot be searched for secret names, so none of it is logged.
    if (!document.isObject())
        return QByteArrayLiteral("<not JSON>");
    QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (secretKey.match(it.key()).hasMatch())
            it.value() = QStringLiteral("***");
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
} // namespace

// s_engine is set before build() runs. The shutdown routine is registered once, even if the engine
// is released and made again; it may find no engine, and deleting null does nothing.
LuRtcEngine* LuRtcEngine::create()
{
    if (!s_engine) {
        s_engine = new LuRtcEngine;
        s_engine->build();
        // The engine's threads must end before the application object goes.
        static bool s_postRoutineAdded = false;
        if (!s_postRoutineAdded) {
            s_postRoutineAdded = true;
            qAddPostRoutine(&LuRtcEngine::release);
        }
    }
    return s_engine;
}

LuRtcEngine* LuRtcEngine::existing()
{
    return s_engine;
}

// Once the threads have been started, this blocks until both have ended. A later create() builds a
// fresh engine.
void LuRtcEngine::release()
{
    delete s_engine;
    s_engine = nullptr;
}

QString LuRtcEngine::version()
{
    return QStringLiteral("lu-rtc-standin 2.0");
}

LuRtcEngine::LuRtcEngine() = default;

// Wires the objects together but starts no thread. The two sending callbacks capture the hub
// pointer and post to it, so sendAudio() and sendPicture() run on the network thread whichever
// thread delivers the data.
void LuRtcEngine::build()
{
    m_audioThread = new QThread;
    m_audioThread->setObjectName(QStringLiteral("lu-rtc-audio"));
    m_networkThread = new QThread;
    m_networkThread->setObjectName(QStringLiteral("lu-rtc-network"));

    m_devices = new LuRtcDeviceWatcher;
    m_devices->setChangeCallback(
        [this](LuRtcDeviceWatcher::Kind kind, const QString& id, int state) { onDeviceChange(kind, id, state); });
    m_hub = new LuRtcHubClient(false);
    m_secondHub = new LuRtcHubClient(true);
    m_lastmile = new LuRtcLastmileProbe;
    LuRtcHubClient* hub = m_hub;
    m_audio = new LuRtcAudio(m_devices, [hub](const QByteArray& samples) {
        QMetaObject::invokeMethod(
            hub, [hub, samples] { hub->sendAudio(samples); }, Qt::QueuedConnection);
    });
    m_video = new LuRtcVideo(m_devices, [hub](const QByteArray& jpeg) {
        QMetaObject::invokeMethod(
            hub, [hub, jpeg] { hub->sendPicture(jpeg); }, Qt::QueuedConnection);
    });

    // The objects change threads before either thread runs, so none of their work is in progress
    // during the move. m_video is left out and stays with the building thread.
    m_devices->moveToThread(m_audioThread);
    m_audio->moveToThread(m_audioThread);
    m_hub->moveToThread(m_networkThread);
    m_secondHub->moveToThread(m_networkThread);
    m_lastmile->moveToThread(m_networkThread);

    // The blocks go straight into the mixer's inbox: no call to the audio thread per block.
    QObject::connect(m_hub, &LuRtcHubClient::remoteAudio, m_audio, &LuRtcAudio::pushRemoteAudio, Qt::DirectConnection);
    QObject::connect(m_hub, &LuRtcHubClient::remoteUserLeft, m_audio, &LuRtcAudio::removeRemote, Qt::QueuedConnection);
    QObject::connect(
        m_hub, &LuRtcHubClient::remotePicture, m_video, &LuRtcVideo::onRemotePicture, Qt::QueuedConnection);
    QObject::connect(
        m_hub, &LuRtcHubClient::remoteUserLeft, m_video, &LuRtcVideo::onRemoteUserLeft, Qt::QueuedConnection);
}

// Must come before a BlockingQueuedConnection call to either thread: without a running event loop
// nothing would answer, and the caller would hang.
void LuRtcEngine::ensureStarted()
{
    if (m_started)
        return;
    m_started = true;
    // Calls made before the start that were queued to the threads' objects run first.
    m_audioThread->start();
    m_networkThread->start();
    // start() is posted because the watcher creates its timer and folder watch as children, which
    // must belong to the watcher's own thread.
    LuRtcDeviceWatcher* devices = m_devices;
    QMetaObject::invokeMethod(
        devices, [devices] { devices->start(); }, Qt::QueuedConnection);
}

// Must run on neither worker thread, as a blocking queued call to one's own thread deadlocks. Each
// blocking step has finished before the next begins, so the order of the steps is the order of
// destruction.
LuRtcEngine::~LuRtcEngine()
{
    if (!m_started) {
        // The threads never ran: nothing was opened, and the objects are no thread's now.
        delete m_audio;
        delete m_devices;
        delete m_hub;
        delete m_secondHub;
        delete m_lastmile;
        delete m_audioThread;
        delete m_networkThread;
        delete m_video;
        return;
    }
    LuRtcAudio* audio = m_audio;
    LuRtcDeviceWatcher* devices = m_devices;
    // Devices are closed first and go from the audio thread's event loop; the objects after them.
    QMetaObject::invokeMethod(
        audio,
        [audio, devices] {
            devices->stop();
            audio->shutdown();
        },
        Qt::BlockingQueuedConnection);
    // A separate call, so that events which stop() and shutdown() queued on this thread get their
    // turn first. The audio object was given the watcher's pointer and goes before it.
    QMetaObject::invokeMethod(
        audio,
        [audio, devices] {
            delete audio;
            delete devices;
        },
        Qt::BlockingQueuedConnection);
    LuRtcHubClient* hub = m_hub;
    LuRtcHubClient* secondHub = m_secondHub;
    LuRtcLastmileProbe* lastmile = m_lastmile;
    // The hubs go after the audio object, whose sending callback posts to m_hub.
    QMetaObject::invokeMethod(
        hub,
        [hub, secondHub, lastmile] {
            delete hub;
            delete secondHub;
            delete lastmile;
        },
        Qt::BlockingQueuedConnection);
    // Deleting a QThread that still runs aborts the program, hence quit() and wait() first.
    for (QThread* thread : { m_audioThread, m_networkThread }) {
        thread->quit();
        thread->wait();
        delete thread;
    }
    delete m_video;
}

// On a refusal nothing but the log changes: an earlier handler and the initialized flag stay as
// they were. A further successful call replaces the handler.
int LuRtcEngine::initialize(const Context& context)
{
    static const QRegularExpression appIdPattern(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    // An App ID is 32 hexadecimal digits; 31 digits, or a letter such as g among the 32, give
    // ErrInvalidAppId. A scripted error then replaces either verdict.
    int result
        = appIdPattern.match(QString::fromLatin1(context.appId)).hasMatch() ? LuRtc::ErrOk : LuRtc::ErrInvalidAppId;
    if (m_script.initializeError)
        result = m_script.initializeError;
    // The App ID is a credential of the deployment: the log names only whether it was accepted.
    record(QStringLiteral("initialize(handler=%1, flag=%2) -> %3")
               .arg(context.eventHandler ? QStringLiteral("set") : QStringLiteral("none"))
               .arg(context.flag ? 1 : 0)
               .arg(result));
    if (result != LuRtc::ErrOk)
        return result;
    {
        QMutexLocker locker(&m_mutex);
        m_initialized = true;
        m_handler = context.eventHandler;
    }
    // All four receive the handler before this call can start the threads, so work queued earlier
    // finds it in place.
    m_audio->setHandler(context.eventHandler);
    m_hub->setHandler(context.eventHandler);
    m_lastmile->setHandler(context.eventHandler);
    m_video->setHandler(context.eventHandler);
    // From now on a device that comes or goes is reported: whoever receives the reports may act on
    // them before anything else of the engine is used.
    ensureStarted();
    return LuRtc::ErrOk;
}

bool LuRtcEngine::isInitialized() const
{
    QMutexLocker locker(&m_mutex);
    return m_initialized;
}

// Makes a new object at each successful call and keeps no pointer to it, so it is the caller's to
// release. The object works through this engine and must not be used once the engine is gone.
int LuRtcEngine::queryInterface(int id, void** result)
{
    if (!result)
        return LuRtc::ErrInvalidArgument;
    *result = nullptr;
    // Lets a known id fail as well, with ErrFailed; an unknown id gives ErrInvalidArgument below.
    // In both cases *result is already null.
    if (m_script.missingInterfaces.contains(id)) {
        record(QStringLiteral("queryInterface(%1) -> %2").arg(id).arg(int(LuRtc::ErrFailed)));
        return LuRtc::ErrFailed;
    }
    switch (id) {
    case LuRtc::AudioDeviceManagerInterface:
        *result = new LuRtcAudioDeviceManager(this);
        break;
    case LuRtc::VideoDeviceManagerInterface:
        *result = new LuRtcVideoDeviceManager(this);
        break;
    case LuRtc::ParametersInterface:
        *result = new LuRtcParameters(this);
        break;
    case LuRtc::MediaEngineInterface:
        *result = new LuRtcMediaEngine(this);
        break;
    default:
        record(QStringLiteral("queryInterface(%1) -> %2").arg(id).arg(int(LuRtc::ErrInvalidArgument)));
        return LuRtc::ErrInvalidArgument;
    }
    record(QStringLiteral("queryInterface(%1) -> 0").arg(id));
    return LuRtc::ErrOk;
}

// Changes nothing but the log, where the key appears as set or none and not as its text.
int LuRtcEngine::setClientRole(int role, const char* permissionKey)
{
    record(QStringLiteral("setClientRole(%1, key=%2) -> 0").arg(role).arg(permissionKey ? "set" : "none"));
    return LuRtc::ErrOk;
}

int LuRtcEngine::setChannelProfile(int profile)
{
    record(QStringLiteral("setChannelProfile(%1) -> 0").arg(profile));
    return LuRtc::ErrOk;
}

int LuRtcEngine::setVideoProfile(int profile, bool swapWidthAndHeight)
{
    record(QStringLiteral("setVideoProfile(%1, %2) -> 0").arg(profile).arg(swapWidthAndHeight));
    return LuRtc::ErrOk;
}

int LuRtcEngine::enableVideo()
{
    return setVideoEnabled(true);
}

int LuRtcEngine::disableVideo()
{
    return setVideoEnabled(false);
}

// Calls m_video directly rather than through a queue, as it lives on no worker thread; the other
// video calls do the same.
int LuRtcEngine::setVideoEnabled(bool enabled)
{
    m_videoEnabled = enabled;
    m_video->setVideoEnabled(enabled);
    record(enabled ? QStringLiteral("enableVideo() -> 0") : QStringLiteral("disableVideo() -> 0"));
    return LuRtc::ErrOk;
}

int LuRtcEngine::setupLocalVideo(const LuRtcVideoCanvas& canvas)
{
    m_video->setupLocal(canvas);
    record(QStringLiteral("setupLocalVideo(%1) -> 0").arg(canvasText(canvas)));
    return LuRtc::ErrOk;
}

int LuRtcEngine::setupRemoteVideo(const LuRtcVideoCanvas& canvas)
{
    m_video->setupRemote(canvas);
    record(QStringLiteral("setupRemoteVideo(%1) -> 0").arg(canvasText(canvas)));
    return LuRtc::ErrOk;
}

// A scripted error leaves the camera alone but is logged like any result. Otherwise the selected
// camera is set first, so that the preview begins with that choice.
int LuRtcEngine::startPreview()
{
    const int result = m_script.startPreviewError;
    if (result == LuRtc::ErrOk) {
        ensureStarted();
        m_video->setCamera(m_camera);
        m_video->startPreview();
    }
    record(QStringLiteral("startPreview() -> %1").arg(result));
    return result;
}

int LuRtcEngine::stopPreview()
{
    m_video->stopPreview();
    record(QStringLiteral("stopPreview() -> 0"));
    return LuRtc::ErrOk;
}

// An empty URL stands for no usable hub: no address, one that LuServerSettings does not accept as
// secure, or a scheme other than ws and wss. The join calls pass it on rather than fail, so
// joinChannel() can answer ErrOk without a hub.
QUrl LuRtcEngine::hubUrl()
{
    const QString address = LuServerSettings::serverRtc();
    // The hub carries the class's sound and pictures: plain ws:// only on this machine.
    if (address.isEmpty() || !LuServerSettings::isSecureEndpoint(address))
        return QUrl();
    const QUrl url(address);
    if (url.scheme() != QLatin1String("ws") && url.scheme() != QLatin1String("wss"))
        return QUrl();
    return url;
}

// The first failing check decides the result: before initialize() even an empty name gives
// ErrNotInitialized. The token and info go no further than the log, as set or none.
int LuRtcEngine::joinChannel(const char* token, const char* channel, const char* info, quint32 uid)
{
    static const QRegularExpression controls(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    int result = LuRtc::ErrOk;
    // Copies the text, because the posted lambda may run after the caller's pointer is gone; null
    // becomes an empty name and is refused. The limit counts UTF-8 bytes: 20 characters of three
    // bytes each count as 60.
    const QByteArray name(channel ? channel : "");
    if (!isInitialized())
        result = LuRtc::ErrNotInitialized;
    else if (name.isEmpty() || name.size() > LuRtc::MaxShortText || QString::fromUtf8(name).contains(controls))
        result = LuRtc::ErrInvalidChannelName;
    else if (m_inChannel)
        result = LuRtc::ErrRefused;
    else if (m_script.joinChannelError)
        result = m_script.joinChannelError;
    record(QStringLiteral("joinChannel(token=%1, %2, info=%3, %4) -> %5")
               .arg(token ? QStringLiteral("set") : QStringLiteral("none"), quoted(channel),
                   info ? QStringLiteral("set") : QStringLiteral("none"))
               .arg(uid)
               .arg(result));
    if (result != LuRtc::ErrOk)
        return result;

    // The threads must run before m_inChannel is set, since that flag sends leaveChannel() into a
    // blocking call to the network thread.
    ensureStarted();
    m_inChannel = true;
    const QUrl hub = hubUrl();
    LuRtcHubClient* client = m_hub;
    QMetaObject::invokeMethod(
        client, [client, hub, name, uid] { client->join(hub, name, uid); }, Qt::QueuedConnection);
    LuRtcAudio* audio = m_audio;
    QMetaObject::invokeMethod(
        audio, [audio] { audio->setInChannel(true); }, Qt::QueuedConnection);
    m_video->setCamera(m_camera);
    m_video->setChannel(true, uid);
    return LuRtc::ErrOk;
}

// Uses its own hub client and its own handler, and can be joined without the first channel.
// build() connects this client to neither audio nor video, so those objects get no sound or
// pictures from it.
int LuRtcEngine::joinSecondChannel(
    const char* token, const char* channel, const char* info, quint32 uid, LuRtcEngineEventHandler* handler)
{
    int result = LuRtc::ErrOk;
    const QByteArray name(channel ? channel : "");
    if (!isInitialized())
        result = LuRtc::ErrNotInitialized;
    else if (name.isEmpty() || name.size() > LuRtc::MaxPathText)
        result = LuRtc::ErrInvalidChannelName;
    else if (m_inSecondChannel)
        result = LuRtc::ErrRefused;
    record(QStringLiteral("joinSecondChannel(token=%1, %2, info=%3, %4) -> %5")
               .arg(token ? QStringLiteral("set") : QStringLiteral("none"), quoted(channel),
                   info ? QStringLiteral("set") : QStringLiteral("none"))
               .arg(uid)
               .arg(result));
    if (result != LuRtc::ErrOk)
        return result;
    ensureStarted();
    m_inSecondChannel = true;
    m_secondHub->setHandler(handler);
    const QUrl hub = hubUrl();
    LuRtcHubClient* client = m_secondHub;
    QMetaObject::invokeMethod(
        client, [client, hub, name, uid] { client->join(hub, name, uid); }, Qt::QueuedConnection);
    return LuRtc::ErrOk;
}

// Leaves both channels and answers ErrOk even when in none. In the first channel it waits for the
// network thread, so it must not be called from that thread, where it would deadlock.
int LuRtcEngine::leaveChannel()
{
    record(QStringLiteral("leaveChannel() -> 0"));
    // This leave is only queued. Both clients share one thread, so if the blocking leave below
    // follows, this one has run by the time that returns.
    if (m_inSecondChannel) {
        m_inSecondChannel = false;
        LuRtcHubClient* client = m_secondHub;
        QMetaObject::invokeMethod(
            client, [client] { client->leave(); }, Qt::QueuedConnection);
    }
    if (!m_inChannel)
        return LuRtc::ErrOk;
    m_inChannel = false;
    // The leave report is made before this returns, so that the receiver in place still gets it.
    LuRtcHubClient* client = m_hub;
    QMetaObject::invokeMethod(
        client, [client] { client->leave(); }, Qt::BlockingQueuedConnection);
    LuRtcAudio* audio = m_audio;
    QMetaObject::invokeMethod(
        audio, [audio] { audio->setInChannel(false); }, Qt::QueuedConnection);
    m_video->setChannel(false, 0);
    return LuRtc::ErrOk;
}

quint32 LuRtcEngine::channelUid() const
{
    return m_hub->uid();
}

int LuRtcEngine::enableLastmileTest()
{
    ensureStarted();
    record(QStringLiteral("enableLastmileTest() -> 0"));
    // The probe measures the way to the service the program talks to.
    const QUrl api(LuServerSettings::serverApi());
    const QString host = api.host();
    // An explicit port wins; otherwise https gives 443 and anything else 80. An https address with
    // port 8443 is probed at 8443.
    const quint16 port = quint16(api.port(api.scheme() == QLatin1String("https") ? 443 : 80));
    LuRtcLastmileProbe* probe = m_lastmile;
    QMetaObject::invokeMethod(
        probe, [probe, host, port] { probe->start(host, port); }, Qt::QueuedConnection);
    return LuRtc::ErrOk;
}

int LuRtcEngine::disableLastmileTest()
{
    record(QStringLiteral("disableLastmileTest() -> 0"));
    LuRtcLastmileProbe* probe = m_lastmile;
    QMetaObject::invokeMethod(
        probe, [probe] { probe->stop(); }, Qt::QueuedConnection);
    return LuRtc::ErrOk;
}

// Has two effects: the audio object gets the new publishing state, and the hub client sends the
// mute on. setParameters() calls this too, so a mute made there leaves two log lines.
int LuRtcEngine::muteLocalAudioStream(bool muted)
{
    record(QStringLiteral("muteLocalAudioStream(%1) -> 0").arg(muted));
    LuRtcAudio* audio = m_audio;
    QMetaObject::invokeMethod(
        audio, [audio, muted] { audio->setPublishMuted(muted); }, Qt::QueuedConnection);
    LuRtcHubClient* client = m_hub;
    QMetaObject::invokeMethod(
        client, [client, muted] { client->sendMute(QStringLiteral("audio"), muted); }, Qt::QueuedConnection);
    return LuRtc::ErrOk;
}

// The video object has the new state before this returns, while the hub client sends it later on
// its own thread.
int LuRtcEngine::muteLocalVideoStream(bool muted)
{
    record(QStringLiteral("muteLocalVideoStream(%1) -> 0").arg(muted));
    m_video->setPublishMuted(muted);
    LuRtcHubClient* client = m_hub;
    QMetaObject::invokeMethod(
        client, [client, muted] { client->sendMute(QStringLiteral("video"), muted); }, Qt::QueuedConnection);
    return LuRtc::ErrOk;
}

// Concerns what is heard on this side; nothing goes to the hub.
int LuRtcEngine::muteAllRemoteAudioStreams(bool muted)
{
    record(QStringLiteral("muteAllRemoteAudioStreams(%1) -> 0").arg(muted));
    LuRtcAudio* audio = m_audio;
    QMetaObject::invokeMethod(
        audio, [audio, muted] { audio->setRemoteMuted(muted); }, Qt::QueuedConnection);
    return LuRtc::ErrOk;
}

// The whole file is read on the calling thread, so an unreadable one fails here, before anything
// is started or queued. A loop ignores cycles; without one, 0 or less plays once.
int LuRtcEngine::playFile(const QString& path, int slot, bool loop, int cycles)
{
    QByteArray samples;
    QString error;
    if (!LuRtcWavFile::read(path, &samples, &error))
        return LuRtc::ErrInvalidArgument;
    if (!loop && cycles > 1) {
        // Keeps the single pass, as appending samples to itself would double it at each step. With
        // cycles = 3 the loop adds two copies, three in all; 500 is held to 100.
        const QByteArray once = samples;
        for (int i = 1; i < qMin(cycles, s_maxCycles); ++i)
            samples.append(once);
    }
    ensureStarted();
    LuRtcAudio* audio = m_audio;
    QMetaObject::invokeMethod(
        audio, [audio, slot, samples, loop] { audio->playFile(slot, samples, loop); }, Qt::QueuedConnection);
    return LuRtc::ErrOk;
}

// Applies the keys in the object's sorted order and stops at the first that fails; those before it
// stay in force. With "rtc.log_file": 5 and "che.audio.mute_me": true, the mute is applied first
// and the result is still ErrInvalidArgument. Unknown keys are passed over without an error.
int LuRtcEngine::setParameters(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    int result = LuRtc::ErrOk;
    if (!document.isObject()) {
        result = LuRtc::ErrInvalidArgument;
    } else if (m_script.setParametersError) {
        result = m_script.setParametersError;
    } else {
        const QJsonObject object = document.object();
        for (auto it = object.constBegin(); it != object.constEnd() && result == LuRtc::ErrOk; ++it) {
            const QString key = it.key();
            const QJsonValue value = it.value();
            // A value that is no object gives empty fields, whose numbers read as 0 and texts as
            // empty, so the format and file checks below refuse it.
            const QJsonObject fields = value.toObject();
            if (key == QLatin1String("rtc.log_file")) {
                if (!value.isString()) {
                    result = LuRtc::ErrInvalidArgument;
                } else {
                    QMutexLocker locker(&m_mutex);
                    m_logFile = value.toString();
                }
            } else if (key == QLatin1String("che.audio.volume_indication")) {
                if (!value.isObject()) {
                    result = LuRtc::ErrInvalidArgument;
                    continue;
                }
                // A missing interval or smooth is passed on as 0.
                const int interval = fields.value(QStringLiteral("interval")).toInt();
                const int smooth = fields.value(QStringLiteral("smooth")).toInt();
                LuRtcAudio* audio = m_audio;
                QMetaObject::invokeMethod(
                    audio, [audio, interval, smooth] { audio->setVolumeIndication(interval, smooth); },
                    Qt::QueuedConnection);
            } else if (key == QLatin1String("che.audio.set_capture_raw_audio_format")) {
                // The microphone is captured at 16 kHz mono; the block length is free.
                if (fields.value(QStringLiteral("sampleRate")).toInt() != 16000
                    || fields.value(QStringLiteral("channelCnt")).toInt() != 1
                    || fields.value(QStringLiteral("samplesPerCall")).toInt() <= 0)
                    result = LuRtc::ErrInvalidArgument;
                else
                    m_audio->setSamplesPerCall(fields.value(QStringLiteral("samplesPerCall")).toInt());
            } else if (key == QLatin1String("che.audio.start_file_as_playout")) {
                // Sound files are heard on this side only, mixed with whatever else plays.
                const QString path = fields.value(QStringLiteral("filePath")).toString();
                // A missing cycle counts as 1. playFile() can still refuse a file that exists but
                // cannot be read as WAV.
                result = path.isEmpty() || !QFileInfo(path).isFile()
                    ? LuRtc::ErrInvalidArgument
                    : playFile(path, LuRtcAudio::SoundFileSlot, false, fields.value(QStringLiteral("cycle")).toInt(1));
            } else if (key == QLatin1String("che.audio.stop_file_as_playout")) {
                // A false value is accepted and stops nothing.
                if (value.toBool()) {
                    LuRtcAudio* audio = m_audio;
                    QMetaObject::invokeMethod(
                        audio, [audio] { audio->stopFile(LuRtcAudio::SoundFileSlot); }, Qt::QueuedConnection);
                }
            } else if (key == QLatin1String("rtc.audio.mute_me") || key == QLatin1String("che.audio.mute_me")) {
                muteLocalAudioStream(value.toBool());
            } else if (key == QLatin1String("rtc.video.mute_me")) {
                muteLocalVideoStream(value.toBool());
            } else if (key == QLatin1String("che.video.local.send")) {
                // Sending is the opposite of muting, so true unmutes. A value that is no boolean
                // reads as false and therefore mutes.
                muteLocalVideoStream(!value.toBool());
            } else if (key == QLatin1String("rtc.audio.mute_peers")) {
                muteAllRemoteAudioStreams(value.toBool());
            }
        }
    }
    // Logged after the keys have been applied, so a log file named in this very call already
    // receives this line and the ones waiting before it.
    record(QStringLiteral("setParameters(%1) -> %2").arg(QString::fromUtf8(loggable(json))).arg(result));
    // The handler hears of failures too, on the calling thread.
    if (LuRtcEngineEventHandler* handler = m_handler)
        handler->onApiCallExecuted("setParameters", result);
    return result;
}

int LuRtcEngine::convertPath(const QByteArray& path, QByteArray* converted) const
{
    if (!converted || path.isEmpty())
        return LuRtc::ErrInvalidArgument;
    *converted = path;
    return LuRtc::ErrOk;
}

QString LuRtcEngine::logFilePath() const
{
    QMutexLocker locker(&m_mutex);
    return m_logFile;
}

int LuRtcEngine::registerAudioFrameObserver(LuRtcAudioFrameObserver* observer)
{
    m_audio->setObserver(observer);
    record(QStringLiteral("registerAudioFrameObserver(%1) -> 0").arg(observer ? "set" : "none"));
    return LuRtc::ErrOk;
}

// No value means that the listing failed; an empty list means that there are no devices. The read
// is fresh and is compared with the last one, so the handler may hear of a change on this thread
// before this returns. m_mutex must therefore not be held here: onDeviceChange() takes it.
std::optional<QList<LuRtcEngine::Device>> LuRtcEngine::devices(int deviceType)
{
    if (m_script.enumerateFails) {
        record(QStringLiteral("enumerateDevices(%1) -> failed").arg(deviceType));
        return std::nullopt;
    }
    ensureStarted();
    QList<Device> list;
    for (const LuRtcDeviceWatcher::Device& device : m_devices->devices(kindOf(deviceType)))
        list.append({ device.id, device.name });
    record(QStringLiteral("enumerateDevices(%1) -> %2").arg(deviceType).arg(list.size()));
    return list;
}

// Checks against the last read list, so a device plugged in a moment ago is accepted once the
// watcher has seen it.
int LuRtcEngine::setDevice(int deviceType, const QByteArray& id)
{
    ensureStarted();
    const QString text = QString::fromUtf8(id);
    const QList<LuRtcDeviceWatcher::Device> list = m_devices->lastDevices(kindOf(deviceType));
    int result = std::any_of(list.cbegin(), list.cend(), [&](const auto& device) { return device.id == text; })
        ? LuRtc::ErrOk
        : LuRtc::ErrInvalidArgument;
    // A scripted error comes after the check and turns down a listed device too.
    if (m_script.setDeviceError)
        result = m_script.setDeviceError;
    record(QStringLiteral("setDevice(%1, \"%2\") -> %3").arg(deviceType).arg(text).arg(result));
    if (result != LuRtc::ErrOk)
        return result;
    LuRtcAudio* audio = m_audio;
    if (deviceType == LuRtc::RecordingDevice) {
        m_recordingDevice = text;
        QMetaObject::invokeMethod(
            audio, [audio, text] { audio->setRecordingDevice(text); }, Qt::QueuedConnection);
    } else if (deviceType == LuRtc::PlayoutDevice) {
        m_playoutDevice = text;
        QMetaObject::invokeMethod(
            audio, [audio, text] { audio->setPlayoutDevice(text); }, Qt::QueuedConnection);
    } else {
        m_camera = text;
        m_video->setCamera(text);
    }
    return LuRtc::ErrOk;
}

// Answers the chosen device while it is listed, then the system's default, then an empty text. The
// choice outlives its device: with a chosen headset unplugged the default is answered, and after
// it returns under the same id, the headset again.
QByteArray LuRtcEngine::currentDevice(int deviceType)
{
    ensureStarted();
    const LuRtcDeviceWatcher::Kind kind = kindOf(deviceType);
    const QString selected = deviceType == LuRtc::RecordingDevice ? m_recordingDevice
        : deviceType == LuRtc::PlayoutDevice                      ? m_playoutDevice
                                                                  : m_camera;
    const QList<LuRtcDeviceWatcher::Device> list = m_devices->lastDevices(kind);
    auto listed = [&list](const QString& id) {
        return !id.isEmpty()
            && std::any_of(list.cbegin(), list.cend(), [&](const auto& device) { return device.id == id; });
    };
    if (listed(selected))
        return selected.toUtf8();
    const QString fallback = m_devices->defaultDevice(kind);
    // The default is checked too, because a scripted list can replace the devices without changing
    // the default that the sound server names.
    return listed(fallback) ? fallback.toUtf8() : QByteArray();
}

// Both ends of 0 to 255 are valid; -1 and 256 are refused without a log line. Types other than
// recording act on the playout volume.
int LuRtcEngine::setDeviceVolume(int deviceType, int volume)
{
    if (volume < 0 || volume > 255)
        return LuRtc::ErrInvalidArgument;
    if (deviceType == LuRtc::RecordingDevice)
        m_audio->setRecordingVolume(volume);
    else
        m_audio->setPlayoutVolume(volume);
    record(QStringLiteral("setDeviceVolume(%1, %2) -> 0").arg(deviceType).arg(volume));
    return LuRtc::ErrOk;
}

int LuRtcEngine::deviceVolume(int deviceType) const
{
    return deviceType == LuRtc::RecordingDevice ? m_audio->recordingVolume() : m_audio->playoutVolume();
}

// Loops until stopped, so the cycle count of 1 has no effect. The test has its own slot, apart
// from the one for sound files started through setParameters(), so each is stopped separately.
int LuRtcEngine::startPlaybackDeviceTest(const QByteArray& path)
{
    const int result = playFile(QString::fromLocal8Bit(path), LuRtcAudio::PlaybackTestSlot, true, 1);
    record(QStringLiteral("startPlaybackDeviceTest(\"%1\") -> %2").arg(QString::fromLocal8Bit(path)).arg(result));
    return result;
}

int LuRtcEngine::stopPlaybackDeviceTest()
{
    LuRtcAudio* audio = m_audio;
    QMetaObject::invokeMethod(
        audio, [audio] { audio->stopFile(LuRtcAudio::PlaybackTestSlot); }, Qt::QueuedConnection);
    record(QStringLiteral("stopPlaybackDeviceTest() -> 0"));
    return LuRtc::ErrOk;
}

// Needs neither initialize() nor a channel, so a microphone can be tried before joining.
int LuRtcEngine::startRecordingDeviceTest(int intervalMs)
{
    ensureStarted();
    LuRtcAudio* audio = m_audio;
    QMetaObject::invokeMethod(
        audio, [audio, intervalMs] { audio->setRecordingTest(true, intervalMs); }, Qt::QueuedConnection);
    record(QStringLiteral("startRecordingDeviceTest(%1) -> 0").arg(intervalMs));
    return LuRtc::ErrOk;
}

int LuRtcEngine::stopRecordingDeviceTest()
{
    LuRtcAudio* audio = m_audio;
    QMetaObject::invokeMethod(
        audio, [audio] { audio->setRecordingTest(false, 0); }, Qt::QueuedConnection);
    record(QStringLiteral("stopRecordingDeviceTest() -> 0"));
    return LuRtc::ErrOk;
}

// Called by the watcher on the thread that did the refresh: the audio thread or that of a caller
// of devices(). The handler is copied under the lock and called without it, so that it may call
// engine methods that take m_mutex, such as those that use record().
void LuRtcEngine::onDeviceChange(int kind, const QString& id, int state)
{
    LuRtcEngineEventHandler* handler;
    {
        QMutexLocker locker(&m_mutex);
        handler = m_handler;
    }
    // Holds the text for the length of the call; a receiver that needs the id longer must copy it.
    const QByteArray utf8 = id.toUtf8();
    if (kind == LuRtcDeviceWatcher::Video) {
        if (handler)
            handler->onVideoDeviceStateChanged(utf8.constData(), LuRtc::VideoCaptureDevice, state);
        return;
    }
    const int type = kind == LuRtcDeviceWatcher::Recording ? LuRtc::RecordingDevice : LuRtc::PlayoutDevice;
    if (handler)
        handler->onAudioDeviceStateChanged(utf8.constData(), type, state);
    if (state == LuRtc::DeviceUnplugged) {
        // A running capture or playout on the device that went moves to the system's default.
        LuRtcAudio* audio = m_audio;
        if (type == LuRtc::RecordingDevice)
            QMetaObject::invokeMethod(
                audio, [audio] { audio->setRecordingDevice(QString()); }, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(
                audio, [audio] { audio->setPlayoutDevice(QString()); }, Qt::QueuedConnection);
    }
}

// Replaces the whole script; an error field of 0 leaves the real result standing.
void LuRtcEngine::setScript(const Script& script)
{
    m_script = script;
}

void LuRtcEngine::setScriptedDevices(int deviceType, const std::optional<QList<Device>>& devices)
{
    ensureStarted();
    std::optional<QList<LuRtcDeviceWatcher::Device>> list;
    if (devices) {
        // Makes the list exist even when it stays empty: an empty list means no devices, while no
        // list gives the machine's own back.
        list.emplace();
        for (const Device& device : *devices)
            list->append({ device.id, device.name });
    }
    m_devices->setScriptedDevices(kindOf(deviceType), list);
}

// The handler is picked at the time of the call, so a later initialize() does not redirect a
// report still queued. The report runs on the network thread, or is dropped if there was no
// handler.
void LuRtcEngine::report(std::function<void(LuRtcEngineEventHandler*)> report)
{
    ensureStarted();
    LuRtcEngineEventHandler* handler;
    {
        QMutexLocker locker(&m_mutex);
        handler = m_handler;
    }
    QMetaObject::invokeMethod(
        m_hub,
        [handler, report] {
            if (handler)
                report(handler);
        },
        Qt::QueuedConnection);
}

QStringList LuRtcEngine::calls()
{
    QMutexLocker locker(&s_callsMutex);
    return s_calls;
}

// Lines still waiting for the log file are kept apart and survive this.
void LuRtcEngine::clearCalls()
{
    QMutexLocker locker(&s_callsMutex);
    s_calls.clear();
}

// Must be called without m_mutex held. The two locks are taken one after the other, not together.
// Calls made before a log file is named gather in m_unwritten and are written, oldest first, by
// the first record() that can open the file.
void LuRtcEngine::record(const QString& call)
{
    {
        QMutexLocker locker(&s_callsMutex);
        s_calls.append(call);
        if (s_calls.size() > s_maxCalls)
            s_calls.erase(s_calls.begin(), s_calls.begin() + (s_calls.size() - s_maxCalls));
    }
    QMutexLocker locker(&m_mutex);
    m_unwritten.append(call);
    if (m_unwritten.size() > s_maxCalls)
        m_unwritten.erase(m_unwritten.begin(), m_unwritten.begin() + (m_unwritten.size() - s_maxCalls));
    if (m_logFile.isEmpty())
        return;
    QFile file(m_logFile);
    // Judged before opening, as Truncate would make the size 0. The file may pass 2 MiB by the
    // lines of one write before the next call restarts it.
    const bool full = file.exists() && file.size() > s_maxLogBytes;
    // If the file cannot be opened, the lines stay in m_unwritten and the next call tries again.
    if (!file.open(full ? (QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)
                        : (QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)))
        return;
    // A new (or restarted) log is the user's alone, as every log of the program.
    if (file.size() == 0)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (full)
        file.write("-- log restarted: size limit reached\n");
    for (const QString& line : qAsConst(m_unwritten))
        file.write(line.toUtf8() + '\n');
    m_unwritten.clear();
}
