/*
 * Shows the score of a finished homework and plays its combined audio through the shared media
 * player. A press on the player bar starts, pauses or resumes the clip; when the stored record has
 * no audio address yet, the page first asks the controller for the record again and plays once the
 * answer brings one. The player's signals reach every listener with an owner widget, so this page
 * acts only on those that carry its own bar. Sharing draws the address from shareUrl as a QR code,
 * and the done button only emits returnRequested.
 */
#include "homework/lustudentworkevaluatewidget.h"

#include <limits>

#include <QPainter>
#include <QPushButton>

#include "app/lumainwindow.h"
#include "core/luserversettings.h"
#include "core/lustudentsettings.h"
#include "core/luutils.h"
#include "homework/luhomeworkmedia.h"
#include "homework/lumediaplayercontroller.h"
#include "homework/lustarscorewidget.h"
#include "homework/lustudentafterclasscontroller.h"
#include "homework/luworkplayerwidget.h"
#include "model/lustudentdatamanager.h"
#include "widgets/luchartletbutton.h"
#include "widgets/lumessagebox.h"
#include "widgets/lusharedialog.h"

namespace {

// The colour is part of the image file name, so it must be one for which both images exist. The
// pressing image also serves as the third state.
LuChartletButton* makeButton(QWidget* parent, const QString& name, const QString& colour, const QString& text)
{
    auto* button = new LuChartletButton(parent);
    button->setObjectName(name);
    const QString pressing = QStringLiteral(":/images/button/%1_Buttons442x74_Pressing.png").arg(colour);
    button->setImages(QStringLiteral(":/images/button/%1_Buttons442x74_Normal.png").arg(colour), pressing, pressing);
    button->setText(text);
    return button;
}

// The player reports 64-bit milliseconds while the bar takes int. Negative values become 0, and
// 3000000000 becomes 2147483647 instead of wrapping round.
int clampedMs(qlonglong ms)
{
    return int(qBound<qlonglong>(0, ms, std::numeric_limits<int>::max()));
}

} // namespace

LuStudentWorkEvaluateWidget::LuStudentWorkEvaluateWidget(QWidget* parent)
    : LuNRoundRectWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentWorkEvaluateWidget"));
    setBaseSize(943, 781);
    m_stars = new LuStarScoreWidget(this);
    // A starting value only; showHomeworkResult replaces it with the real score.
    m_stars->setScore(7);

    m_shareButton = new QPushButton(QStringLiteral("分享好友"), this);
    m_shareButton->setObjectName(QStringLiteral("shareButton"));
    m_shareButton->setStyleSheet(
        QStringLiteral("QPushButton{background-color:rgb(255,255,255);text-align:center;border:5px solid "
                       "rgb(32,200,242);font-family:Microsoft YaHei;color:rgb(32,200,242);border-radius:14px}"));

    m_tryAgainButton
        = makeButton(this, QStringLiteral("tryAgainButton"), QStringLiteral("orange"), QStringLiteral("再试一次"));
    m_doneButton = makeButton(this, QStringLiteral("doneButton"), QStringLiteral("yellow"), QStringLiteral("作业完成"));
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(qMax(1, scaled(30)));
    m_tryAgainButton->setTextStyle(font, Qt::white);
    m_doneButton->setTextStyle(font, Qt::white);

    m_playerWidget = new LuWorkPlayerWidget(this);

    connect(m_playerWidget, &LuWorkPlayerWidget::buttonClicked, this, &LuStudentWorkEvaluateWidget::playerClicked);
    LuMediaPlayerController* player = LuMediaPlayerController::instance();
    connect(player, &LuMediaPlayerController::signalStop, this, &LuStudentWorkEvaluateWidget::playerStop);
    // Other pages use the same player, so a duration or position meant for another owner must not
    // move this bar.
    connect(player, &LuMediaPlayerController::signalDuration, this, [this](QWidget* owner, qlonglong ms) {
        if (owner == m_playerWidget)
            m_playerWidget->setDuration(clampedMs(ms));
    });
    connect(player, &LuMediaPlayerController::signalPostionChanged, this, [this](QWidget* owner, qlonglong ms) {
        if (owner == m_playerWidget)
            m_playerWidget->setPosition(clampedMs(ms));
    });
    // Letting the slider go seeks the work audio while this bar plays it.
    connect(m_playerWidget, &LuWorkPlayerWidget::sliderReleased, this, [this](int ms) {
        LuMediaPlayerController* player = LuMediaPlayerController::instance();
        // Without the owner check, dragging this bar while another page's clip is loaded would
        // seek that clip.
        if (player->ownerWidget() == m_playerWidget)
            player->setPosition(ms);
    });
    connect(m_doneButton, &LuChartletButton::clicked, this, &LuStudentWorkEvaluateWidget::returnRequested);
    connect(LuStudentAfterClassController::instance(), &LuStudentAfterClassController::updateHomeworkDetailFinished,
        this, &LuStudentWorkEvaluateWidget::updateHomeworkDetailFinished);
    connect(m_shareButton, &QPushButton::clicked, this, &LuStudentWorkEvaluateWidget::showShareDialog);
}

