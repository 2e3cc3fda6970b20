#pragma once

#include <QElapsedTimer>
#include <QSet>

#include "model/lucoursebriefinfo.h"
#include "widgets/lunwidget.h"

class QLabel;
class QPushButton;
class QTimer;
class LuChartletButton;
class LuClassBriefWidgetView;
class LuErrorHintWidget;
class LuNTitleWidget;
class LuNullHintWidget;

// The attend-class area of the student frame: the schedule in the lesson pager, a count-down to the
// shown lesson's start on the server clock, the preview and enter buttons that the class-entry
// controller handles, two warning bars, and the network-error and empty pages. Sends no request.
class LuStudentAttendClassWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentAttendClassWidget(QWidget* parent = nullptr);

    void applyCourseBriefInfoList(const LuCourseBriefInfoList& list);
    void updatePageButtons();
    // Seconds to the shown lesson's start, as of now: the difference counts down once a second.
    int currentDiffTimeSec() const;
    // The id of the lesson on view, -1 when the pager holds none.
    int shownLessonId() const;
    // Whether the page shows its network-error or its empty page (whatever area is on screen).
    bool isErrorPageVisible() const;
    bool isNullHintPageVisible() const;
    void setTipText(const QString& text);
    void showDeviceTestWarning();
    void placePeriodWarning(bool deviceBarVisible);
    void loadMoreIfNearEnd();
    // The lesson's length in seconds; a negative or absurd length (over a day) reads as 0.
    static int lessonDuration(const LuCourseBriefInfo& info);

    LuClassBriefWidgetView* pager() const { return m_pager; }

signals:
    void preapreClassButtonClicked();
    void enterClassButtonClicked();

public slots:
    void getCourseBriefDataListFinished(bool ok, int code, const QString& message);
    void previousPageButtonClicekd();
    void nextPageButtonClicked();
    void periodWarningWidgetRightButtonClick();
    void deviceTestWarningWidgetRightButtonClick();
    void courseBriefInfoListChanged(LuCourseBriefInfoList& list);
    void timeout();
    void updateData();
    void updateTimeView();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The seconds of the clock that the count-down follows: the server clock once its time has
    // arrived, the computer's clock until then.
    static qint64 clockNow();
    void disableButtons();
    // The timer's own wake-up: the seconds that passed are taken off and shown.
    void countDown();
    // Whole seconds of the count-down clock that passed since they were last taken off.
    qint64 secondsDue() const;
    void takeOffDueSeconds();
    // The timer wakes `seconds` after the last second taken off: the next moment at which the
    // text or the buttons can change.
    void wakeIn(qint64 seconds);

    LuClassBriefWidgetView* m_pager = nullptr;
    QPushButton* m_previousPageButton = nullptr;
    QPushButton* m_nextPageButton = nullptr;
    LuChartletButton* m_prepareButton = nullptr;
    LuChartletButton* m_enterButton = nullptr;
    QLabel* m_tipLabel = nullptr;
    LuNTitleWidget* m_deviceTestWarningWidget = nullptr;
    LuNTitleWidget* m_periodWarningWidget = nullptr;
    QTimer* m_timer = nullptr;
    int m_currentDiffTimeSec = 0;
    // Runs from the last recomputation of the difference; a second of it is one tick of the
    // count-down, whether or not the timer woke for it.
    QElapsedTimer m_countClock;
    qint64 m_secondsTakenOff = 0;
    qint64 m_wakeSecond = 0;
    LuErrorHintWidget* m_errorPage = nullptr;
    LuNullHintWidget* m_nullHintPage = nullptr;
    // Lessons whose cards went at their end. The store keeps them, and sends them round again with
    // every change of the schedule; the pager does not take them back.
    QSet<int> m_endedLessonIds;
};
