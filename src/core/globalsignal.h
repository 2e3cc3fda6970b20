#pragma once

#include <QObject>

#include "core/luafterclasspageenum.h"
#include "core/luminemenubuttonenum.h"
#include "core/lusingleton.h"
#include "core/luuseractionbuttonenum.h"

// The application-wide hub through which pages of different areas switch each other without
// knowing each other. GUI thread only: emitters and receivers meet through direct connections, so
// a receiver has acted before the emitting call returns. The one hub is created by the first
// instance() call.
class GlobalSignal : public QObject, public LuSingleton<GlobalSignal> {
    Q_OBJECT

signals:
    // Asks the navigation bar to behave exactly as if the area's button had been clicked.
    void userActionButtonClick(LuUserActionButtonEnum action);
    // Relays the navigation bar's own click, after the frame has switched its page.
    void userActionButtonClicked(LuUserActionButtonEnum action);
    void mineMenuButtonClick(LuMineMenuButtonEnum page);
    void afterClassPageChange(LuAfterClassPageEnum page);
    // Restarts the homework.
    void startSubject();
    void startDeviceTest();
    // The service refused the student's token: a running class ends at once, while the student's
    // records are still there to close it with.
    void leaveClassRequested();
    // The student was signed out (token and records forgotten): the sign-in page comes up.
    void signedOut();

private:
    friend class LuSingleton<GlobalSignal>;

    GlobalSignal();
};
