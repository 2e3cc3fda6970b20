/*
 * Plays one network video in a native child window and runs the page around it: wait overlay,
 * sliding bars, end panel and retry question. playerReset stores the URL and the callback, and
 * openVideo opens the video; from there the player's notices pass through nativeEventFilter to
 * handlePlayerMessage, which starts, ends or fails the playback. A null m_playerHandle means that
 * no video is open, and notices, keys and seeks are then ignored. The bars have their own state:
 * m_animationIdle, m_barsShown and m_barsHeld tell whether they are free to slide, wanted and
 * pressed, and a timer shared through a static pointer sends them out.
 */
#include "homework/luprepareplayerwidget.h"

#include <cstring>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QNetworkConfigurationManager>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QtDebug>

#include "app/lumainwindow.h"
#include "homework/luplayercontrollerwidget.h"
#include "widgets/luchartletbutton.h"
#include "widgets/lumessagebox.h"

QTimer* LuPreparePlayerWidget::s_hideTimer = nullptr;

namespace {
constexpr int BarAnimationMs = 500;
constexpr int BarsHideDelayMs = 5000;
constexpr int PositionIntervalMs = 1000;
constexpr qint64 KeySeekStepMs = 5000;
const QString kReturnPicture = QStringLiteral(":/images/common/YX_return_normal.png");

// Only http(s) addresses reach the player, percent-encoded.
QByteArray playerUrl(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QByteArray();
    return parsed.toEncoded();
}
} // namespace

LuPreparePlayerWidget::LuPreparePlayerWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuPreparePlayerWidget"));
    setBaseSize(1920, 1020);
    setUseDesktopScale(false);
    setStyleSheet(QStringLiteral("background-color:rgb(0,0,0)"));

    m_videoWidget = new QWidget(this);
    m_videoWidget->setObjectName(QStringLiteral("videoWidget"));
    m_videoWidget->setStyleSheet(QStringLiteral("background-color:rgb(128,128,128)"));
    m_videoWidget->lower();
    // Without tracking, Qt reports moves only while a button is down, and mouseMoveEvent could not
    // bring the bars in.
    m_videoWidget->setMouseTracking(true);
    // The player draws into this window's own handle, which openVideo takes with winId. The bars
    // and the end buttons get the attribute too, since a non-native sibling would be covered by a
    // native one.
    m_videoWidget->setAttribute(Qt::WA_NativeWindow);

    // A native child window rather than a separate tool window: on X11 a tool window neither
    // follows the main window nor leaves with the page.
    m_backButton = new LuChartletButton(this);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setImages(kReturnPicture, kReturnPicture, kReturnPicture);
    m_backButton->setAttribute(Qt::WA_NativeWindow);
    // The bars take no focus, so Space and the arrow keys keep reaching the page's keyPressEvent.
    m_backButton->setFocusPolicy(Qt::NoFocus);

    m_controllerWidget = new LuPlayerControllerWidget(this);
    m_controllerWidget->setAttribute(Qt::WA_NativeWindow);
    m_controllerWidget->setFocusPolicy(Qt::NoFocus);

    // A press anywhere on the bars holds them, so that a click is taken even while they slide.
    m_backButton->installEventFilter(this);
    m_controllerWidget->installEventFilter(this);
    // This runs once, over the children the control bar made in its constructor. A part added to
    // the bar later would need the filter installed separately.
    for (QWidget* part : m_controllerWidget->findChildren<QWidget*>())
        part->installEventFilter(this);

    m_backAnimation = new QPropertyAnimation(m_backButton, "geometry", this);
    m_backAnimation->setDuration(BarAnimationMs);
    m_controllerAnimation = new QPropertyAnimation(m_controllerWidget, "geometry", this);
    m_controllerAnimation->setDuration(BarAnimationMs);

    m_replayButton = new QPushButton(QStringLiteral("再看一遍"), this);
    m_replayButton->setObjectName(QStringLiteral("replayButton"));
    m_replayButton->setAttribute(Qt::WA_NativeWindow);
    m_replayButton->setStyleSheet(QStringLiteral("background:rgb(254,181,52); border:4px solid rgb(254,212,138); "
                                                 "border-radius:0px;color:rgb(255,255,255);"));
    m_replayButton->hide();

    m_finishButton = new LuChartletButton(this);
    m_finishButton->setObjectName(QStringLiteral("finishButton"));
    m_finishButton->setAttribute(Qt::WA_NativeWindow);
    m_finishButton->setStyleSheet(QStringLiteral("background:rgb(63,207,248); border:4px solid rgb(140,225,254); "
                                                 "border-radius:0px;color:rgb(255,255,255);"));
    m_finishButton->setText(QStringLiteral("完成预习"));
    m_finishButton->hide();

    m_backButton->hide();
    m_controllerWidget->hide();
    setFocusPolicy(Qt::StrongFocus);

    m_positionTimer = new QTimer(this);
    qApp->installNativeEventFilter(this);
    m_openOptions.fill('\0');
    const qint32 zero = 0;
    const qint32 openTimeout = 2000;
    // The two fields end at bytes 72 and 80, inside the 84-byte block. memcpy writes them without
    // assuming that the char array is aligned for a 32-bit value.
    memcpy(m_openOptions.data() + 68, &zero, sizeof zero);
    memcpy(m_openOptions.data() + 76, &openTimeout, sizeof openTimeout);

    connect(m_positionTimer, &QTimer::timeout, this, &LuPreparePlayerWidget::slotUpdateCurrentTime);
    connect(m_backButton, &QPushButton::clicked, this, &LuPreparePlayerWidget::slotExitPlayerWidget);
    connect(m_controllerWidget, &LuPlayerControllerWidget::signalPlay, this, &LuPreparePlayerWidget::slotPlay);
    connect(m_controllerWidget, &LuPlayerControllerWidget::signalPlayerSeekTime, this,
        &LuPreparePlayerWidget::slotPlayerSeek);
    connect(m_finishButton, &QPushButton::clicked, this, &LuPreparePlayerWidget::slotPrepareDone);
    connect(m_replayButton, &QPushButton::clicked, this, &LuPreparePlayerWidget::slotReplay);
    // Both animations start together with the same duration, so the end of one stands for both.
    connect(m_controllerAnimation, &QPropertyAnimation::finished, this, &LuPreparePlayerWidget::slotAnimationFinished);
    // Qt 5.15 marks the bearer classes deprecated, yet they are its only online-state signal.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    m_networkManager = new QNetworkConfigurationManager(this);
    connect(m_networkManager, &QNetworkConfigurationManager::onlineStateChanged, this,
        &LuPreparePlayerWidget::slotNetworkOnline);
    QT_WARNING_POP
}

