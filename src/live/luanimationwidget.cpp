/*
 * Plays the overlay animations of a lesson: awards, a countdown, volume, microphone and short
 * bursts with a still picture. Each start method raises the overlay, prepares its player for the
 * given rect, starts it and shows it; several also play a sound. Apart from the awards, players
 * are created on first use and kept in members, so a member may be null and signals are connected
 * once at creation. Players are hidden when they finish or when their timer runs out, and
 * stopAllAnimations ends the kept ones early.
 */
#include "live/luanimationwidget.h"

#include <QLabel>
#include <QTimer>
#include <QtDebug>

#include "engine/agoraobject.h"
#include "live/lumicrophoneanimation.h"
#include "live/lupngsanimation.h"
#include "live/lustudentlivecontroller.h"
#include "live/luvolumeanimation.h"
#include "engine/lusoundeffect.h"
#include "widgets/lupixmaplibrary.h"

namespace {
constexpr Qt::WindowFlags overlayFlags
    = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput;

// Frames path.arg(first) .. path.arg(last), each scaled to size.
QVector<QPixmap> loadFrames(const QString& path, int first, int last, const QSize& size)
{
    // Both ends are included, hence the + 1. A picture that fails to load still adds a null
    // pixmap, so frame indexes stay aligned with the file numbers.
    QVector<QPixmap> frames;
    frames.reserve(last - first + 1);
    for (int i = first; i <= last; ++i)
        frames.append(QPixmap(path.arg(i)).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return frames;
}

const QString lightFrames = QStringLiteral(":/images/animation/lightBackground/%1.png");
} // namespace

LuAnimationWidget::LuAnimationWidget(QWidget* parent)
    : QWidget(parent, overlayFlags)
{
    setObjectName(QStringLiteral("LuAnimationWidget"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Mouse events pass through to whatever lies beneath the overlay.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMouseTracking(true);
}

// Every call makes a player of its own, so awards can overlap; onAwardFinished disposes of each.
void LuAnimationWidget::startAwardAnimation(const QRect& rect, bool secondSet, int loops)
{
    qDebug() << "LuAnimationWidget::startAwardAnimation************************";
    raise();
    // Pictures 2 to 20 make 19 frames, which is why the player below runs over indexes 0 to 18.
    const QVector<QPixmap> frames = loadFrames(secondSet ? QStringLiteral(":/images/animation/award_2/%1.png")
                                                         : QStringLiteral(":/images/animation/award_1/%1.png"),
        2, 20, rect.size());
    auto* player = new LuPngsAnimation(this, true);
    player->setObjectName(QStringLiteral("awardAnimation"));
    connect(player, &LuPngsAnimation::onFinishedSignal, this, &LuAnimationWidget::onAwardFinished);
    m_awardAnimations.append(player);
    player->setPngs(frames);
    player->setGeometry(rect);
    // The time covers all loops together: 3 loops take 4800 ms.
    player->start(1600 * loops, 0, 18, loops);
    player->show();
    LuSoundEffect::play(9);
    raise();
}

void LuAnimationWidget::onAwardFinished()
{
    // sender() is set only while a signal is being delivered; a direct call finds no player and
    // does nothing.
    auto* player = qobject_cast<LuPngsAnimation*>(sender());
    if (!player)
        return;
    player->hide();
    m_awardAnimations.removeAll(player);
    // The player is still emitting its signal at this point, so it must not be deleted before
    // control returns to the event loop.
    player->deleteLater();
}

void LuAnimationWidget::startCountDownAnimation(const QRect& rect, const QRect& promptRect, const QString& text)
{
    raise();
    // 69 pictures become indexes 0 to 68; spread over 3000 ms, each shows for about 43 ms.
    const QVector<QPixmap> frames
        = loadFrames(QStringLiteral(":/images/animation/countDown/%1.png"), 1, 69, rect.size());
    // Label and timer are created together, so this one check covers both.
    if (!m_countDownLabel) {
        m_countDownLabel = new QLabel(this, overlayFlags);
        m_countDownLabel->setObjectName(QStringLiteral("countDownLabel"));
        m_countDownLabel->setAttribute(Qt::WA_TranslucentBackground);
        m_countDownLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_countDownLabel->hide();
        m_countDownLabelTimer = new QTimer(this);
        m_countDownLabelTimer->setSingleShot(true);
        m_countDownLabelTimer->setInterval(1000);
        connect(m_countDownLabelTimer, &QTimer::timeout, m_countDownLabel, &QWidget::hide);
    }
    if (!m_countDownAnimation) {
        m_countDownAnimation = new LuPngsAnimation(this, true);
        m_countDownAnimation->setObjectName(QStringLiteral("countDownAnimation"));
        // Connected once, at creation; connecting on each start would run countDownEnded several
        // times per countdown.
        connect(m_countDownAnimation, &LuPngsAnimation::onFinishedSignal, this, &LuAnimationWidget::countDownEnded);
    }
    m_countDownAnimation->setPngs(frames);
    m_countDownAnimation->setGeometry(rect);
    m_countDownAnimation->start(3000, 0, 68, 1);
    m_countDownAnimation->show();
    LuSoundEffect::play(4);

    // Kept for countDownEnded, which shows the prompt only if there is a text.
    m_countDownText = text;
    if (!text.isEmpty()) {
        m_countDownLabel->setGeometry(promptRect);
        // The picture keeps its proportions and may not fill promptRect, so it is centred there.
        m_countDownLabel->setAlignment(Qt::AlignCenter);
        qDebug() << "count down text:" << text;
        QString picture;
        // The text is matched exactly and selects both the end sound and the picture. The label is
        // only prepared here; countDownEnded shows it.
        if (text == QStringLiteral("大声说")) {
            m_countDownEndSound = 10;
            picture = QStringLiteral(":/images/animation/countDown/pleaseSpeech.png");
        } else if (text == QStringLiteral("请选择")) {
            m_countDownEndSound = 11;
            picture = QStringLiteral(":/images/animation/countDown/pleaseSelect.png");
        }
        if (!picture.isEmpty())
            m_countDownLabel->setPixmap(LuPixmapLibrary::pixmap(picture).scaled(
                promptRect.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

void LuAnimationWidget::countDownEnded()
{
    m_countDownAnimation->hide();
    if (!m_countDownText.isEmpty()) {
        m_countDownLabel->show();
        m_countDownLabel->raise();
    }
    // 0 means that no end sound was chosen.
    if (m_countDownEndSound != 0)
        LuSoundEffect::play(m_countDownEndSound);
    // Takes the prompt away after a second.
    if (m_countDownLabelTimer)
        m_countDownLabelTimer->start();
}

// Hides the frames without stopping the player and leaves the prompt and its timer alone. It may
// be called before any countdown was started, hence the check.
void LuAnimationWidget::onCountDownFinished()
{
    if (m_countDownAnimation)
        m_countDownAnimation->hide();
}

void LuAnimationWidget::startVolumeAnimation(int durationMs, const QRect& rect)
{
    raise();
    if (!m_volumeAnimation) {
        m_volumeAnimation = new LuVolumeAnimation(this);
        m_volumeAnimation->setObjectName(QStringLiteral("volumeAnimation"));
        // Feeds the volume to the animation for as long as both objects live, also while the
        // animation is hidden.
        connect(LuStudentLiveController::instance(), &LuStudentLiveController::currentVolumeChanged, m_volumeAnimation,
            &LuVolumeAnimation::onVolumeChanged);
        m_volumeHideTimer = new QTimer(this);
        m_volumeHideTimer->setSingleShot(true);
        connect(m_volumeHideTimer, &QTimer::timeout, m_volumeAnimation, &QWidget::hide);
    }
    m_volumeAnimation->setGeometry(rect);
    // Without an engine the animation still appears and is hidden on time.
    if (AgoraObject* engine = AgoraObject::Instance())
        engine->EnableAudioVolumeIndication(400, 3);
    // A negative duration counts as 0. Starting a running timer restarts it, so a second call
    // replaces the remaining time.
    m_volumeHideTimer->start(qMax(0, durationMs));
    m_volumeAnimation->show();
    m_volumeAnimation->raise();
}

void LuAnimationWidget::startMicrophoneAnimation(int durationMs, int centreX, int centreY, int radius)
{
    raise();
    if (!m_microphoneAnimation) {
        m_microphoneAnimation = new LuMicrophoneAnimation(this);
        m_microphoneAnimation->setObjectName(QStringLiteral("microphoneAnimation"));
        // The end of the animation itself hides it, so no timer is needed as for the volume.
        connect(m_microphoneAnimation, &LuMicrophoneAnimation::onFinished, m_microphoneAnimation, &QWidget::hide);
    }
    // Three radii leave half a radius free on each side of the circle. With radius 40 and centre
    // (200, 100) the side is 120 and the top left corner (140, 40).
    const int side = 3 * radius;
    m_microphoneAnimation->resize(side, side);
    m_microphoneAnimation->move(centreX - side / 2, centreY - side / 2);
    m_microphoneAnimation->startAnimation(durationMs, radius);
    m_microphoneAnimation->show();
    m_microphoneAnimation->raise();
}

// The member is passed by reference to the pointer, so the player created on first use is stored
// in it and reused later.
LuPngsAnimation* LuAnimationWidget::burstPlayer(LuPngsAnimation*& player, const QString& name)
{
    if (!player) {
        player = new LuPngsAnimation(this, true);
        player->setObjectName(name);
        connect(player, &LuPngsAnimation::onFinishedSignal, player, &QWidget::hide);
    }
    return player;
}

// The common path of the three bursts, which differ in member, still picture, duration and sound.
// The frames are scaled again on each call, because rect may have changed.
void LuAnimationWidget::startBurst(
    LuPngsAnimation*& player, const QString& name, const QRect& rect, const QString& still, int durationMs, int sound)
{
    raise();
    const QVector<QPixmap> frames = loadFrames(lightFrames, 0, 25, rect.size());
    burstPlayer(player, name);
    player->setPngs(frames);
    // The still picture is half the rect in each direction: 200 x 150 for a rect of 400 x 300.
    player->setPixmap(LuPixmapLibrary::pixmap(still).scaled(
        rect.width() / 2, rect.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    player->setGeometry(rect);
    player->start(durationMs, 0, 25, 1);
    player->show();
    LuSoundEffect::play(sound);
}

void LuAnimationWidget::startGoodJobAnimation(const QRect& rect)
{
    startBurst(m_goodJobAnimation, QStringLiteral("goodJobAnimation"), rect,
        QStringLiteral(":/images/animation/goodJob/goodjob.png"), 2000, 5);
}

void LuAnimationWidget::startNiceTryAnimation(const QRect& rect)
{
    startBurst(m_niceTryAnimation, QStringLiteral("niceTryAnimation"), rect,
        QStringLiteral(":/images/animation/niceTry/niceTry.png"), 2000, 6);
}

// The one burst whose duration the caller chooses. It also shows the overlay itself, whereas the
// other start methods only raise it; spare is ignored.
void LuAnimationWidget::startChoiceWinAnimation(const QRect& rect, const QRect& spare, int durationMs)
{
    Q_UNUSED(spare)
    show();
    startBurst(m_choiceWinAnimation, QStringLiteral("choiceWinAnimation"), rect,
        QStringLiteral(":/images/animation/choiceWin/Lu_Choice_Win.png"), durationMs, 5);
}

// Can be called at any time, since each player is checked for having been created. Award players
// are not touched and run to their own end.
void LuAnimationWidget::stopAllAnimations()
{
    if (m_countDownAnimation) {
        m_countDownAnimation->stop();
        m_countDownAnimation->hide();
    }
    if (m_countDownLabel)
        m_countDownLabel->hide();
    for (LuPngsAnimation* player : { m_choiceWinAnimation, m_niceTryAnimation, m_goodJobAnimation }) {
        if (player) {
            player->stop();
            player->hide();
        }
    }
    // The microphone and the volume display are only hidden, not stopped.
    if (m_microphoneAnimation)
        m_microphoneAnimation->hide();
    if (m_volumeAnimation)
        m_volumeAnimation->hide();
}
