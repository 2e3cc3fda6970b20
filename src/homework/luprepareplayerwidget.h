#pragma once

#include <array>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QString>

#include "platform/player/luplayer.h"
#include "widgets/lunwidget.h"

class QNetworkConfigurationManager;
class QPropertyAnimation;
class QPushButton;
class QTimer;
class LuChartletButton;
class LuPlayerControllerWidget;

// The full-screen lesson-preview player, page 3 of the central page host. The video player library
// draws into a child window of the page and reports by messages, which reach the page through its
// application-wide native event filter. The back button and the control bar slide in when the
// mouse moves and out 5 seconds after it stops; at the end of the video an end panel offers
// "再看一遍" and "完成预习". GUI thread only.
class LuPreparePlayerWidget : public LuNWidget, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    // Called after "完成预习" has closed the video; it switches the page itself.
    using CompletionCallback = void (*)();

    explicit LuPreparePlayerWidget(QWidget* parent = nullptr);
    ~LuPreparePlayerWidget() override;

    // Starts a video: closes any open one, keeps the URL and the callback, hides the bars and the
    // end panel, opens the URL and shows the wait overlay until the player reports. Receivers of
    // sigPlayCompleted connected by an earlier caller are dropped, so that a preview's end only
    // reaches the caller that started it. The caller then shows page 3.
    void playerReset(const QString& url, CompletionCallback completion);

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

    // Whether a point of the page, in design pixels, lies outside the centre rectangle and the two
    // side strips.
    static bool isOutsideAreas(const QPoint& designPoint);
    // The timer shared by every page that slides the bars out; created on first use.
    static QTimer* hideTimer();
    static void destroyHideTimer();

    LuPlayerControllerWidget* controllerWidget() const { return m_controllerWidget; }
    bool isOpened() const { return m_opened; }
    bool isEndPanelVisible() const;

signals:
    void sigPlayCompleted();

public slots:
    void slotExitPlayerWidget();
    void slotPlay(bool play);
    void slotPlayerSeek(int ms);
    void slotUpdateCurrentTime();
    void slotReplay();
    void slotPrepareDone();
    void slotAnimationFinished();
    void slotNetworkOnline(bool online);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The part of playerReset that a replay or a retry repeats; keeps the receivers.
    void openVideo();
    void handlePlayerMessage(quintptr code);
    void failVideo();
    void askRetry();
    void closePlayer();
    void leavePage();
    void setEndPanelVisible(bool show);
    void onOpened();
    void showBars();
    void hideBars();
    // Slides the bars in or out; from where they stand rather than from the other end when fromHere.
    void slideBars(bool in, bool fromHere = false);
    // Puts the bars where they stand shown, without a slide.
    void placeBarsShown();
    void stopBarAnimations();
    // Arms the shared hide timer for this page: the bars slide out 5 s from now.
    void armHideTimer();
    void disarmHideTimer();
    void hideStep();
    bool pointerOverBars() const;
    // A press on a bar holds both bars (a running slide waits) until its release.
    void holdBars();
    void releaseBars();
    qint64 readParam(int param) const;
    QRect backButtonRect(bool shown) const;
    QRect controllerRect(bool shown) const;

    LuPlayerHandle m_playerHandle = nullptr;
    QString m_url;
    // The options block handed to player_open: zero but for two 32-bit fields.
    std::array<char, 84> m_openOptions {};
    bool m_opened = false;
    QWidget* m_videoWidget = nullptr;
    LuChartletButton* m_backButton = nullptr;
    LuPlayerControllerWidget* m_controllerWidget = nullptr;
    QPropertyAnimation* m_backAnimation = nullptr;
    QPropertyAnimation* m_controllerAnimation = nullptr;
    QTimer* m_positionTimer = nullptr;
    bool m_barsShown = false;
    bool m_animationIdle = true;
    // A mouse button is down on one of the bars.
    bool m_barsHeld = false;
    QPushButton* m_replayButton = nullptr;
    LuChartletButton* m_finishButton = nullptr;
    CompletionCallback m_completion = nullptr;
    qint64 m_duration = 0;
    qint64 m_position = 0;
    QNetworkConfigurationManager* m_networkManager = nullptr;
    // Counts the videos opened, so that a failure queued for an earlier one is dropped.
    int m_openSerial = 0;

    static QTimer* s_hideTimer;
};