LuPreparePlayerWidget::~LuPreparePlayerWidget()
{
    // The filter goes first, so that no notice reaches the page while it closes the player.
    // closePlayer still uses the video widget and the position timer, which, as children, live
    // until the base destructor.
    qApp->removeNativeEventFilter(this);
    closePlayer();
}

// The timer has no parent, so Qt does not free it; destroyHideTimer does. A later call here would
// then make a new one.
QTimer* LuPreparePlayerWidget::hideTimer()
{
    if (!s_hideTimer)
        s_hideTimer = new QTimer;
    return s_hideTimer;
}

void LuPreparePlayerWidget::destroyHideTimer()
{
    delete s_hideTimer;
    s_hideTimer = nullptr;
}

// Within the page this leaves two bands between the strips, y 0 to 89 and y 930 to 1019: (960, 50)
// is outside, (960, 500) and (100, 50) are not. Points off the page count as outside as well.
bool LuPreparePlayerWidget::isOutsideAreas(const QPoint& p)
{
    const QRect centre(280, 90, 1360, 840);
    const bool leftStrip = p.x() >= 0 && p.x() < 280 && p.y() >= 0 && p.y() < 1020;
    const bool rightStrip = p.x() >= 1640 && p.x() < 1920 && p.y() >= 0 && p.y() < 1020;
    return !centre.contains(p) && !leftStrip && !rightStrip;
}

bool LuPreparePlayerWidget::isEndPanelVisible() const
{
    // isHidden looks at the buttons' own flag, so the answer does not change when the page itself
    // is hidden.
    return !m_replayButton->isHidden() && !m_finishButton->isHidden();
}

void LuPreparePlayerWidget::playerReset(const QString& url, CompletionCallback completion)
{
    // This drops every receiver, so a caller that wants the signal has to connect after
    // playerReset returns.
    disconnect(this, &LuPreparePlayerWidget::sigPlayCompleted, nullptr, nullptr);
    m_url = url;
    m_completion = completion;
    openVideo();
}