int LuStudentWorkEvaluateWidget::starsForScore(double score)
{
    const double stars = score * 2.0;
    // Written as a negation so that a NaN score also gives 0, and not an undefined conversion to
    // int.
    if (!(stars > 0.0))
        return 0;
    if (stars >= 10.0)
        return 10;
    // Truncated, not rounded: a score of 3.7 gives 7.4 and so 7 stars, 4.9 gives 9.8 and so 9.
    return int(stars);
}

void LuStudentWorkEvaluateWidget::showHomeworkResult()
{
    const LuCourseHomeworkInfo homework = LuStudentDataManager::instance()->afterClassCourseHomeworkInfo();
    m_stars->setScore(starsForScore(homework.score));
    m_stars->update();
    // Clears the times of an earlier clip; the real duration arrives with signalDuration once the
    // new one is loaded.
    m_playerWidget->setPosition(0);
    m_playerWidget->setDuration(0);
}

void LuStudentWorkEvaluateWidget::playWork(const QString& address)
{
    LuMediaPlayerController* player = LuMediaPlayerController::instance();
    // The bar is named as owner here, which is what lets the signal handlers and the slider
    // recognise the clip as theirs.
    player->setMedia(LuHomeworkMedia::serviceClipUrl(address), m_playerWidget);
    // Shown as playing before the clip starts: a clip that cannot play stops inside play().
    m_playerWidget->setState(Luplayer_playing);
    player->play();
}

// The state passed in is the one the bar was in when pressed, so each branch moves on from it. The
// bar is switched before the player is called, as in playWork.
void LuStudentWorkEvaluateWidget::playerClicked(Luplayer_status state)
{
    switch (state) {
    case Luplayer_stopped: {
        const QString url = LuStudentDataManager::instance()->afterClassCourseHomeworkInfo().url;
        // The service may not have produced the audio when the homework was handed in, so the
        // record is fetched again before giving up. The bar stays stopped meanwhile.
        if (url.isEmpty()) {
            m_awaitingRecord = true;
            LuStudentAfterClassController::instance()->updateHomeworkDetail();
        } else {
            playWork(url);
        }
        break;
    }
    case Luplayer_playing:
        m_playerWidget->setState(Luplayer_paused);
        LuMediaPlayerController::instance()->pause();
        break;
    case Luplayer_paused:
        m_playerWidget->setState(Luplayer_playing);
        LuMediaPlayerController::instance()->play();
        break;
    }
}

void LuStudentWorkEvaluateWidget::updateHomeworkDetailFinished(bool ok, int code, const QString& message)
{
    Q_UNUSED(code)
    Q_UNUSED(message)
    if (!m_awaitingRecord)
        return;
    // Cleared before the message boxes and playback, so one press is answered once and a later
    // answer is ignored.
    m_awaitingRecord = false;
    if (!ok) {
        LuMessageBox::showMessage(
            QStringLiteral("网络不佳,请稍后再试"), QStringLiteral("确定"), LuMainWindow::instance());
        return;
    }
    const QString url = LuStudentDataManager::instance()->afterClassCourseHomeworkInfo().url;
    // The record was read but still has no address: the student is told that the audio is being
    // made, and may press again.
    if (url.isEmpty()) {
        LuMessageBox::showMessage(
            QStringLiteral("音频合成中,请稍后再试!"), QStringLiteral("确定"), LuMainWindow::instance());
        return;
    }
    playWork(url);
}

