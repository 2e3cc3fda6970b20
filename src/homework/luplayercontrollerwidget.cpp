/*
 * Turns input on three buttons and a slider into play and seek signals, and shows the time its
 * owner reports. Whole seconds are the unit inside; only the seek signal is in milliseconds. Every
 * seek path stores the new second in m_value, shows it through setCurrentTime at once and then
 * emits signalPlayerSeekTime, without waiting for the player. In the other direction the owner
 * calls setTotalTime, setCurrentTime and setPaused, none of which emits a signal of this class.
 * The total has to come first: until then m_maximum is 0 and neither a forward jump nor a slider
 * click can get past 0.
 */
#include "homework/luplayercontrollerwidget.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QtDebug>

namespace {
// arg() fills both places of %1, so one picture serves both states and a press changes only the
// background.
QString jumpButtonStyle(const QString& picture)
{
    return QStringLiteral("QPushButton{border-image:url(\"%1\");background:transparent;}"
                          "QPushButton:pressed{border-image:url(\"%1\");background:rgba(230,230,230,100);}")
        .arg(picture);
}
} // namespace

LuPlayerControllerWidget::LuPlayerControllerWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuPlayerControllerWidget"));
    setBaseSize(1307, 66);
    setUseDesktopScale(false);
    setStyleSheet(QStringLiteral("background-color:rgb(255,255,255);border-radius:1px;"));

    m_forwardButton = new QPushButton(this);
    m_forwardButton->setObjectName(QStringLiteral("forwardButton"));
    m_forwardButton->setFocusPolicy(Qt::NoFocus);
    m_forwardButton->setStyleSheet(jumpButtonStyle(QStringLiteral(":/images/common/YX_Fast forward icon _noemal.png")));
    m_backwardButton = new QPushButton(this);
    m_backwardButton->setObjectName(QStringLiteral("backwardButton"));
    m_backwardButton->setFocusPolicy(Qt::NoFocus);
    m_backwardButton->setStyleSheet(jumpButtonStyle(QStringLiteral(":/images/common/YX_Recede icon _noemal.png")));
    m_playButton = new QPushButton(this);
    m_playButton->setObjectName(QStringLiteral("playButton"));
    m_playButton->setFocusPolicy(Qt::NoFocus);
    // Checked means playing. The bar keeps its play state nowhere else: isPaused reads it back
    // from here.
    m_playButton->setCheckable(true);
    m_playButton->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(\":/images/common/YX_time out icon_noemal.png\");"
                       "background:transparent;}"
                       "QPushButton:checked{border-image:url(\":/images/common/YX_Playingicon_noemal.png\");}"));

    m_currentTimeLabel = new QLabel(QStringLiteral("00:00"), this);
    m_currentTimeLabel->setObjectName(QStringLiteral("currentTimeLabel"));
    m_totalTimeLabel = new QLabel(QStringLiteral("00:00"), this);
    m_totalTimeLabel->setObjectName(QStringLiteral("totalTimeLabel"));

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("slider"));
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_slider->setRange(0, 0);
    // The filter sees a press or release before the slider does, so the handle can go straight to
    // the clicked spot instead of moving by a page step.
    m_slider->installEventFilter(this);

    connect(m_playButton, &QPushButton::clicked, this, &LuPlayerControllerWidget::slotPlay);
    connect(m_forwardButton, &QPushButton::clicked, this, &LuPlayerControllerWidget::slotSeekForward);
    connect(m_backwardButton, &QPushButton::clicked, this, &LuPlayerControllerWidget::slotSeekBackward);
}