void LuPreparePlayerWidget::openVideo()
{
    setEndPanelVisible(false);
    disarmHideTimer();
    stopBarAnimations();
    m_barsShown = false;
    m_barsHeld = false;
    m_backButton->hide();
    m_controllerWidget->hide();
    // Qt paints the widget's background again until the new video reports that it is open.
    m_videoWidget->setUpdatesEnabled(true);
    setFocus();
    qDebug() << "playerReset url:" << m_url;
    if (m_playerHandle)
        closePlayer();
    m_opened = false;
    // The queued failure below keeps its own number: if it holds 1 and another openVideo has
    // raised the counter to 2 by then, it does nothing.
    const int serial = ++m_openSerial;
    const QByteArray encoded = playerUrl(m_url);
    if (!encoded.isEmpty())
        m_playerHandle = player_open(encoded.constData(), m_videoWidget->winId(), m_openOptions.data());
    if (!m_playerHandle) {
        qDebug() << "player_open failed";
        // No notice will come for a video that did not open: fail it as the player would, once the
        // caller has shown the page.
        QMetaObject::invokeMethod(
            this,
            [this, serial]() {
                if (serial == m_openSerial && !m_playerHandle)
                    handlePlayerMessage(LU_PLAYER_FAIL);
            },
            Qt::QueuedConnection);
    }
    // A queued failure runs from the event loop and therefore after this line, so its hideWait
    // finds the overlay up and takes it away.
    LuMainWindow::instance()->showWait();
}

bool LuPreparePlayerWidget::nativeEventFilter(const QByteArray& eventType, void* message, long* result)
{
    Q_UNUSED(result)
    // Only the notices of the page's own open video: with none open there is nothing to answer.
    if (eventType != LuPlayerNativeEventType || !message || !m_playerHandle)
        return false;
    // The cast holds only for this event type, so the type is compared before the message is
    // touched.
    const auto* playerMessage = static_cast<const LuPlayerMessage*>(message);
    if (playerMessage->message != LU_PLAYER_MESSAGE)
        return false;
    const quintptr code = playerMessage->wParam;
    if (code != LU_PLAYER_OPEN && code != LU_PLAYER_END && code != LU_PLAYER_FAIL)
        return false;
    // True ends the handling of the notice; everything else is passed on with false.
    handlePlayerMessage(code);
    return true;
}

// m_opened gives the end notice its two meanings: after an open it is the end of playback, before
// one it means that the video never started and is handled like a failure.
void LuPreparePlayerWidget::handlePlayerMessage(quintptr code)
{
    if (code == LU_PLAYER_OPEN) {
        LuMainWindow::instance()->hideWait();
        setMouseTracking(true);
        // With updates off, Qt does not paint the grey background over the player's picture.
        m_videoWidget->setUpdatesEnabled(false);
        m_videoWidget->setMouseTracking(true);
        onOpened();
        m_opened = true;
    } else if (code == LU_PLAYER_END && m_opened) {
        // The timer's last reading may be up to a second old: read the position again.
        m_position = readParam(LU_PLAYER_PARAM_POSITION);
        m_duration = readParam(LU_PLAYER_PARAM_DURATION);
        // Whole seconds are compared because the last position may fall a little short: 59400 of
        // 59900 ms counts as the end, 58900 does not and is ignored.
        if (m_position / 1000 >= m_duration / 1000) {
            // The handle stays open under the end panel until a replay, the finish button or
            // leaving the page closes it.
            m_opened = false;
            setEndPanelVisible(true);
            m_controllerWidget->setPaused(true);
            emit sigPlayCompleted();
        }
    } else if (code == LU_PLAYER_END) {
        m_opened = false;
        LuMainWindow::instance()->hideWait();
        setMouseTracking(true);
        m_videoWidget->setMouseTracking(true);
        m_videoWidget->setUpdatesEnabled(false);
        m_controllerWidget->setPaused(true);
        closePlayer();
        askRetry();
    } else if (code == LU_PLAYER_FAIL) {
        failVideo();
    }
}

// The player is closed before the question, because the question waits for an answer and
// nativeEventFilter drops further notices once the handle is null.
void LuPreparePlayerWidget::failVideo()
{
    m_opened = false;
    setMouseTracking(true);
    m_videoWidget->setMouseTracking(true);
    LuMainWindow::instance()->hideWait();
    closePlayer();
    askRetry();
}