void LuStudentWorkEvaluateWidget::playerStop(QWidget* owner)
{
    if (owner == m_playerWidget)
        m_playerWidget->setState(Luplayer_stopped);
}

void LuStudentWorkEvaluateWidget::hideEvent(QHideEvent* event)
{
    LuNRoundRectWidget::hideEvent(event);
    // A page that comes back shows a bar at rest, so the next press loads the clip anew instead of
    // resuming it.
    m_playerWidget->setState(Luplayer_stopped);
}

QString LuStudentWorkEvaluateWidget::shareUrl()
{
    const LuStudentDataManager* store = LuStudentDataManager::instance();
    // The lesson id has to come from the area where the homework was opened, as the personal
    // centre and the after-class area each keep their own selection.
    const int classSchId
        = store->homeworkOrigin() == LuUserActionMine ? store->mineSelectedClassSchId() : store->afterClassClassSchId();
    // For student 12 and lesson 34 the query is stuId=12&classSchId=34&guide=true.
    const QString query = QStringLiteral("stuId=%1").arg(LuStudentSettings::userId())
        + QStringLiteral("&classSchId=%1").arg(classSchId) + QStringLiteral("&guide=true");
    return LuServerSettings::serverPurchase() + QStringLiteral("/pay/share?") + query;
}

void LuStudentWorkEvaluateWidget::showShareDialog()
{
    // At least one pixel, because a zero-sized pixmap is null and cannot be painted on.
    const int side = qMax(1, scaled(211));
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::white);
    LuUtils::drawQrCode(shareUrl(), pixmap);
    LuShareDialog dialog;
    dialog.setObjectName(QStringLiteral("shareDialog"));
    dialog.setPixmap(pixmap);
    // exec() blocks until the dialog closes, so the main window stays shaded for just that long.
    LuMainWindow::instance()->setShade(true);
    dialog.exec();
    LuMainWindow::instance()->setShade(false);
}

void LuStudentWorkEvaluateWidget::resizeEvent(QResizeEvent* event)
{
    LuNRoundRectWidget::resizeEvent(event);
    const int w = width();
    m_stars->setGeometry(int(w / 2 - 363 * m_scale / 2), scaled(101), w, scaled(64));
    m_shareButton->setGeometry(int(w / 2 - 73 * m_scale), scaled(422), scaled(146), scaled(55));
    QFont shareFont(QStringLiteral("Microsoft YaHei"));
    shareFont.setPixelSize(qMax(1, scaled(22)));
    m_shareButton->setFont(shareFont);
    m_playerWidget->setGeometry(int(w / 2 - 202 * m_scale), scaled(260), scaled(404), scaled(112));
    m_tryAgainButton->setGeometry(int(w / 2 - 220 * m_scale), scaled(574), scaled(441), scaled(73));
    m_doneButton->setGeometry(int(w / 2 - 220 * m_scale), scaled(676), scaled(441), scaled(73));
    // The text area takes the button's width, so it is set after the geometry above. It is also
    // renewed on each resize.
    for (LuChartletButton* button : { m_tryAgainButton, m_doneButton })
        button->setTextRect(QRect(0, scaled(19), button->width(), scaled(30)));
}

void LuStudentWorkEvaluateWidget::paintEvent(QPaintEvent* event)
{
    LuNRoundRectWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(qMax(1, scaled(29)));
    font.setWeight(99);
    painter.setFont(font);
    painter.setPen(QColor(51, 51, 51));
    painter.drawText(QRect(0, scaled(39), width(), scaled(30)), Qt::AlignCenter, QStringLiteral("恭喜您获得"));
    painter.setPen(QPen(QColor(229, 229, 229), 4));
    // Halved as a float to keep the line centred at odd widths. At scale 1 it lies at 223, between
    // the stars, which end at 165, and the player bar at 260.
    const float middle = width() / 2.0f;
    painter.drawLine(QPointF(middle - 234 * m_scale, 223 * m_scale), QPointF(middle + 234 * m_scale, 223 * m_scale));
}
