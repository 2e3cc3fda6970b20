/*
 * Wraps the process-wide engine in calls that check text lengths in bytes, forward to the engine
 * and turn its code into a bool or pass it on. Some calls go straight to the engine; others build
 * a small JSON object and send it through setParameter, which borrows the parameter interface for
 * that one call. Initialise with an App ID before joining, and set the event receiver again after
 * each LeaveChannel, since leaving clears it. The receiver is kept in the event handler, not here.
 * Most calls create the engine when it is missing, so teardown and the sound-file calls ask for an
 * existing one first.
 */
#include "engine/agoraobject.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include "engine/agoraeventdispatcher.h"
#include "engine/cagengineeventhandler.h"
#include "core/luserversettings.h"
#include "platform/rtc/lurtcengine.h"
#include "platform/rtc/lurtcmediaengine.h"
#include "platform/rtc/lurtcparameters.h"

namespace {
// The App ID of the last successful initialisation.
QString s_appId;

// Index of the test and release IDs among the configured App IDs.
constexpr int s_testAppIdIndex = 0;
constexpr int s_releaseAppIdIndex = 1;
// Longest texts the engine takes (its buffers less the terminating zero).
constexpr int s_maxShortText = 127;
constexpr int s_maxPathText = 259;
// Longest parameter text the engine takes.
constexpr int s_maxParameterText = 511;
// Answers of this wrapper itself, given without the engine having been asked; both are negative,
// so neither can pass for the engine's 0.
constexpr int s_noParameterInterface = -7;
constexpr int s_badText = -2;

// The id and the Interface type must belong together, because the cast from void* checks nothing:
// 3 goes with LuRtcParameters, 4 with LuRtcMediaEngine. A non-null result must be given back with
// release() by the caller.
template <typename Interface> Interface* queryInterface(LuRtcEngine* engine, int id)
{
    void* result = nullptr;
    if (!engine || engine->queryInterface(id, &result) != 0)
        return nullptr;
    return static_cast<Interface*>(result);
}
} // namespace

QString AgoraObject::SelectAppId()
{
    switch (LuServerSettings::serverModel()) {
    case 0:
        qDebug() << "测试服 testAppID ";
        return LuServerSettings::rtcAppId(s_testAppIdIndex);
    case 1:
        qDebug() << "正式服 releaseAppID ";
        return LuServerSettings::rtcAppId(s_releaseAppIdIndex);
    // Mode 2 differs from mode 0 only in its label; both read index 0, as does an unknown mode
    // such as 7.
    case 2:
        qDebug() << "灰度服 testAppID ";
        return LuServerSettings::rtcAppId(s_testAppIdIndex);
    default:
        qDebug() << "默认测试服 testAppID ";
        return LuServerSettings::rtcAppId(s_testAppIdIndex);
    }
}

AgoraObject* AgoraObject::Instance(const QString& appId)
{
    AgoraObject* wrapper = instance();
    LuRtcEngine* engine = LuRtcEngine::create();
    // The test is for a null text, not an empty one: an empty but non-null App ID goes on to
    // initialize.
    if (appId.isNull())
        return wrapper;
    if (!engine)
        return nullptr;

    LuRtcEngine::Context context;
    context.appId = appId.toLocal8Bit();
    // The limit counts encoded bytes, not characters: 64 characters of two bytes each make 128 and
    // are refused before the engine sees them.
    if (context.appId.size() > s_maxShortText)
        return nullptr;
    context.eventHandler = CAGEngineEventHandler::instance();
    context.flag = true;
    if (engine->initialize(context) != 0)
        return nullptr;
    // Reached only after the engine has accepted the ID, so a refused one leaves the earlier value
    // in place.
    s_appId = appId;
    return wrapper;
}

AgoraObject::AgoraObject()
{
    // The engine's threads must end before the application object goes, also where nobody calls
    // destroyInstance.
    static bool s_postRoutineAdded = false;
    // The flag outlives the wrapper, so one created again after destroyInstance does not register
    // the routine a second time.
    if (!s_postRoutineAdded) {
        s_postRoutineAdded = true;
        qAddPostRoutine(&AgoraObject::destroyInstance);
    }
}

AgoraObject::~AgoraObject()
{
    // LeaveChannel fetches the engine through GetRtcEngine, which would create one just to shut it
    // down; the test for an existing engine prevents that.
    if (LuRtcEngine::existing())
        LeaveChannel();
    // Also needed when there was no engine and LeaveChannel was skipped. It clears the handler's
    // dispatcher pointer as well, which would otherwise dangle once the dispatcher is destroyed
    // below.
    CAGEngineEventHandler::instance()->setReceiver(nullptr);
    // The engine's threads end first, so that no report is posted after the dispatcher has gone.
    LuRtcEngine::release();
    AgoraEventDispatcher::destroyInstance();
    s_appId.clear();
}