// showQuestion returns true for the first button, the retry. A retry that fails at once comes back
// through the queued call in openVideo, not as a nested question.
void LuPreparePlayerWidget::askRetry()
{
    if (LuMessageBox::showQuestion(QStringLiteral("网络开小差了，请检查网络设置！"), QStringLiteral("重试"),
            QStringLiteral("离开"), LuMainWindow::instance()))
        slotReplay();
    else
        leavePage();
}

void LuPreparePlayerWidget::onOpened()
{
    player_play(m_playerHandle);
    m_controllerWidget->setPaused(false);
    m_duration = readParam(LU_PLAYER_PARAM_DURATION);
    // The total is set before the position timer starts; the slider would otherwise hold each
    // position at its old maximum. 125900 ms gives 125 seconds.
    m_controllerWidget->setTotalTime(int(m_duration / 1000));
    m_positionTimer->start(PositionIntervalMs);
    // The bars show at the open and slide out 5 s later unless the pointer moves or rests on them.
    stopBarAnimations();
    placeBarsShown();
    m_backButton->show();
    m_controllerWidget->show();
    m_barsShown = true;
    armHideTimer();
}

// Gives 0 when no video is open, so callers need not check the handle.
qint64 LuPreparePlayerWidget::readParam(int param) const
{
    qint64 value = 0;
    if (m_playerHandle)
        player_getparam(m_playerHandle, param, &value);
    return value;
}

// May be called with nothing open: only player_close is skipped. Updates are switched on again so
// that Qt can repaint the area the player drew in.
void LuPreparePlayerWidget::closePlayer()
{
    if (m_playerHandle)
        player_close(m_playerHandle);
    m_playerHandle = nullptr;
    m_videoWidget->setUpdatesEnabled(true);
    m_positionTimer->stop();
}

// Leaves without calling m_completion, which is reserved for slotPrepareDone. The hide timer is
// disarmed because it outlives the page's use of it.
void LuPreparePlayerWidget::leavePage()
{
    disarmHideTimer();
    closePlayer();
    setEndPanelVisible(false);
    m_videoWidget->setMouseTracking(false);
    disconnect(this, &LuPreparePlayerWidget::sigPlayCompleted, nullptr, nullptr);
    LuMainWindow::instance()->setCurrentPage(1);
}

void LuPreparePlayerWidget::setEndPanelVisible(bool show)
{
    m_controllerWidget->setFinished(show);
    m_replayButton->setVisible(show);
    m_finishButton->setVisible(show);
    if (show) {
        // The buttons are raised because the native video window and the bars share the same
        // parent.
        m_replayButton->raise();
        m_finishButton->raise();
    }
}

void LuPreparePlayerWidget::slotExitPlayerWidget()
{
    if (LuMessageBox::showQuestion(
            QStringLiteral("是否离开预习页面？"), QStringLiteral("是"), QStringLiteral("否"), LuMainWindow::instance()))
        leavePage();
}

// Serves both the bar's button and the Space key. setPaused brings the button in line after a key
// press and does nothing new after a click.
void LuPreparePlayerWidget::slotPlay(bool play)
{
    if (!m_playerHandle)
        return;
    if (play) {
        player_play(m_playerHandle);
        m_controllerWidget->setPaused(false);
    } else {
        player_pause(m_playerHandle);
        m_duration = readParam(LU_PLAYER_PARAM_DURATION);
        m_controllerWidget->setTotalTime(int(m_duration / 1000));
        m_controllerWidget->setPaused(true);
    }
}

void LuPreparePlayerWidget::slotPlayerSeek(int ms)
{
    qDebug() << "slotPlayerSeek = " << ms;
    if (m_playerHandle)
        player_seek(m_playerHandle, qint64(ms), 1);
}

void LuPreparePlayerWidget::slotUpdateCurrentTime()
{
    m_position = readParam(LU_PLAYER_PARAM_POSITION);
    m_controllerWidget->setCurrentTime(int(m_position / 1000));
}

void LuPreparePlayerWidget::slotReplay()
{
    openVideo();
}

// The video is closed before the callback, which switches the page. The end panel is left as it
// is; the next openVideo hides it.
void LuPreparePlayerWidget::slotPrepareDone()
{
    closePlayer();
    m_videoWidget->setMouseTracking(false);
    if (m_completion)
        m_completion();
}

void LuPreparePlayerWidget::slotAnimationFinished()
{
    m_animationIdle = true;
}

