/*
 * Counts down on a one-second timer while the engine probes the connection, then shows a verdict
 * and unlocks the continue button. The first show starts both; quality reports come in through
 * customEvent, and the latest valid one decides m_networkGood, on which the painted verdict and
 * the saved result depend. m_secondsLeft picks between the count-down picture and the verdict,
 * while m_testing and m_finished keep a later show from starting another probe.
 */
#include "devicetest/lunetworktestwidget.h"

#include <QPainter>
#include <QTimer>

#include "engine/agoraevent.h"
#include "engine/agoraobject.h"
#include "core/lustudentsettings.h"
#include "widgets/luchartletbutton.h"
#include "widgets/lupixmaplibrary.h"

namespace {
constexpr int s_testSeconds = 6;
constexpr int s_tickMs = 1000;
// Width of the count-down bar that one second takes away, in design pixels.
constexpr int s_barStep = 65;
} // namespace

LuNetworkTestWidget::LuNetworkTestWidget(QWidget* parent)
    : LuNWidget(parent)
    , m_testingPixmap(LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/CS_Network_icon_normal.png")))
    , m_goodPixmap(LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/CS_Network_icon_good.png")))
    , m_badPixmap(LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/CS_Network_icon_bad.png")))
    , m_statusText(QStringLiteral("Network testing, please be patient."))
{
    setObjectName(QStringLiteral("LuNetworkTestWidget"));
    setBaseSize(853, 664);
    setUseDesktopScale(false);
    setStyleSheet(QStringLiteral("QWidget{background:rgb(255,255,255);border-radius:20px;}"));
    m_tickTimer = new QTimer(this);
    m_tickTimer->setInterval(s_tickMs);
    m_continueButton = new LuChartletButton(this);
    m_continueButton->setObjectName(QStringLiteral("continueButton"));
    m_continueButton->setImages(QStringLiteral(":/images/button/yellow_Buttons352x112_Normal.png"),
        QStringLiteral(":/images/button/yellow_Buttons352x112_Pressing.png"),
        QStringLiteral(":/images/button/gray_Buttons352x112_Normal.png"));
    m_continueButton->setText(QStringLiteral("Continue"));
    connect(m_tickTimer, &QTimer::timeout, this, &LuNetworkTestWidget::updateNetworkTestingState);
    connect(m_continueButton, &LuChartletButton::clicked, this, &LuNetworkTestWidget::slotNetworkTestState);
}

void LuNetworkTestWidget::stopProbe()
{
    // The engine object is fetched in showEvent, so the pointer is still null when this public
    // method is called before the first show.
    if (m_agoraObject)
        m_agoraObject->EnableLastmileTest(false);
    m_testing = false;
    // From here on showEvent returns early, which makes the end of a probe final for this page.
    m_finished = true;
}

void LuNetworkTestWidget::updateNetworkTestingState()
{
    if (!m_testing)
        return;
    // Ticks one to six take the count from 6 to 0, and the sixth already brings the verdict onto
    // the page. The seventh finds 0, enables the button and ends the probe.
    if (m_secondsLeft > 0) {
        --m_secondsLeft;
        update();
        return;
    }
    m_continueButton->setEnabled(true);
    m_tickTimer->stop();
    stopProbe();
    update();
}

void LuNetworkTestWidget::slotNetworkTestState()
{
    if (m_secondsLeft > 0)
        return;
    // Without a valid quality report m_networkGood is still false, so the saved value is then
    // NetworkBad.
    LuStudentSettings::setNetworkName(m_networkGood ? QStringLiteral("NetworkGood") : QStringLiteral("NetworkBad"));
    stopProbe();
    emit signalsNetworkTestContinue(m_networkGood);
}

void LuNetworkTestWidget::showEvent(QShowEvent* event)
{
    LuNWidget::showEvent(event);
    if (m_finished || m_testing)
        return;
    m_testing = true;
    m_agoraObject = AgoraObject::Instance();
    // The receiver is set before the probe is switched on, so that its reports reach customEvent
    // of this page.
    m_agoraObject->SetEventReceiver(this);
    m_agoraObject->EnableLastmileTest(true);
    if (m_secondsLeft == 0)
        m_secondsLeft = s_testSeconds;
    m_continueButton->setEnabled(false);
    m_tickTimer->start(s_tickMs);
}

void LuNetworkTestWidget::hideEvent(QHideEvent* event)
{
    // The test runs on to its end while the page is hidden.
    LuNWidget::hideEvent(event);
}

void LuNetworkTestWidget::customEvent(QEvent* event)
{
    auto* report = dynamic_cast<AgoraEvent*>(event);
    if (!report || report->eventType() != AgoraEvent::LastmileQuality)
        return;
    const auto* lastmile = report->payloadAs<AgoraLastmilePayload>();
    // A quality outside 1 to 6 leaves the previous verdict as it is. Inside the range 2 still
    // counts as good and 3 is already poor.
    if (!lastmile || lastmile->quality < 1 || lastmile->quality > 6)
        return;
    m_quality = lastmile->quality;
    m_networkGood = m_quality <= 2;
    update();
}

void LuNetworkTestWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    if (m_secondsLeft > 0) {
        painter.drawPixmap(scaledRect(354, 106, 209, 181), m_testingPixmap);
        painter.setBrush(QColor(187, 203, 219));
        painter.drawRoundedRect(scaledRect(269, 326, 390, 20), 10, 10);
        painter.setBrush(QColor(255, 181, 51));
        // The remaining part keeps its right end at 659 and loses 65 on the left each second: 6
        // seconds fill the whole 390 from 269, 2 seconds leave 130 from 529.
        const int barWidth = s_barStep * m_secondsLeft;
        painter.drawRoundedRect(scaledRect(659 - barWidth, 326, barWidth, 20), 10, 10);
        // The text is set while painting, so statusText() follows the last paint and not the last
        // tick or report.
        m_statusText = QStringLiteral("Network testing, please be patient.");
    } else {
        painter.drawRect(scaledRect(0, 0, 927, 590));
        painter.drawPixmap(scaledRect(343, 128, 242, 242), m_networkGood ? m_goodPixmap : m_badPixmap);
        m_statusText = m_networkGood ? QStringLiteral("The network is good.") : QStringLiteral("The network is poor.");
    }
    QFont font(QStringLiteral("Microsoft YaHei"));
    // A very small page could scale the size down to 0, but setPixelSize needs a value above zero.
    font.setPixelSize(qMax(1, int(30 * m_yScale)));
    painter.setFont(font);
    painter.setPen(QColor(92, 98, 117));
    painter.drawText(scaledRect(89, 486, 750, 40), Qt::AlignCenter | Qt::TextWordWrap, m_statusText);
}

void LuNetworkTestWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    // The button sits where the device-test pages have their main button.
    m_continueButton->setGeometry(scaledRect(247, 533, 361, 122));
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(qMax(1, scaled(25)));
    m_continueButton->setTextStyle(font, Qt::white);
    m_continueButton->setTextRect(scaledRect(104, 32, 151, 38));
}