LuRtcEngine* AgoraObject::GetRtcEngine()
{
    return LuRtcEngine::create();
}

void AgoraObject::SetEventReceiver(QObject* receiver)
{
    CAGEngineEventHandler::instance()->setReceiver(receiver);
}

// Answers null once the receiver has been destroyed, as the handler holds it in a guarded pointer.
QObject* AgoraObject::GetEventReceiver() const
{
    return CAGEngineEventHandler::instance()->receiver();
}

bool AgoraObject::SetLogFile(const QString& path)
{
    if (path.isNull())
        return true;
    LuRtcEngine* engine = GetRtcEngine();
    if (!engine)
        return false;
    QByteArray utf8 = path.toUtf8();
    // Measured in UTF-8 bytes before conversion: 86 characters of three bytes make 258 and pass,
    // 87 make 261 and fail.
    if (utf8.size() > s_maxPathText)
        return false;
    // Replacing single bytes is sound in UTF-8, where no byte of a multi-byte character equals a
    // backslash.
    utf8.replace('\\', '/');
    QByteArray converted;
    // A failed conversion is not an error here: the path with forward slashes is used as it is.
    // PlaySoundFile, in contrast, gives up.
    if (engine->convertPath(utf8, &converted) != 0)
        converted = utf8;
    QJsonObject parameter;
    parameter.insert(QStringLiteral("rtc.log_file"), QString::fromUtf8(converted));
    return setParameter(parameter) == 0;
}

// Serialises the object to compact JSON and hands it over as one text. The interface is queried
// anew on each call and released before returning, so no reference is held between calls.
int AgoraObject::setParameter(const QJsonObject& parameter)
{
    auto* parameters = queryInterface<LuRtcParameters>(GetRtcEngine(), 3);
    if (!parameters)
        return s_noParameterInterface;
    const QByteArray text = QJsonDocument(parameter).toJson(QJsonDocument::Compact);
    // The limit applies to the whole JSON text, keys and punctuation included:
    // {"rtc.audio.mute_me":true} counts as 26 bytes. A longer text than allowed gives -2 without
    // reaching the engine, yet still passes the release below.
    const int result = text.size() > s_maxParameterText ? s_badText : parameters->setParameters(text);
    parameters->release();
    return result;
}

bool AgoraObject::JoinChannel(const QString& channelName, uint uid)
{
    LuRtcEngine* engine = GetRtcEngine();
    const QByteArray name = channelName.toLocal8Bit();
    if (!engine || name.size() > s_maxShortText)
        return false;
    if (engine->joinChannel(nullptr, name.constData(), nullptr, uid) != 0)
        return false;
    // Stored only after the engine accepted the join, so a failed attempt keeps the previous name.
    m_channelName = channelName;
    return true;
}

bool AgoraObject::JoinSubChannel(const QString& channelName, uint uid)
{
    LuRtcEngine* engine = GetRtcEngine();
    const QByteArray name = channelName.toLocal8Bit();
    // The limit is 259 bytes here against 127 in JoinChannel, so a 200-byte name passes this test
    // but not that one.
    if (!engine || name.size() > s_maxPathText)
        return false;
    // The handler is passed explicitly, so both channels report to the one receiver.
    const int result
        = engine->joinSecondChannel(nullptr, name.constData(), nullptr, uid, CAGEngineEventHandler::instance());
    if (result != 0) {
        qDebug() << "joinsubchannel error = " << result;
        return false;
    }
    // Shares the field with JoinChannel: GetChanelName gives the name of whichever join succeeded
    // last.
    m_channelName = channelName;
    return true;
}

bool AgoraObject::LeaveChannel()
{
    LuRtcEngine* engine = GetRtcEngine();
    if (!engine)
        return false;
    engine->stopPreview();
    const bool left = engine->leaveChannel() == 0;
    // Happens even when the engine refuses to leave. Reports arriving from now on are dropped,
    // while those already posted keep the receiver they were posted with.
    SetEventReceiver(nullptr);
    return left;
}

bool AgoraObject::EnableVideo(bool enable)
{
    LuRtcEngine* engine = GetRtcEngine();
    if (!engine)
        return false;
    const int result = enable ? engine->enableVideo() : engine->disableVideo();
    // Changes only on success, so IsVideoEnabled tells the last state the engine accepted.
    if (result == 0)
        m_videoEnabled = enable;
    return result == 0;
}

bool AgoraObject::LocalVideoPreview(WId window, bool on)
{
    LuRtcEngine* engine = GetRtcEngine();
    if (!engine)
        return false;
    if (!on)
        return engine->stopPreview() == 0;
    LuRtcVideoCanvas canvas;
    canvas.view = window;
    canvas.renderMode = LuRtc::RenderHidden;
    canvas.uid = 0;
    // The canvas is handed over before the preview starts, so the engine already knows the window
    // when it begins to draw.
    engine->setupLocalVideo(canvas);
    return engine->startPreview() == 0;
}

