/*
 * Draws a student's card by hand in paintEvent and lays child widgets over it: the head picture, a
 * text button, a play button and a slider. setData stores the record, and its workStatus decides
 * which controls are visible: 2 shows the play button and slider, 1 and 0 show the text button.
 * Clicks go to the shared LuMediaPlayerController, and m_playerState (0 stopped, 1 playing, 2
 * paused) changes only when that player's signals come back. Those signals reach every card, so
 * the slots for them first compare the owner with this card.
 */
#include "homework/luperfromanceitemwidget.h"

#include <limits>

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include "homework/luhomeworkmedia.h"
#include "homework/lumediaplayercontroller.h"
#include "homework/luworkplayerwidget.h"
#include "widgets/luimageview.h"
#include "widgets/lupixmaplibrary.h"

namespace {

QFont cardFont(float pixelSize)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setBold(true);
    // QFont refuses a pixel size of 0 or less; at a scale of 0.02 a 32-pixel font would be cut to
    // 0.
    font.setPixelSize(qMax(1, int(pixelSize)));
    return font;
}

} // namespace

LuPerfromanceItemWidget::LuPerfromanceItemWidget(QWidget* parent)
    : LuNRoundRectWidget(parent)
    , m_diamondPixmap(LuPixmapLibrary::pixmap(QStringLiteral(":/images/student/liveClass/diamond.png")))
    , m_mvpPixmap(LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/mine_record_MVP.png")))
{
    setObjectName(QStringLiteral("LuPerfromanceItemWidget"));
    setBaseSize(444, 319);
    setUseDesktopScale(false);

    m_headView = new LuImageView(this);
    m_headView->setObjectName(QStringLiteral("headView"));
    m_headView->setCropToFill(true);

    m_aheadButton = new QPushButton(this);
    m_aheadButton->setObjectName(QStringLiteral("aheadButton"));
    connect(m_aheadButton, &QPushButton::clicked, this, &LuPerfromanceItemWidget::sigHomeworkButtonClicked);

    m_playerButton = new QPushButton(this);
    m_playerButton->setObjectName(QStringLiteral("playerButton"));
    m_playerButton->setFlat(true);
    m_playerButton->setStyleSheet(QStringLiteral("QPushButton{background:transparent;}"));
    connect(m_playerButton, &QPushButton::clicked, this, &LuPerfromanceItemWidget::slot_playerButtonClicked);

    m_mediaSlider = new QSlider(Qt::Horizontal, this);
    m_mediaSlider->setObjectName(QStringLiteral("mediaSlider"));
    // With an empty range the handle stays at 0 until the clip's duration is known.
    m_mediaSlider->setRange(0, 0);
    m_mediaSlider->installEventFilter(this);
    connect(m_mediaSlider, &QSlider::sliderReleased, this, &LuPerfromanceItemWidget::slot_mediaSliderReleased);

    LuMediaPlayerController* player = LuMediaPlayerController::instance();
    connect(
        player, &LuMediaPlayerController::signalDuration, this, &LuPerfromanceItemWidget::slot_playerAllRateChanged);
    connect(player, &LuMediaPlayerController::signalPostionChanged, this,
        &LuPerfromanceItemWidget::slot_playerCurrentRateChanged);
    connect(player, &LuMediaPlayerController::signalPlay, this, &LuPerfromanceItemWidget::slot_play);
    connect(player, &LuMediaPlayerController::signalPause, this, &LuPerfromanceItemWidget::slot_pause);
    connect(player, &LuMediaPlayerController::signalStop, this, &LuPerfromanceItemWidget::slot_stop);
    updatePlayerIcon();
}

void LuPerfromanceItemWidget::setData(const LuCoursePerformanceInfo& info)
{
    m_info = info;
    switch (info.workStatus) {
    case 2:
        m_aheadButton->hide();
        m_playerButton->show();
        m_mediaSlider->show();
        updatePlayerIcon();
        break;
    case 1:
        m_aheadButton->setText(QStringLiteral("作品合成中..."));
        m_aheadButton->setEnabled(false);
        m_aheadButton->show();
        m_playerButton->hide();
        m_mediaSlider->hide();
        break;
    case 0:
        m_aheadButton->setText(
            info.isCurrentStudent ? QStringLiteral("暂无作品 前往作业") : QStringLiteral("暂无作品"));
        // Only the current student's card can be clicked through to the homework; on the others
        // the disabled button is a plain label.
        m_aheadButton->setEnabled(info.isCurrentStudent);
        m_aheadButton->show();
        m_playerButton->hide();
        m_mediaSlider->hide();
        break;
    // Another status leaves the controls as the previous record set them, and layoutChildren()
    // does not place them either.
    default:
        break;
    }
    m_headView->setNetUrl(info.stuPortrait);
    layoutChildren();
    update();
}

bool LuPerfromanceItemWidget::ownsEmptyWork() const
{
    return m_info.workStatus == 0 && m_info.isCurrentStudent;
}

void LuPerfromanceItemWidget::setPlayerState(int state)
{
    m_playerState = state;
    updatePlayerIcon();
    update();
}

// The icon is scaled afresh from the library's picture, so it has to be rebuilt after a resize as
// well as after a state change. A size of 0 would give a null pixmap, hence the minimum of 1.
void LuPerfromanceItemWidget::updatePlayerIcon()
{
    const QString picture = m_playerState == 1 ? QStringLiteral(":/images/common/YX_Playingicon_noemal.png")
                                               : QStringLiteral(":/images/common/YX_time out icon_noemal.png");
    m_playerButton->setIcon(QIcon(LuPixmapLibrary::pixmap(picture).scaled(
        qMax(1, scaled(32)), qMax(1, scaled(33)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

// Sets no state itself: the icon changes when signalPlay, signalPause or signalStop arrives. Only
// a stopped card hands over its URL, which takes the player from any other owner. A paused card is
// still the owner, because a takeover would have reported a stop and put it back to 0, so it just
// plays on.
void LuPerfromanceItemWidget::slot_playerButtonClicked()
{
    LuMediaPlayerController* player = LuMediaPlayerController::instance();
    switch (m_playerState) {
    case 0:
        player->setMedia(LuHomeworkMedia::serviceClipUrl(m_info.workUrl), this);
        player->play();
        break;
    case 2:
        player->play();
        break;
    case 1:
        player->pause();
        break;
    default:
        break;
    }
}

void LuPerfromanceItemWidget::slot_play(QWidget* owner)
{
    if (owner == this)
        setPlayerState(1);
}

void LuPerfromanceItemWidget::slot_pause(QWidget* owner)
{
    if (owner == this)
        setPlayerState(2);
}

// Also arrives when another widget takes the player over; back in state 0, the next click sets
// this card's clip again.
void LuPerfromanceItemWidget::slot_stop(QWidget* owner)
{
    if (owner != this)
        return;
    setPlayerState(0);
    m_mediaSlider->setValue(0);
    m_mediaSlider->setMaximum(0);
}

void LuPerfromanceItemWidget::slot_playerAllRateChanged(QWidget* owner, qint64 ms)
{
    if (owner != this)
        return;
    m_duration = float(ms);
    // Slider units are milliseconds: a 90-second clip gives a maximum of 90000. The bound keeps
    // the 64-bit value within int, so 3000000000 becomes 2147483647.
    m_mediaSlider->setMaximum(int(qBound<qint64>(0, ms, std::numeric_limits<int>::max())));
}

void LuPerfromanceItemWidget::slot_playerCurrentRateChanged(QWidget* owner, qint64 ms)
{
    if (owner != this)
        return;
    m_position = float(ms);
    // While the maximum is still 0, the slider clamps any position to 0.
    m_mediaSlider->setValue(int(qBound<qint64>(0, ms, std::numeric_limits<int>::max())));
}

void LuPerfromanceItemWidget::slot_mediaSliderReleased()
{
    LuMediaPlayerController* player = LuMediaPlayerController::instance();
    // The slider of a card that does not own the player must not seek another owner's clip.
    if (player->ownerWidget() == this)
        player->setPosition(m_mediaSlider->value());
}

// Runs before the slider handles the event, so on a release moveSliderTo() is done by the time
// slot_mediaSliderReleased() reads the value. The slider still needs the event to emit
// sliderReleased, so it is handed on to the base class, not consumed here.
bool LuPerfromanceItemWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_mediaSlider
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            LuWorkPlayerWidget::moveSliderTo(m_mediaSlider, mouse->x());
    }
    return LuNRoundRectWidget::eventFilter(watched, event);
}

void LuPerfromanceItemWidget::resizeEvent(QResizeEvent* event)
{
    LuNRoundRectWidget::resizeEvent(event);
    m_headView->setGeometry(scaled(14), scaled(14), scaled(98), scaled(98));
    m_headView->setDefaultImage(QStringLiteral(":/images/student/userHead.png"), scaled(98), scaled(98));
    m_mediaSlider->setGeometry(scaled(182), scaled(278), scaled(240), scaled(16));
    // Sized by the vertical factor alone.
    const double y = m_yScale;
    m_mediaSlider->setStyleSheet(LuWorkPlayerWidget::sliderStyleSheet(
        5 * y, QStringLiteral("rgb(187, 203, 219)"), 15 * y, QStringLiteral("rgb(254, 182, 55)"), -5 * y, 6 * y));
    m_aheadButton->setStyleSheet(QStringLiteral("QPushButton#aheadButton{background-color:rgba(255,255,255,0);"
                                                "text-align:left;font-family:Microsoft YaHei;font-Size:%1px;"
                                                "color:rgb(255,173,31);}")
                                     .arg(double(24 * m_scale)));
    // Repeated here because the geometry depends on the scale as well as on the record's status.
    layoutChildren();
    updatePlayerIcon();
}

void LuPerfromanceItemWidget::layoutChildren()
{
    if (m_info.workStatus == 2) {
        m_playerButton->setGeometry(scaled(141), scaled(270), scaled(32), scaled(33));
        m_playerButton->setIconSize(QSize(scaled(32), scaled(33)));
    } else if (m_info.workStatus == 1 || m_info.workStatus == 0) {
        m_aheadButton->setGeometry(scaled(150), scaled(275), scaled(211), scaled(26));
    }
}

void LuPerfromanceItemWidget::paintEvent(QPaintEvent* event)
{
    LuNRoundRectWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const float s = m_scale;
    // Turns design coordinates into card pixels: at half scale rect(141, 10, 303, 42) becomes
    // 70.5, 5, 151.5, 21.
    const auto rect = [s](float x, float y, float w, float h) { return QRectF(x * s, y * s, w * s, h * s); };

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(232, 248, 255));
    painter.drawRoundedRect(rect(165, 66, 93, 32), 12, 12);
    // Full-width band from 122 to 255 in design units; drawn before the column texts, which it
    // would otherwise cover.
    painter.drawRect(QRectF(0, 122 * s, width(), 133 * s));
    painter.drawPixmap(rect(136, 58, 58, 45), m_diamondPixmap, m_diamondPixmap.rect());
    if (m_info.isMvp)
        painter.drawPixmap(rect(322, 27, 96, 65), m_mvpPixmap, m_mvpPixmap.rect());

    painter.setFont(cardFont(32 * s));
    painter.setPen(QColor(92, 98, 117));
    // Cut at 181 units although the text box is 303 wide: 141 + 181 = 322, the left edge of the
    // MVP mark.
    const QString name = painter.fontMetrics().elidedText(m_info.stuEnName, Qt::ElideRight, int(181 * s));
    painter.drawText(rect(141, 10, 303, 42), Qt::AlignLeft | Qt::AlignVCenter, name);

    painter.setFont(cardFont(25 * s));
    painter.setPen(QColor(255, 173, 31));
    painter.drawText(rect(203, 73, 100, 21), Qt::AlignLeft | Qt::AlignVCenter, QString::number(m_info.totalAwardCnt));

    // The columns divide the widget's real width: on a card 444 pixels wide each gets 148, with
    // dividers at 148 and 296.
    const float third = width() / 3.0f;
    const QString columns[] = { QStringLiteral("预习"), QStringLiteral("上课"), QStringLiteral("作业") };
    const int counts[] = { m_info.prepareAwardCnt, m_info.lessonAwardCnt, m_info.workAwardCnt };
    for (int i = 0; i < 3; ++i) {
        painter.setFont(cardFont(21 * s));
        painter.setPen(QColor(121, 125, 140));
        painter.drawText(QRectF(i * third, 146 * s, third, 22 * s), Qt::AlignCenter, columns[i]);
        painter.setFont(cardFont(25 * s));
        painter.setPen(QColor(255, 173, 31));
        painter.drawText(
            QRectF(i * third, 201 * s, third, 21 * s), Qt::AlignCenter, QStringLiteral("+%1").arg(counts[i]));
    }

    painter.setFont(cardFont(24 * s));
    painter.setPen(QColor(121, 125, 140));
    painter.drawText(rect(25, 277, 98, 25), Qt::AlignCenter, QStringLiteral("作品展示"));

    if (ownsEmptyWork()) {
        painter.setPen(QPen(QColor(255, 173, 31), 1));
        // Measured with the button's own font, so the line is as long as its left-aligned text. It
        // lies 2 units below the button, whose bottom edge is at 275 + 26 = 301.
        const int textWidth = m_aheadButton->fontMetrics().horizontalAdvance(m_aheadButton->text());
        painter.drawLine(QPointF(150 * s, 303 * s), QPointF(150 * s + textWidth, 303 * s));
    }

    painter.setPen(QPen(QColor(212, 239, 252), 3));
    for (int i = 1; i <= 2; ++i)
        painter.drawLine(QPointF(i * third, 122 * s), QPointF(i * third, 255 * s));
}
