#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QTemporaryDir;

// One top-level window of the program that X shows.
struct MappedWindow {
    QString id;
    QRect geometry;
};

// Runs the real program in a working folder of its own and plays the student from outside, through
// the X server alone: the windows it maps (xdotool), mouse clicks and typed keys (xdotool) and
// pictures of the screen (ImageMagick). It also reads what the program leaves on disk: its logs and
// its settings under the XDG folders of the test.
class ProgramDriver : public QObject {
    Q_OBJECT

public:
    // Window sizes of the program on a 1920 x 1080 screen.
    static const QSize s_mainWindowSize;
    static const QSize s_updateDialogSize;
    static const QSize s_messageBoxSize;
    // The wait overlay, a window of its own over the page area (below the 20-pixel title bar).
    static const QSize s_waitOverlaySize;

    explicit ProgramDriver(QObject* parent = nullptr);
    ~ProgramDriver() override;

    // Writes LuServer.ini for the release group with this API address into the working folder.
    void setServerApi(const QString& api);
    void setEnvironment(const QString& name, const QString& value);
    bool start();
    void kill();
    // Waits for the program to end by itself.
    bool waitForExit(int timeoutMs);
    QProcess& process() { return m_program; }
    QString workingFolder() const { return m_folder; }
    // What the program wrote to stdout and stderr.
    QString output() const;
    // After a failed test: a screenshot named after the test function and the program's last output.
    void reportFailure() const;

    // The windows shown right now. Every poll also notes whether the main window was ever shown.
    QList<MappedWindow> mappedWindows();
    bool mainWindowEverMapped() const { return m_sawMainWindow; }
    // Polls (in small steps, up to the deadline) until a window of that size is shown; its geometry.
    std::optional<MappedWindow> waitForWindow(const QSize& size, int timeoutMs = 15000);
    bool waitForNoWindow(const QSize& size, int timeoutMs = 10000);
    // Waits until the program has logged the answers of that many schedule loads (one per sign-in)
    // and its wait overlay is gone: from then on the student frame takes clicks.
    bool waitForSchedule(int answers, int timeoutMs = 20000);
    // Polls the windows (so that a short-lived main window is seen) while waiting for the condition.
    bool waitUntil(const std::function<bool()>& condition, int timeoutMs);

    // Without a window manager X gives the keyboard to the window under the pointer.
    static bool pointAt(const QPoint& screenPosition);
    static bool click(const QPoint& screenPosition);
    static bool type(const QString& text);
    static bool key(const QString& keyName);
    // A picture of the whole screen, kept as <name>.png in the screenshot folder.
    static QImage screenshot(const QString& name);

    // The logs of the program, every user's file of that kind together.
    static QString debugLog();
    static QString errorLog();
    static QString programDataFolder();
    static QString programConfigFolder();
    static QString programCacheFolder();
    // Every file under the user's folders of this test (home, XDG folders, temporary folder) that
    // holds the text.
    static QStringList filesHolding(const QByteArray& text);
    // The folders and files under the program's own folders (data, configuration, cache) that others
    // than the user may enter, list or read; with their modes.
    static QStringList openToOthers();
    // A value of the student's settings file (LuStudent.ini), as text; empty when absent.
    static QString studentSetting(const QString& key);
    // Signs in on the sign-in page as a student does: a click into the telephone field (which then
    // has the keys, however far the page has come in setting itself up), the phone, Return, the
    // code, Return.
    static bool typeSignIn(const QString& phone, const QString& code);
    // Forgets the previous runs: settings, head picture, logs.
    static void resetProfile();

private:
    static QString runTool(const QString& tool, const QStringList& arguments, bool* ok = nullptr, int timeoutMs = 5000);
    static QString readLogs(const QString& suffix);

    QProcess m_program;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    bool m_sawMainWindow = false;
};
