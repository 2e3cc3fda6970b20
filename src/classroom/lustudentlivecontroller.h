#pragma once

#include <QObject>

// The process-wide live-class controller. GUI thread only.
class LuStudentLiveController : public QObject {
    Q_OBJECT

public:
    // Created without parent on the first call. Never null.
    static LuStudentLiveController* instance();
    // Deletes the controller when it exists; a later instance() creates a new one.
    static void destroyInstance();

    // Leaves the live class. Every step runs whether or not a class is open, so it may be called at
    // any time; no result.
    void quit();

private:
    LuStudentLiveController();
    ~LuStudentLiveController() override = default;

    // Copies the engine's log beside itself and uploads the copy; the copy is removed and the class
    // exit reported once the upload has answered, whatever its outcome.
    void uploadEngineLog();

    static LuStudentLiveController* s_instance;
};
