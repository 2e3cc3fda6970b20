#include "platform/rtc/lurtcengine.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRegularExpression>

namespace {
QMutex g_callsMutex;
QStringList g_calls;
} // namespace

LuRtcEngine* LuRtcEngine::create()
{
    static LuRtcEngine* engine = new LuRtcEngine;
    return engine;
}

QString LuRtcEngine::version()
{
    return QStringLiteral("lu-rtc-standin 1.0");
}

int LuRtcEngine::initialize(const Context& context)
{
    static const QRegularExpression appIdPattern(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    const bool valid = appIdPattern.match(QString::fromLatin1(context.appId)).hasMatch();
    // The App ID is a credential of the deployment: the log names only whether it was accepted.
    record(QStringLiteral("initialize(handler=%1, flag=%2) -> %3")
               .arg(context.eventHandler ? QStringLiteral("set") : QStringLiteral("none"))
               .arg(context.flag ? 1 : 0)
               .arg(valid ? 0 : 101));
    if (!valid)
        return 101;
    QMutexLocker locker(&mutex);
    initialized = true;
    handler = context.eventHandler;
    return 0;
}

bool LuRtcEngine::isInitialized() const
{
    QMutexLocker locker(&mutex);
    return initialized;
}

int LuRtcEngine::setParameters(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) {
        record(QStringLiteral("setParameters(%1) -> 2").arg(QString::fromUtf8(json)));
        return 2;
    }
    const QJsonObject object = document.object();
    const QJsonValue logPath = object.value(QStringLiteral("rtc.log_file"));
    if (logPath.isString()) {
        QMutexLocker locker(&mutex);
        logFile = logPath.toString();
    }
    record(QStringLiteral("setParameters(%1) -> 0").arg(QString::fromUtf8(json)));
    return 0;
}

int LuRtcEngine::convertPath(const QByteArray& path, QByteArray* converted) const
{
    if (!converted || path.isEmpty())
        return 2;
    *converted = path;
    return 0;
}

QString LuRtcEngine::logFilePath() const
{
    QMutexLocker locker(&mutex);
    return logFile;
}

QStringList LuRtcEngine::calls()
{
    QMutexLocker locker(&g_callsMutex);
    return g_calls;
}

void LuRtcEngine::clearCalls()
{
    QMutexLocker locker(&g_callsMutex);
    g_calls.clear();
}

void LuRtcEngine::record(const QString& call)
{
    {
        QMutexLocker locker(&g_callsMutex);
        g_calls.append(call);
    }
    QMutexLocker locker(&mutex);
    unwritten.append(call);
    if (logFile.isEmpty())
        return;
    QFile file(logFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    for (const QString& line : qAsConst(unwritten))
        file.write(line.toUtf8() + '\n');
    unwritten.clear();
}