QString LuPlayerControllerWidget::timeText(int seconds)
{
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// m_maximum is held apart from the slider's own maximum because setFinished sets the latter to 0.
// Jumps and clicks are worked out from m_maximum.
void LuPlayerControllerWidget::setTotalTime(int seconds)
{
    m_maximum = seconds;
    m_slider->setMaximum(seconds);
    m_totalTimeLabel->setText(timeText(seconds));
}

// The slider limits the value to its range, while m_value keeps what was passed. The slider's
// valueChanged is not connected here, so a periodic update does not come back as a seek.
void LuPlayerControllerWidget::setCurrentTime(int seconds)
{
    m_currentTimeLabel->setText(timeText(seconds));
    m_value = seconds;
    m_slider->setValue(seconds);
}

// setChecked does not emit clicked, so slotPlay does not run and the owner gets no echo of its own
// call.
void LuPlayerControllerWidget::setPaused(bool paused)
{
    m_playButton->setChecked(!paused);
}

bool LuPlayerControllerWidget::isPaused() const
{
    return !m_playButton->isChecked();
}

void LuPlayerControllerWidget::setFinished(bool finished)
{
    setEnabled(!finished);
    if (finished)
        m_slider->setMaximum(0);
}

void LuPlayerControllerWidget::slotUpdateCurrentTime(long) { }

void LuPlayerControllerWidget::slotUpdateTotalTime(long) { }

void LuPlayerControllerWidget::slotPlay()
{
    // A checkable button flips before it emits clicked, so this is already the wanted state: a
    // click while paused sends true.
    emit signalPlay(m_playButton->isChecked());
}

// The common end of both jumps. It expects m_value to be limited already.
void LuPlayerControllerWidget::seekToCurrentValue()
{
    setCurrentTime(m_value);
    m_slider->setSliderPosition(m_value);
    emit signalPlayerSeekTime(m_value * 1000);
}

void LuPlayerControllerWidget::slotSeekForward()
{
    // Stops at the end: from 50 of 60 seconds the sum is 65 and the result 60.
    m_value = qMin(m_value + m_forwardStep, m_maximum);
    seekToCurrentValue();
}

void LuPlayerControllerWidget::slotSeekBackward()
{
    // The step is negative and therefore added: from 10 seconds the sum is -5 and the result 0.
    m_value = qMax(m_value + m_backwardStep, m_minimum);
    seekToCurrentValue();
}

// Takes the second as given, without the limits that the jumps apply.
void LuPlayerControllerWidget::slotSeekToValue(int seconds)
{
    m_value = seconds;
    setCurrentTime(seconds);
    emit signalPlayerSeekTime(seconds * 1000);
}

// Reads the position from the slider, so eventFilter has to set the slider's value before calling
// this or slotSliderReleased.
void LuPlayerControllerWidget::slotSliderPressed()
{
    m_value = m_slider->value();
    setCurrentTime(m_value);
    qDebug() << "slotSliderPressed value = " << m_value;
    emit signalPlayerSeekTime(m_value * 1000);
}

void LuPlayerControllerWidget::slotSliderReleased()
{
    m_value = m_slider->value();
    setCurrentTime(m_value);
    qDebug() << "slotSliderReleased value = " << m_value;
    emit signalPlayerSeekTime(m_value * 1000);
}

bool LuPlayerControllerWidget::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (watched == m_slider && (press || event->type() == QEvent::MouseButtonRelease)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_slider->width() > 0) {
            // The share of the width becomes the same share of the total, cut to a whole second: x
            // 398 on a slider 797 wide with a total of 600 gives 299. The width check above keeps
            // the division from meeting 0.
            const int target
                = int(m_minimum + (m_maximum - m_minimum) * (double(mouse->pos().x()) / m_slider->width()));
            // A release at the spot just pressed gives the same second; if the slider still stands
            // there, the click does not seek twice.
            if (target != m_slider->sliderPosition()) {
                qDebug() << (press ? "pressed = " : "release = ") << target;
                m_slider->setValue(target);
                if (press)
                    slotSliderPressed();
                else
                    slotSliderReleased();
            }
        }
    }
    return LuNWidget::eventFilter(watched, event);
}

void LuPlayerControllerWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
}

void LuPlayerControllerWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    // Takes design pixels of the 1307 x 66 bar and cuts the scaled result: x 97 at a scale of 0.5
    // becomes 48.
    const auto place = [this](QWidget* widget, int x, int y, int w, int h) {
        widget->setGeometry(int(x * m_xScale), int(y * m_yScale), int(w * m_xScale), int(h * m_yScale));
    };
    place(m_backwardButton, 24, 7, 54, 55);
    place(m_playButton, 97, 5, 54, 55);
    place(m_forwardButton, 171, 7, 54, 55);
    place(m_currentTimeLabel, 260, 24, 74, 22);
    place(m_slider, 368, 21, 797, 24);
    place(m_totalTimeLabel, 1196, 24, 74, 22);

    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setBold(false);
    // QFont rejects a pixel size of 0, which a very small scale would give.
    font.setPixelSize(qMax(1, int(20 * m_scale)));
    m_currentTimeLabel->setFont(font);
    m_totalTimeLabel->setFont(font);

    // All lengths, the handle's width too, follow the vertical scale, so the handle stays round
    // when the two scales differ. At scale 1 the margins of -8 let it overhang the 8 px groove on
    // both sides: 8 + 8 + 8 = 24, with a radius of 12.
    const double y = m_yScale;
    m_slider->setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal{height:%1px;background:rgb(187,203,219);}"
                       "QSlider::handle:horizontal{width:%2px;height:%3px;background:rgb(254,182,55);"
                       "margin:%4px %5px %6px %7px;border-radius:%8px;}"
                       "QSlider::sub-page:horizontal{background:rgb(254,182,55);}"
                       "QSlider::add-page:horizontal{background:rgb(187,203,219);}")
            .arg(8 * y)
            .arg(24 * y)
            .arg(24 * y)
            .arg(-8 * y)
            .arg(0 * y)
            .arg(-8 * y)
            .arg(0 * y)
            .arg(12 * y));
}