void LuPreparePlayerWidget::slotNetworkOnline(bool online)
{
    // A lost connection matters only while this page is shown; otherwise the message and the page
    // change would interrupt another page.
    if (online || !isVisible())
        return;
    m_opened = false;
    setMouseTracking(true);
    m_videoWidget->setMouseTracking(true);
    m_videoWidget->setUpdatesEnabled(false);
    m_controllerWidget->setPaused(true);
    // Closed before the message for the same reason as in failVideo. No retry is offered here.
    closePlayer();
    LuMainWindow::instance()->hideWait();
    LuMessageBox::showMessage(
        QStringLiteral("网络断开，请检查网络设备!"), QStringLiteral("确认"), LuMainWindow::instance());
    leavePage();
}

void LuPreparePlayerWidget::keyPressEvent(QKeyEvent* event)
{
    qDebug() << "key type =  " << event->key();
    if (m_playerHandle) {
        if (event->key() == Qt::Key_Space) {
            // The paused state is passed as the wish to play, which makes Space a toggle.
            slotPlay(m_controllerWidget->isPaused());
        } else if (event->key() == Qt::Key_Right) {
            // Read afresh, as m_position may be a second old. From 12300 ms the right key seeks to
            // 17300; the left key from 3000 ms stops at 0.
            m_position = readParam(LU_PLAYER_PARAM_POSITION);
            slotPlayerSeek(int(m_position + KeySeekStepMs));
        } else if (event->key() == Qt::Key_Left) {
            m_position = readParam(LU_PLAYER_PARAM_POSITION);
            slotPlayerSeek(int(qMax<qint64>(0, m_position - KeySeekStepMs)));
        }
    }
    LuNWidget::keyPressEvent(event);
}

void LuPreparePlayerWidget::mouseMoveEvent(QMouseEvent* event)
{
    LuNWidget::mouseMoveEvent(event);
    // Moves during a slide are ignored. Afterwards each move restarts the 5 seconds, and the first
    // one after a hide brings the bars in.
    if (!m_animationIdle)
        return;
    armHideTimer();
    if (!m_barsShown) {
        m_barsShown = true;
        showBars();
    }
}

void LuPreparePlayerWidget::armHideTimer()
{
    QTimer* timer = hideTimer();
    // Without this, each mouse move would add a connection and hideStep would run several times
    // per timeout. Only this page's connections are removed, since the timer is shared.
    timer->disconnect(this);
    timer->stop();
    connect(timer, &QTimer::timeout, this, &LuPreparePlayerWidget::hideStep);
    timer->start(BarsHideDelayMs);
}

void LuPreparePlayerWidget::disarmHideTimer()
{
    // Tests the pointer rather than calling hideTimer, which would create a timer just to stop it.
    if (!s_hideTimer)
        return;
    s_hideTimer->disconnect(this);
    s_hideTimer->stop();
}

void LuPreparePlayerWidget::hideStep()
{
    // Bars under the pointer or held by a button stay; they are looked at again 5 s later.
    if (m_barsHeld || pointerOverBars()) {
        hideTimer()->start(BarsHideDelayMs);
        return;
    }
    m_barsShown = false;
    hideBars();
    // The timer repeats, so it has to be stopped here, or the bars would slide out again every 5
    // seconds.
    disarmHideTimer();
}

bool LuPreparePlayerWidget::pointerOverBars() const
{
    // The cursor is asked directly because a pointer resting on a bar sends the page no move
    // events.
    const QPoint pointer = QCursor::pos();
    for (const QWidget* bar :
        { static_cast<const QWidget*>(m_backButton), static_cast<const QWidget*>(m_controllerWidget) }) {
        if (bar->isVisible() && bar->rect().contains(bar->mapFromGlobal(pointer)))
            return true;
    }
    return false;
}

// Only watches: the events go on to the base filter, so the buttons and the slider are not cut off
// here.
bool LuPreparePlayerWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        holdBars();
    else if (event->type() == QEvent::MouseButtonRelease)
        releaseBars();
    return LuNWidget::eventFilter(watched, event);
}

void LuPreparePlayerWidget::holdBars()
{
    m_barsHeld = true;
    // A slide under the pressed button waits, so that the release lands where the press did.
    if (m_controllerAnimation->state() == QAbstractAnimation::Running) {
        m_backAnimation->pause();
        m_controllerAnimation->pause();
    }
}

