#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "live/categoryenum.h"
#include "core/lusingleton.h"
#include "model/principlesdata.h"

class AgoraObject;
class LuAudioFrameObserver;
class LuSkegnEvaluation;
class LuStudentVideoWidget;
class LuWebEngineView;
class QTimer;
class WebEngineShortCutEventFilter;
struct LuWebSocketLoginData;

// The process-wide live-class controller: enters the classroom once the classroom socket has the
// lesson ready (courseware page, tiles, speech kit, real-time channel), drives the courseware page
// through its webapi functions, scores spoken answers with the in-class evaluator, follows the
// engine's events, shows awards, ends the class, and leaves it in one fixed order. GUI thread only;
// the evaluator lives on the live evaluation thread and the observer emits on the engine's audio
// thread.
//
// Created without parent on the first instance() call; the first creation of the run also installs
// the sleep filter on the application. destroyInstance() leaves the channel on the way.
class LuStudentLiveController : public QObject, public LuSingleton<LuStudentLiveController> {
    Q_OBJECT

public:
    // Longest channel name, in bytes of the local 8-bit form, that the engine takes whole.
    static constexpr int maxChannelNameBytes = 127;
    // Seats of the live screen.
    static constexpr int maxStudentCount = 4;
    // The longest recording of an in-class evaluation.
    static constexpr int maxEvaluationMs = 10 * 60 * 1000;
    // The longest wait for the page's answer to a page turn before the next turn goes out.
    static constexpr int pageTurnAnswerMs = 5000;

    // Joins the channel with the local video on the surface; false when the preview or the join is
    // refused.
    bool joinChannel(QWidget* videoSurface, const QString& channelName, uint uid);
    // The local video set-up alone; the engine's answer.
    int setUpLocalVideo(QWidget* videoSurface, uint uid);
    int startPreview(QWidget* videoSurface, uint uid);

    // Hands the class state to the courseware page: webapi.passInformation with the room, the own
    // seat, the class clock and the stage index.
    void passInformation(LuWebEngineView* view);
    // webapi.volumeFeedback with the volume and the report index.
    void volumeFeedback(LuWebEngineView* view, long volume, long index);
    // webapi.countOver with the count-down's start.
    void countOver(LuWebEngineView* view, int start);
    // webapi.evaluateResult with the score and the total, each in six significant digits.
    void evaluateResult(LuWebEngineView* view, float result, float total);
    // The courseware's current position: pageTo(view, -1, 0).
    void getCoursewarePageInfo(LuWebEngineView* view);
    void nextPageButtonClicked(LuWebEngineView* view);
    void lastPageButtonClicked(LuWebEngineView* view);

    // Records the channel's microphone for durationMs and scores it against the reference text.
    // With needResult the page hears the score; otherwise the first principle that the score reaches
    // gives its award.
    void startSpeechEvaluation(int durationMs, const QString& refText, CategoryENUM category, bool needResult,
        const PrinciplesDataList& principles);
    void abortSpeechEvaluation();
    // The own award reported to the service; its answer is not awaited.
    void sendAwardRequest(int awardCount);
    // The end-class request of the current lesson, on the request thread; its answer is not awaited.
    void sendEndClassRequest();
    // The highest local microphone level since the last call; resets it to 0.
    int takeMaxVolume();

    // The seat (0 to 3) whose tile carries the user id; 0 when none does.
    int studentIndexOf(int userId) const;
    // The student tile that carries the user id, or null.
    LuStudentVideoWidget* studentVideoWidgetOf(int userId) const;
    // Brings every student's video surface back from the stage.
    void resetStudentVideoWidgets();

    // For tests: the evaluator (on its thread) and the observer of the recorded audio.
    LuSkegnEvaluation* evaluation() const { return m_evaluation; }
    LuAudioFrameObserver* audioFrameObserver() const { return m_observer; }

public slots:
    // The classroom socket's verdict on the entry: true enters the live class, false goes back to
    // the student frame. Hides the wait overlay in every case.
    void shouldEnterLiveRoom(bool ok);
    // Always true.
    bool leaveChannel();
    // Leaves the live class: every step, whatever the order of events that led here. A class already
    // left (no live room, no classroom session) is not left again: nothing happens then.
    void quit();
    // The end of the class: leaves it, tells the service, then asks where to go. Once per class.
    void classEnd();
    void onWebSocketLoginDataUpdate(LuWebSocketLoginData& data);
    // An award announced by the classroom: awardCount awards were added, total the student's sum.
    void award(int userId, int awardCount, int total);
    // Turns the page. One turn at a time is on its way to the page; the turns that come meanwhile
    // are coalesced into the newest, which goes out once the page has answered (or the answer is
    // given up after pageTurnAnswerMs).
    void pageTo(LuWebEngineView* view, int pageIndex, int pageStep);
    void choice(LuWebEngineView* view, const QString& text);
    // A classroom broadcast (msgTags 3000 to 4999) for the page's message listeners, as data.
    void broadcastMessage(LuWebEngineView* view, const QString& text);
    void onEvaluationFinished(bool ok, float score);

signals:
    // The local microphone's level (0 to 255) from the engine's volume reports.
    void currentVolumeChanged(int volume);
    // The network level of the title bar: 1 best, 2, 3 worst.
    void currentNetworkQuality(int level);
    void coursewarePageChange();
    // The class has been left (quit): questions about it no longer stand.
    void classLeft();

protected:
    void customEvent(QEvent* event) override;

private:
    friend class LuSingleton<LuStudentLiveController>;

    static LuStudentLiveController* createInstance();
    LuStudentLiveController();
    ~LuStudentLiveController() override;

    void init();
    // The entry failed: a notice, then out of the class and back to the student frame.
    void failEntry();
    // Stops the courseware and every delayed step of the class; the page becomes blank.
    void clearCourseware();
    void uploadEngineLog();
    void connectEvaluationResult();
    void sendPageTurn(LuWebEngineView* view, int pageIndex, int pageStep);
    // The turn on its way is done with: the waiting turn, if any, goes out.
    void pageTurnDone();
    void forgetPageTurns();

    void onRemoteUserJoined(quint32 uid);
    void onFirstRemoteVideoDecoded(quint32 uid);
    void onDeviceStateChanged(const QByteArray& deviceId, int deviceType, int deviceState);
    void onNetworkQuality(quint32 uid, int sendQuality);
    // The first student of the login data with the id who is not the signed-in student; -1 when none.
    static int remoteStudentIndex(const LuWebSocketLoginData& data, quint32 uid, int ownId);

    AgoraObject* m_agoraObject = nullptr;
    LuAudioFrameObserver* m_observer = nullptr;
    int m_videoProfile = 20;
    LuSkegnEvaluation* m_evaluation = nullptr;
    int m_maxVolume = 0;
    bool m_needResult = true;
    PrinciplesDataList m_principles;
    WebEngineShortCutEventFilter* m_shortCutFilter = nullptr;
    // Ends the recording of the running evaluation.
    QTimer* m_recordingTimer = nullptr;
    // classEnd has run for the class entered last.
    bool m_classEnded = false;

    // A page turn on its way to the page, identified by its number; the newest turn that came
    // meanwhile waits for it.
    bool m_pageTurnOnItsWay = false;
    quint64 m_pageTurnNumber = 0;
    bool m_pageTurnWaiting = false;
    QPointer<LuWebEngineView> m_waitingTurnView;
    int m_waitingPageIndex = 0;
    int m_waitingPageStep = 0;
    QTimer* m_pageTurnTimer = nullptr;

    // The send quality reported last, for the whole run.
    static int s_lastSendQuality;
};
