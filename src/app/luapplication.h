#pragma once

#include <memory>

#include <QApplication>

class QLockFile;

// The application object. Only one copy of the program runs per user: the first copy holds a lock
// file in the user's runtime folder for as long as it runs.
class LuApplication : public QApplication {
    Q_OBJECT

public:
    // argc is kept by reference by Qt and must outlive the object.
    LuApplication(int& argc, char** argv);
    ~LuApplication() override;

    // True when another copy of the program holds the single-instance lock.
    bool isRunning() const;

    bool notify(QObject* receiver, QEvent* event) override;

    // The start-up sequence; returns the event loop's exit code.
    int run();

    // Qt's own texts (the buttons and labels of its dialogs) in Chinese, from the translations that
    // come with Qt. False, with a warning, when they are not installed: Qt then speaks English.
    static bool installQtTranslations();

private:
    std::unique_ptr<QLockFile> m_instanceLock;
    bool m_locked = false;
};
