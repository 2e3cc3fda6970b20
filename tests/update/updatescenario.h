#pragma once

#include <QObject>
#include <QStringList>

class QPushButton;
class QTimer;

// Runs one start of the version check in a process of its own (the controller is a process-wide singleton
// that lives for one start) and plays the student's part from a script. Every step waits until its dialog
// is the one in front, writes what the student sees to stdout and presses a button:
//   dialog:<objectName>[@<page>]  the update dialog (on that page, when given)
//   box:<objectName>              the message box in front ("wideButton", "confirmButton", "cancelButton")
//   await:downloadFinished        the next end of the installer download
// Lines written: "dialog page=<n> later=<0|1>", "box <text>", "progress <received> <total>
// <page text>", "downloadFinished <0|1>", "checkVersionFinished", "exit <code>". checkVersionFinished
// ends the event loop with code 42, so that a start is told apart from a quit (code 0).
class UpdateScenario : public QObject {
    Q_OBJECT

public:
    static constexpr int s_startedExitCode = 42;
    // The environment variable that holds the script; the test program runs a scenario when it is set.
    static const char* const s_scriptVariable;

    explicit UpdateScenario(const QStringList& steps, QObject* parent = nullptr);

    // Runs the version check and the event loop; returns the loop's exit code.
    static int run();

private:
    void poll();
    bool tryStep(const QString& step);
    static void press(QPushButton* button);
    static void say(const QString& line);

    QStringList m_steps;
    QTimer* m_timer = nullptr;
    int m_downloadsFinished = 0;
    int m_downloadsAwaited = 0;
};
