#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// Outcome of one external command.
struct LuCommandResult {
    bool started = false; // the program could be started
    bool finished = false; // it ended within the time limit (a program that did not is killed)
    int exitCode = -1; // meaningful only when finished
    QByteArray standardOutput;
};

// Runs external programs as a program name and an argument list, never through a shell, so an
// argument is never parsed as shell syntax. Every call is written to LuSystemCallLog. Tests may put
// a script in place of the real programs.
class LuCommandRunner {
public:
    using Script = std::function<LuCommandResult(const QString& program, const QStringList& arguments)>;

    // Waits at most timeoutMs for the program to end (a negative value waits without limit).
    static LuCommandResult run(const QString& program, const QStringList& arguments, int timeoutMs);

    // Answers every later call from the script instead of starting a program; an empty script
    // restores real execution.
    static void setScript(Script script);
};
