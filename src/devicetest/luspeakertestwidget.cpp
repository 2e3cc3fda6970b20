/*
 * Plays a test sound on the chosen playout device and flips between two pictures while it runs.
 * showEvent starts the timer and calls refreshDevices, which opens m_playoutDeviceManager, fills
 * the list and starts the sound. Both answers save their result, go through stopTest and then
 * emit, so a listener finds the test already ended. Hiding the page does not end the test;
 * m_testing marks it as running until stopTest clears it.
 */
#include "devicetest/luspeakertestwidget.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPainter>
#include <QTimer>

#include "engine/agoraevent.h"
#include "engine/agoraobject.h"
#include "core/lustudentsettings.h"
#include "platform/rtc/lurtctypes.h"
#include "widgets/luchartletbutton.h"
#include "widgets/lupixmaplibrary.h"

namespace {
constexpr int s_frameIntervalMs = 300;

// Even counters give picture 1 and odd ones picture 2, so the counters 0, 1, 2 show pictures 1, 2,
// 1.
QString framePicture(int counter)
{
    return QStringLiteral(":/images/common/JC_audioFrequencyicon_normal%1.png").arg(counter % 2 + 1);
}
} // namespace

LuSpeakerTestWidget::LuSpeakerTestWidget(QWidget* parent)
    : LuDeviceTestPage(parent)
{
    setObjectName(QStringLiteral("LuSpeakerTestWidget"));
    m_frameTimer = new QTimer(this);
    m_frameTimer->setObjectName(QStringLiteral("frameTimer"));
    // The first frame shows from the start, not only after the first tick.
    m_framePixmap = LuPixmapLibrary::pixmap(framePicture(m_frameCounter));
    connect(m_deviceList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &LuSpeakerTestWidget::speakerIndexChanged);
    connect(m_successButton, &LuChartletButton::clicked, this, &LuSpeakerTestWidget::slotSpeakerTestSuccess);
    connect(m_failedButton, &LuChartletButton::clicked, this, &LuSpeakerTestWidget::slotSpeakerTestFailed);
    connect(m_frameTimer, &QTimer::timeout, this, &LuSpeakerTestWidget::updateAnimate);
}

LuSpeakerTestWidget::~LuSpeakerTestWidget()
{
    // stopTest has to run in this body, while the timer, the list and the manager still exist.
    if (m_testing)
        stopTest();
}

QString LuSpeakerTestWidget::testSoundPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/sounds/Lu_DT.wav");
}

void LuSpeakerTestWidget::refreshDevices()
{
    takeEngineEvents();
    // Create closes whatever the manager held, so this can run again in the middle of a test when
    // a device comes or goes.
    m_playoutDeviceManager.Create(m_agoraObject->GetRtcEngine());
    fillDeviceList(m_playoutDeviceManager);
    m_playoutDeviceManager.TestSpeaker(testSoundPath(), true);
    checkDevices();
}

void LuSpeakerTestWidget::checkDevices()
{
    if (m_playoutDeviceManager.GetDeviceCount() > 0) {
        m_successButton->setEnabled(true);
        return;
    }
    m_successButton->setEnabled(false);
    showNoDeviceMessage(QStringLiteral("无法获取扬声器列表，请检查扬声器！"), QStringLiteral("确定"));
}

void LuSpeakerTestWidget::stopTest()
{
    m_frameTimer->stop();
    m_deviceList->clear();
    // The sound is stopped before Close gives up the device interface.
    m_playoutDeviceManager.TestSpeaker(testSoundPath(), false);
    m_playoutDeviceManager.Close();
    m_testing = false;
}

void LuSpeakerTestWidget::speakerIndexChanged(int index)
{
    // The list reports index -1 when stopTest clears it, and that must not select a device.
    if (!isDeviceIndex(index, m_playoutDeviceManager))
        return;
    // The sound ends on the old device before the selection changes and starts again on the new
    // one.
    m_playoutDeviceManager.TestSpeaker(testSoundPath(), false);
    QString name;
    QString id;
    m_playoutDeviceManager.GetDevice(index, name, id);
    m_playoutDeviceManager.SetCurDevice(id);
    m_currentDeviceId = id;
    m_playoutDeviceManager.TestSpeaker(testSoundPath(), true);
}

void LuSpeakerTestWidget::updateAnimate()
{
    ++m_frameCounter;
    m_framePixmap = LuPixmapLibrary::pixmap(framePicture(m_frameCounter));
    update();
}

void LuSpeakerTestWidget::slotSpeakerTestSuccess()
{
    // What is stored is the device id, not the name shown in the list.
    LuStudentSettings::setSpeakerName(m_currentDeviceId);
    stopTest();
    emit signalsSpeakerTestSuccess();
}

void LuSpeakerTestWidget::slotSpeakerTestFailed()
{
    LuStudentSettings::setSpeakerName(QStringLiteral("NULL"));
    stopTest();
    emit signalsSpeakerTestFailed();
}

void LuSpeakerTestWidget::showEvent(QShowEvent* event)
{
    LuDeviceTestPage::showEvent(event);
    // The test outlives a hidden page, so a second show must not reset the animation or start the
    // sound again.
    if (m_testing)
        return;
    m_testing = true;
    m_frameCounter = 0;
    m_framePixmap = LuPixmapLibrary::pixmap(framePicture(m_frameCounter));
    update();
    m_frameTimer->start(s_frameIntervalMs);
    refreshDevices();
}

void LuSpeakerTestWidget::customEvent(QEvent* event)
{
    auto* report = dynamic_cast<AgoraEvent*>(event);
    if (!report || !acceptsEngineEvents() || report->eventType() != AgoraEvent::AudioDeviceStateChanged)
        return;
    const auto* state = report->payloadAs<AgoraDeviceStatePayload>();
    // The same event type also reports recording devices, which do not affect this list.
    if (state && state->deviceType == LuRtc::PlayoutDevice)
        refreshDevices();
}

void LuSpeakerTestWidget::paintEvent(QPaintEvent* event)
{
    LuDeviceTestPage::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    if (!m_framePixmap.isNull()) {
        // The two pictures differ in width, so the parity used here must match framePicture: even
        // counters draw picture 1 at 239, odd ones picture 2 at 280.
        const int frameWidth = m_frameCounter % 2 ? 280 : 239;
        painter.drawPixmap(scaledRect(308, 106, frameWidth, 236), m_framePixmap);
    }
    paintText(painter, scaledRect(103, 391, 647, 32), m_questionText, 2 * m_scale, false);
}
