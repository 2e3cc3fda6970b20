/*
 * Creates the real-time engine on demand and passes it an App ID and a log path. The engine
 * pointer belongs to the file, not to the wrapper, so Instance and GetRtcEngine share one engine
 * whichever runs first. A failed creation leaves the pointer null, and the next call tries again.
 * SelectAppId only picks an ID; it takes effect when handed to Instance.
 */
#include "classroom/agoraobject.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/luserversettings.h"
#include "platform/rtc/lurtcengine.h"

namespace {
AgoraObject* g_wrapper = nullptr;
LuRtcEngine* g_engine = nullptr;
// The App ID of the last successful initialisation.
QString g_appId;

// Index of the test and release IDs among the configured App IDs.
constexpr int TestAppIdIndex = 0;
constexpr int ReleaseAppIdIndex = 1;
// Buffer sizes of the engine's text arguments, terminating zero included.
constexpr int AppIdBufferSize = 128;
constexpr int PathBufferSize = 260;
} // namespace

QString AgoraObject::SelectAppId()
{
    switch (LuServerSettings::serverModel()) {
    case 0:
        qDebug() << "测试服 testAppID ";
        return LuServerSettings::rtcAppId(TestAppIdIndex);
    case 1:
        qDebug() << "正式服 releaseAppID ";
        return LuServerSettings::rtcAppId(ReleaseAppIdIndex);
    case 2:
        qDebug() << "灰度服 testAppID ";
        return LuServerSettings::rtcAppId(TestAppIdIndex);
    // An unknown mode, say 7, gets the test ID and never the release ID.
    default:
        qDebug() << "默认测试服 testAppID ";
        return LuServerSettings::rtcAppId(TestAppIdIndex);
    }
}

AgoraObject* AgoraObject::Instance(const QString& appId)
{
    if (!g_wrapper)
        g_wrapper = new AgoraObject;
    if (!g_engine)
        g_engine = LuRtcEngine::create();
    // Tests for null, not for empty: an empty but non-null text goes on to initialize. The wrapper
    // is returned here even when the engine could not be created.
    if (appId.isNull())
        return g_wrapper;
    if (!g_engine)
        return nullptr;

    LuRtcEngine::Context context;
    // At most 127 bytes, which leaves room for the terminating zero in 128.
    context.appId = appId.toLocal8Bit().left(AppIdBufferSize - 1);
    context.flag = true;
    if (g_engine->initialize(context) != 0)
        return nullptr;
    g_appId = appId;
    return g_wrapper;
}

LuRtcEngine* AgoraObject::GetRtcEngine()
{
    if (!g_engine)
        g_engine = LuRtcEngine::create();
    return g_engine;
}

bool AgoraObject::SetLogFile(const QString& path)
{
    if (path.isNull())
        return true;
    LuRtcEngine* engine = GetRtcEngine();
    if (!engine)
        return false;
    QByteArray utf8 = path.toUtf8().left(PathBufferSize - 1);
    utf8.replace('\\', '/');
    QByteArray converted;
    // A failed conversion is not fatal: the slashed path is used as it is.
    if (engine->convertPath(utf8, &converted) != 0)
        converted = utf8;
    QJsonObject parameter;
    parameter.insert(QStringLiteral("rtc.log_file"), QString::fromUtf8(converted));
    return engine->setParameters(QJsonDocument(parameter).toJson(QJsonDocument::Compact)) == 0;
}
