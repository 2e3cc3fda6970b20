#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include "core/lusingleton.h"
#include "model/principlesdata.h"

class QTimer;
class LuStudentLiveWidget;

// The courseware bridge: parses the courseware page's messages (one JSON object each, keyed by
// "msgTag") and carries them out with the animation overlay, the live-class controller, the
// classroom socket and the sound effects: volume monitoring, evaluation, count-downs, sounds,
// awards, choices and the stage. One per process, GUI thread only.
//
// Geometry: the page's coordinates are pixels of the courseware view; overlays and the stage are
// placed in the main window's coordinates (the overlay's), wherever the window stands on the screen.
class LuWebChannelBridgeController : public QObject, public LuSingleton<LuWebChannelBridgeController> {
    Q_OBJECT

public:
    // Bounds of the numbers that come from the page before they become timers or counts.
    static constexpr int maxDelayMs = 10 * 60 * 1000;
    static constexpr int maxReports = 10000;
    static constexpr int maxPrinciples = 500;
    // Longest part of a page's message that goes into a log line.
    static constexpr int maxLoggedLength = 2000;

    LuStudentLiveWidget* liveWidget() const;
    // Parses and dispatches one message; true for every JSON object that has "msgTag".
    bool translateMessageFromJsonStr(const QString& text);
    // The microphone ring at a point of the courseware view, the volume bars gap pixels to its right
    // (a width / 11 when gap is 0).
    void placeMicrophoneAnimation(int durationMs, float centreX, float centreY, float gap);
    // Stops the volume monitor and drops every delayed step (prepare delays, count-overs, awards) of
    // the class being left.
    void stopClassTimers();

public slots:
    // Stores the live screen on which the bridge plays its animations; nothing else.
    void setLiveWidget(LuStudentLiveWidget* widget);
    // Reports the loudest microphone level to the page every interval seconds, count times; prepare
    // seconds of count-down with the prompt first when prepare is 1 or more. No interval, no monitor.
    void monitorVolume(
        float interval, int count, float centreX, float centreY, float gap, int prepare, const QString& prompt);
    void onMonitortimeout();
    // Scores the word (or else the sentence) spoken within time seconds, after prepare seconds of
    // count-down when prepare is 1 or more.
    void evaluate(const QString& word, const QString& sentence, int time, float centreX, float centreY, int prepare,
        bool needResult, const PrinciplesDataList& principles);
    // Three seconds of count-down with the prompt; with needCountOver non-zero the page hears
    // webapi.countOver after it.
    void countDown(int start, int needCountOver, const QString& prompt);
    // Diamonds for a student: the title's effect ("Good job", "Nice try"), the award frames at the
    // student's tile, then the count in the room data and, with broadcast, on the classroom socket.
    void award(int awardCount, const QString& title, int userId, bool broadcast = false, int total = 0);
    // total non-zero: the student's count becomes total; otherwise added is added. Stored and shown.
    void updateAwardCount(int userId, int added, int total = 0);
    void choice(int select);
    // A student goes on the stage at rect (page pixels) or leaves it; user 0 or below: everyone leaves.
    void stage(int stageIndex, int userId, const QRect& rect, bool onStage = true);
    // The right-choice burst at a point of the page, then the award.
    void choiceWin(int awardCount, float centreX, float top);

private:
    friend class LuSingleton<LuWebChannelBridgeController>;

    LuWebChannelBridgeController();

    // The courseware view's rectangle in the coordinates of a widget (the overlay when null).
    QRect viewRect(QWidget* in = nullptr) const;
    // A number of seconds from the page as whole milliseconds within [0, maxDelayMs].
    static int delayMs(double seconds);
    static int ownUserId();

    QTimer* m_monitorTimer = nullptr;
    int m_monitorCount = 0;
    int m_monitorIndex = 1;
    QPointer<LuStudentLiveWidget> m_live;
    // The context of every delayed step of the class.
    QObject* m_classContext = nullptr;
};