void LuPreparePlayerWidget::releaseBars()
{
    // openVideo clears the hold, so a release that arrives after it has nothing to do.
    if (!m_barsHeld)
        return;
    m_barsHeld = false;
    if (m_controllerAnimation->state() == QAbstractAnimation::Paused) {
        // The end value tells the direction: a slide towards the shown place simply goes on. In
        // the other case stopBarAnimations has to come first, because slideBars refuses to start
        // while m_animationIdle is false.
        if (m_controllerAnimation->endValue().toRect() == controllerRect(true)) {
            m_backAnimation->resume();
            m_controllerAnimation->resume();
        } else {
            // Held on the way out: the bars are in use, so they come back in from where they stand.
            stopBarAnimations();
            slideBars(true, true);
        }
    }
    m_barsShown = true;
    armHideTimer();
}

QRect LuPreparePlayerWidget::backButtonRect(bool shown) const
{
    // Hidden, the button ends at -80 + 53 = -27 in design pixels, fully above the page.
    return QRect(int(87 * m_xScale), int((shown ? 27 : -80) * m_yScale), int(53 * m_xScale), int(53 * m_yScale));
}

QRect LuPreparePlayerWidget::controllerRect(bool shown) const
{
    // Hidden, the bar starts at 1020, the design height of the page, so it lies just below the
    // bottom edge.
    return QRect(int(307 * m_xScale), int((shown ? 938 : 1020) * m_yScale), int(1307 * m_xScale), int(66 * m_yScale));
}

void LuPreparePlayerWidget::showBars()
{
    slideBars(true);
}

void LuPreparePlayerWidget::hideBars()
{
    slideBars(false);
}

// Claims m_animationIdle until slotAnimationFinished or stopBarAnimations gives it back; a call in
// between is dropped. Sliding in normally takes the button from y -80 to 27 and the bar from 1020
// to 938. With fromHere the remaining way still takes the full 500 ms.
void LuPreparePlayerWidget::slideBars(bool in, bool fromHere)
{
    if (!m_animationIdle)
        return;
    m_animationIdle = false;
    m_backAnimation->setStartValue(fromHere ? m_backButton->geometry() : backButtonRect(!in));
    m_backAnimation->setEndValue(backButtonRect(in));
    m_controllerAnimation->setStartValue(fromHere ? m_controllerWidget->geometry() : controllerRect(!in));
    m_controllerAnimation->setEndValue(controllerRect(in));
    m_backAnimation->setEasingCurve(QEasingCurve::Linear);
    m_controllerAnimation->setEasingCurve(QEasingCurve::Linear);
    m_backAnimation->start();
    m_controllerAnimation->start();
}

void LuPreparePlayerWidget::placeBarsShown()
{
    m_backButton->setGeometry(backButtonRect(true));
    m_controllerWidget->setGeometry(controllerRect(true));
}

// stop() does not emit finished, so slotAnimationFinished will not run and the idle flag has to be
// set here.
void LuPreparePlayerWidget::stopBarAnimations()
{
    m_backAnimation->stop();
    m_controllerAnimation->stop();
    m_animationIdle = true;
}

void LuPreparePlayerWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
}

void LuPreparePlayerWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    const auto place = [this](QWidget* widget, int x, int y, int w, int h) {
        widget->setGeometry(int(x * m_xScale), int(y * m_yScale), int(w * m_xScale), int(h * m_yScale));
    };
    place(m_videoWidget, 60, 0, 1800, 1020);
    m_backButton->setGeometry(int(87 * m_xScale), int(27 * m_yScale), int(54 * m_scale), int(54 * m_scale));
    place(m_controllerWidget, 307, 938, 1307, 66);
    place(m_replayButton, 557, 461, 350, 111);
    place(m_finishButton, 1014, 461, 350, 111);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(qMax(1, int(28 * m_yScale)));
    m_replayButton->setFont(font);
    m_finishButton->setTextStyle(font, QColor(255, 255, 255));
    // Taken from the button's new rectangle, so it has to follow the placement above.
    m_finishButton->setTextRect(m_finishButton->rect());
}

void LuPreparePlayerWidget::showEvent(QShowEvent* event)
{
    LuNWidget::showEvent(event);
}

// A spontaneous hide comes from the window system, as when the window is minimised. The page is
// not left then, so the receivers stay.
void LuPreparePlayerWidget::hideEvent(QHideEvent* event)
{
    LuNWidget::hideEvent(event);
    // Leaving page 3 in any way ends the preview's claim on sigPlayCompleted.
    if (!event->spontaneous())
        disconnect(this, &LuPreparePlayerWidget::sigPlayCompleted, nullptr, nullptr);
}