bool AgoraObject::EnableLastmileTest(bool enable)
{
    LuRtcEngine* engine = GetRtcEngine();
    if (!engine)
        return false;
    return (enable ? engine->enableLastmileTest() : engine->disableLastmileTest()) == 0;
}

int AgoraObject::RegisterAudioFrameObserver(LuRtcAudioFrameObserver* observer)
{
    LuRtcEngine* engine = GetRtcEngine();
    if (!engine)
        return -1;
    auto* media = queryInterface<LuRtcMediaEngine>(engine, 4);
    QJsonObject format;
    format.insert(QStringLiteral("sampleRate"), 16000);
    format.insert(QStringLiteral("channelCnt"), 1);
    format.insert(QStringLiteral("mode"), 0);
    // At 16000 samples a second in one channel, 320 samples are 20 ms of sound per call.
    format.insert(QStringLiteral("samplesPerCall"), 320);
    // Sent before the observer is registered, so that the format has been requested by the time
    // its first call comes. The returned code comes from the registration alone.
    setParameter(QJsonObject { { QStringLiteral("che.audio.set_capture_raw_audio_format"), format } });
    if (!media)
        return -1;
    const int result = media->registerAudioFrameObserver(observer);
    media->release();
    return result;
}

int AgoraObject::EnableAudioVolumeIndication(int interval, int smooth)
{
    if (!GetRtcEngine())
        return -1;
    QJsonObject indication;
    // An interval of -5 is sent as 0, while smooth goes through unchanged.
    indication.insert(QStringLiteral("interval"), qMax(0, interval));
    indication.insert(QStringLiteral("smooth"), smooth);
    return setParameter(QJsonObject { { QStringLiteral("che.audio.volume_indication"), indication } });
}

int AgoraObject::PlaySoundFile(int, const QString& filePath, int, double, double, int, bool)
{
    // Asks for an existing engine only, so playing a sound never brings one to life.
    LuRtcEngine* engine = LuRtcEngine::existing();
    if (!engine)
        return -1;
    const QByteArray utf8 = filePath.toUtf8();
    if (utf8.isEmpty() || utf8.size() > s_maxPathText)
        return s_badText;
    QByteArray converted;
    if (engine->convertPath(utf8, &converted) != 0)
        return s_badText;
    QJsonObject playout;
    // The rest of the JSON text takes 93 bytes, so a converted path of 259 bytes with nothing to
    // escape makes 352, well within the 511 that setParameter allows.
    playout.insert(QStringLiteral("filePath"), QString::fromUtf8(converted));
    playout.insert(QStringLiteral("loopback"), true);
    playout.insert(QStringLiteral("replace"), false);
    // Fixed at one pass; the loop count given by the caller has no effect.
    playout.insert(QStringLiteral("cycle"), 1);
    return setParameter(QJsonObject { { QStringLiteral("che.audio.start_file_as_playout"), playout } });
}

void AgoraObject::StopSoundFile()
{
    if (!LuRtcEngine::existing())
        return;
    setParameter(QJsonObject { { QStringLiteral("che.audio.stop_file_as_playout"), true } });
}

bool AgoraObject::MuteLocalAudio(bool mute)
{
    // Two parameters make up the mute, and the second is sent only if the first was accepted. True
    // therefore means both took effect; false may leave the first one set.
    return setParameter(QJsonObject { { QStringLiteral("rtc.audio.mute_me"), mute } }) == 0
        && setParameter(QJsonObject { { QStringLiteral("che.audio.mute_me"), mute } }) == 0;
}

bool AgoraObject::MuteLocalVideo(bool mute)
{
    // The second parameter says whether to send, so it takes the opposite value: muting sets it to
    // false.
    return setParameter(QJsonObject { { QStringLiteral("rtc.video.mute_me"), mute } }) == 0
        && setParameter(QJsonObject { { QStringLiteral("che.video.local.send"), !mute } }) == 0;
}

bool AgoraObject::MuteAllRemoteAudio(bool mute)
{
    return setParameter(QJsonObject { { QStringLiteral("rtc.audio.mute_peers"), mute } }) == 0;
}

bool AgoraObject::SetClientRole(int role)
{
    LuRtcEngine* engine = GetRtcEngine();
    return engine && engine->setClientRole(role, nullptr) == 0;
}

bool AgoraObject::SetChannelProfile(int profile)
{
    LuRtcEngine* engine = GetRtcEngine();
    return engine && engine->setChannelProfile(profile) == 0;
}

QString AgoraObject::GetSDKVersion()
{
    return LuRtcEngine::version();
}
