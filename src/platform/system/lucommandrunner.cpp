/*
 * Runs a program and waits for it in the calling thread, or lets an installed script answer
 * instead. Both ways are logged first, so the log looks the same under a script.
 */
#include "platform/system/lucommandrunner.h"

#include "platform/system/lusystemcalllog.h"

#include <QMutex>
#include <QMutexLocker>
#include <QProcess>

namespace {
QMutex& scriptMutex()
{
    static QMutex s_mutex;
    return s_mutex;
}

LuCommandRunner::Script& currentScript()
{
    static LuCommandRunner::Script s_script;
    return s_script;
}
} // namespace

LuCommandResult LuCommandRunner::run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    const QStringList call = QStringList { program } + arguments;
    LuSystemCallLog::record(QStringLiteral("run ") + call.join(QLatin1Char(' ')));

    // Copied under the lock and called outside it, so a script may itself call run or setScript
    // without a deadlock.
    Script script;
    {
        QMutexLocker locker(&scriptMutex());
        script = currentScript();
    }
    if (script)
        return script(program, arguments);

    LuCommandResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // A program that reads its input meets the end of file at once instead of waiting for it.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(timeoutMs < 0 ? -1 : timeoutMs))
        return result;
    result.started = true;
    if (!process.waitForFinished(timeoutMs < 0 ? -1 : timeoutMs)) {
        process.kill();
        // Waits until the killed process is gone; output written before the kill is still
        // returned, with finished left false.
        process.waitForFinished(-1);
        result.standardOutput = process.readAllStandardOutput();
        return result;
    }
    // A crash counts as not finished, although the process has ended.
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.standardOutput = process.readAllStandardOutput();
    return result;
}

void LuCommandRunner::setScript(Script script)
{
    QMutexLocker locker(&scriptMutex());
    currentScript() = std::move(script);
}
