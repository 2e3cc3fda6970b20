/*
 * Shows a clip's state, position and duration and reports what the user does, without playing
 * anything. The page feeds it through setState, setPosition and setDuration; these store the
 * value, adjust the icon or slider and ask for a repaint. The paint event then brings the time
 * label up to date, so no setter writes it. In the other direction, button clicks and slider
 * releases leave as signals, and it is up to the receiver to act and set the new state.
 */
#include "homework/luworkplayerwidget.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>

#include "core/luutils.h"
#include "widgets/lupixmaplibrary.h"

namespace {

// Sizes below 1 are raised to 1, because QFont accepts only positive pixel sizes.
QFont labelFont(int pixelSize, int weight)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(qMax(1, pixelSize));
    font.setWeight(weight);
    return font;
}

} // namespace

LuWorkPlayerWidget::LuWorkPlayerWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuWorkPlayerWidget"));
    setBaseSize(404, 112);

    m_playButton = new QPushButton(this);
    m_playButton->setObjectName(QStringLiteral("playButton"));
    m_playButton->setFlat(true);
    m_playButton->setIcon(
        LuPixmapLibrary::icon(QStringLiteral(":/images/animation/voice/bule_Playing112x112_normal.png")));
    // m_state is read at the click, so the signal carries the state shown before anyone reacts to
    // it.
    connect(m_playButton, &QPushButton::clicked, this, [this] { emit buttonClicked(m_state); });

    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setStyleSheet(QStringLiteral("QLabel{background:transparent;color:rgba(32,200,242,1);}"));
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_timeLabel = new QLabel(this);
    m_timeLabel->setObjectName(QStringLiteral("timeLabel"));
    m_timeLabel->setStyleSheet(QStringLiteral("QLabel{background:transparent;color:rgba(90,90,90,1);}"));
    m_timeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_timeLabel->setText(timeText());

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("slider"));
    // With an empty range the slider stays at 0 until setDuration gives it a maximum.
    m_slider->setRange(0, 0);
    // The filter sees a press before the slider does, which lets eventFilter move the handle
    // first.
    m_slider->installEventFilter(this);
    connect(m_slider, &QSlider::sliderReleased, this, [this] { emit sliderReleased(m_slider->value()); });
}

void LuWorkPlayerWidget::setState(Luplayer_status state)
{
    m_state = state;
    m_playButton->setIcon(LuPixmapLibrary::icon(state == Luplayer_playing
            ? QStringLiteral(":/images/animation/voice/bule_Stop112x112_normal.png")
            : QStringLiteral(":/images/animation/voice/bule_Playing112x112_normal.png")));
    // Only stopping rewinds; any other state keeps the position, so playback can go on from there.
    if (state == Luplayer_stopped) {
        m_position = 0;
        m_slider->setValue(0);
    }
    update();
}

void LuWorkPlayerWidget::setPosition(int ms)
{
    m_position = ms;
    // The slider clamps to its range while m_position keeps the value as given. Before a duration
    // is set the slider therefore stays at 0.
    m_slider->setValue(ms);
    update();
}

void LuWorkPlayerWidget::setDuration(int ms)
{
    m_duration = ms;
    m_slider->setMaximum(ms);
    update();
}

void LuWorkPlayerWidget::setTitle(const QString& title)
{
    // Elided with the label's font and width of this moment. Both come from resizeEvent, so the
    // widget should have its size before the title is set.
    m_titleLabel->setText(m_titleLabel->fontMetrics().elidedText(title, Qt::ElideRight, m_titleLabel->width()));
}

QString LuWorkPlayerWidget::timeText() const
{
    // A duration of 0 stands for not known yet, and the waiting text replaces the times.
    if (m_duration == 0)
        return QStringLiteral("作品合成中");
    return LuUtils::millisecondsToTimeText(m_position) + QStringLiteral("/")
        + LuUtils::millisecondsToTimeText(m_duration);
}

void LuWorkPlayerWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
    const QString text = timeText();
    // Written only on a change, since setting a label's text from a paint event can ask for yet
    // another repaint.
    if (m_timeLabel->text() != text)
        m_timeLabel->setText(text);
}

void LuWorkPlayerWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    m_playButton->setGeometry(0, 0, scaled(112), scaled(112));
    m_playButton->setIconSize(QSize(scaled(112), scaled(112)));
    m_titleLabel->setGeometry(scaled(130), scaled(27), scaled(268), scaled(24));
    // On Qt's weight scale of 0 to 99 the title gets the heaviest weight and the time below it
    // nearly the lightest.
    m_titleLabel->setFont(labelFont(scaled(22), 99));
    m_timeLabel->setGeometry(scaled(130), scaled(71), scaled(268), scaled(24));
    m_timeLabel->setFont(labelFont(scaled(18), 1));
    m_slider->setGeometry(scaled(130), scaled(55), scaled(274), scaled(10));
    const double s = m_scale;
    // The style holds pixel numbers, so it is rebuilt on each resize. At scale 1 the handle is 10
    // wide with radius 5, which makes it round, and the margin of -5 lets it stand out over the
    // groove of 2.
    m_slider->setStyleSheet(sliderStyleSheet(
        2 * s, QStringLiteral("rgb(204,204,204)"), 10 * s, QStringLiteral("rgb(255, 206, 34)"), -5 * s, 5 * s));
}

QString LuWorkPlayerWidget::sliderStyleSheet(double grooveHeight, const QString& grooveColour, double handleSide,
    const QString& handleColour, double handleMargin, double handleRadius)
{
    // Each arg call fills the lowest-numbered marker left, in all its places, so the calls must
    // stay in the order %1 to %6. The handle colour, %4, thus also paints the played part.
    return QStringLiteral("QSlider::groove:horizontal{height:%1px;background:%2;}"
                          "QSlider::handle:horizontal{width:%3px;height:%3px;background:%4;"
                          "margin:%5px 0px %5px 0px;border-radius:%6px;}"
                          "QSlider::sub-page:horizontal{background:%4;}"
                          "QSlider::add-page:horizontal{background:%2;}")
        .arg(grooveHeight)
        .arg(grooveColour)
        .arg(handleSide)
        .arg(handleColour)
        .arg(handleMargin)
        .arg(handleRadius);
}

void LuWorkPlayerWidget::moveSliderTo(QSlider* slider, int x)
{
    // Also guards the division by the width below.
    if (slider->width() <= 0)
        return;
    // The share of the width becomes the same share of the range: x 137 on a slider 274 wide with
    // range 0 to 60000 gives 30000.
    const int target
        = slider->minimum() + int((slider->maximum() - slider->minimum()) * (double(x) / double(slider->width())));
    if (target != slider->sliderPosition())
        slider->setValue(target);
}

bool LuWorkPlayerWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The press is not consumed: it goes on to the base filter, so the slider can still handle it
    // with the handle already moved.
    if (watched == m_slider && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            moveSliderTo(m_slider, mouse->x());
    }
    return LuNWidget::eventFilter(watched, event);
}
