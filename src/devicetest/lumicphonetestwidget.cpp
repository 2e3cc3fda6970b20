/*
 * Runs the microphone step while its page is visible: showing it lists the recording devices and
 * starts the test, hiding it stops the test and closes the device manager. Engine reports arrive
 * through customEvent, where a volume report moves the level that paintEvent draws and a recording
 * device change rebuilds the list. refreshDevices creates m_recordingDeviceManager anew on each
 * run, since the manager can list and select devices only after that. The two answers store their
 * result first and then emit their signal.
 */
#include "devicetest/lumicphonetestwidget.h"

#include <QComboBox>
#include <QPainter>

#include "engine/agoraevent.h"
#include "engine/agoraobject.h"
#include "core/lustudentsettings.h"
#include "platform/rtc/lurtctypes.h"
#include "widgets/luchartletbutton.h"
#include "widgets/lupixmaplibrary.h"

namespace {
constexpr int s_maxLevel = 8;
} // namespace

LuMicphoneTestWidget::LuMicphoneTestWidget(QWidget* parent)
    : LuDeviceTestPage(parent)
    , m_pulsationPixmap(LuPixmapLibrary::pixmap(QStringLiteral("://images/common/JC_Audio pulsation icon_normal.png")))
{
    setObjectName(QStringLiteral("LuMicphoneTestWidget"));
    connect(m_deviceList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &LuMicphoneTestWidget::microphoneIndexChanged);
    connect(m_successButton, &LuChartletButton::clicked, this, &LuMicphoneTestWidget::slotMicrophoneTestSuccess);
    connect(m_failedButton, &LuChartletButton::clicked, this, &LuMicphoneTestWidget::slotMicrophoneTestFailed);
}

LuMicphoneTestWidget::~LuMicphoneTestWidget()
{
    // hideEvent clears m_testing, so only a page destroyed in the middle of a test still has one
    // to stop. The manager member lives until this body has ended.
    if (m_testing)
        m_recordingDeviceManager.TestMicrophone(this, false);
}

void LuMicphoneTestWidget::setReadingPrompt(const QString& text)
{
    m_readingPrompt = text;
    update();
}

void LuMicphoneTestWidget::refreshDevices()
{
    takeEngineEvents();
    m_recordingDeviceManager.Create(m_agoraObject->GetRtcEngine());
    fillDeviceList(m_recordingDeviceManager);
    m_recordingDeviceManager.TestMicrophone(this, true);
    checkDevices();
}

void LuMicphoneTestWidget::checkDevices()
{
    if (m_recordingDeviceManager.GetDeviceCount() > 0) {
        m_successButton->setEnabled(true);
        return;
    }
    m_successButton->setEnabled(false);
    showNoDeviceMessage(QStringLiteral("无法获取麦克风列表，请检查麦克风！"), QStringLiteral("确定"));
}

void LuMicphoneTestWidget::microphoneIndexChanged(int index)
{
    // Clearing a filled combo box reports index -1, so the index is checked before it is used to
    // select a device.
    if (!isDeviceIndex(index, m_recordingDeviceManager))
        return;
    // The test ends on the old microphone before the selection changes and starts again after it,
    // so the level follows the new one.
    m_recordingDeviceManager.TestMicrophone(this, false);
    QString name;
    QString id;
    m_recordingDeviceManager.GetDevice(index, name, id);
    m_recordingDeviceManager.SetCurDevice(id);
    m_currentDeviceId = id;
    m_recordingDeviceManager.TestMicrophone(this, true);
}

void LuMicphoneTestWidget::slotMicrophoneTestSuccess()
{
    LuStudentSettings::setMicrophoneName(m_currentDeviceId);
    emit signalsMicrophoneTestSuccess();
}

void LuMicphoneTestWidget::slotMicrophoneTestFailed()
{
    LuStudentSettings::setMicrophoneName(QStringLiteral("NULL"));
    emit signalsMicrophoneTestFailed();
}

void LuMicphoneTestWidget::onAudioDeviceStateChanged(QEvent* event)
{
    // As a public slot this can also be called directly, so it checks the event itself and does
    // not rely on customEvent.
    auto* report = dynamic_cast<AgoraEvent*>(event);
    if (!report || !acceptsEngineEvents())
        return;
    const auto* state = report->payloadAs<AgoraDeviceStatePayload>();
    if (state && state->deviceType == LuRtc::RecordingDevice)
        refreshDevices();
}

void LuMicphoneTestWidget::showEvent(QShowEvent* event)
{
    LuDeviceTestPage::showEvent(event);
    m_testing = true;
    refreshDevices();
}

void LuMicphoneTestWidget::hideEvent(QHideEvent* event)
{
    LuDeviceTestPage::hideEvent(event);
    m_testing = false;
    m_deviceList->clear();
    // Close gives up the device interface, so the test is ended first.
    m_recordingDeviceManager.TestMicrophone(this, false);
    m_recordingDeviceManager.Close();
}

void LuMicphoneTestWidget::customEvent(QEvent* event)
{
    auto* report = dynamic_cast<AgoraEvent*>(event);
    if (!report || !acceptsEngineEvents())
        return;
    switch (report->eventType()) {
    case AgoraEvent::AudioVolumeIndication:
        if (const auto* volume = report->payloadAs<AgoraVolumePayload>()) {
            // Integer division puts 32 volume steps on each level: 0 to 31 give 1, 100 gives 100 /
            // 32 + 1 = 4 and 255 gives 8. qBound holds other values at 1 or 8, so the covers in
            // paintEvent keep a positive width.
            m_level = qBound(1, volume->totalVolume / 32 + 1, s_maxLevel);
            update();
        }
        break;
    case AgoraEvent::AudioDeviceStateChanged:
        onAudioDeviceStateChanged(event);
        break;
    default:
        break;
    }
}

void LuMicphoneTestWidget::paintEvent(QPaintEvent* event)
{
    LuDeviceTestPage::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(scaledRect(216, 130, 420, 109), m_pulsationPixmap);
    // Two white covers leave the middle of the picture visible, 52 x level - 20 design pixels wide.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Level 1 gives covers of 194 and a gap of 420 - 388 = 32; level 8 gives covers of 12 and a
    // gap of 396.
    const int cover = 220 - 26 * m_level;
    painter.drawRect(scaledRect(216, 130, cover, 109));
    painter.drawRect(scaledRect(636 - cover, 130, cover, 109));

    const qreal spacing = 2 * m_scale;
    paintText(painter, scaledRect(316, 284, 218, 32), m_readingPrompt, spacing, false);
    paintText(painter, scaledRect(72, 391, 709, 32), m_questionText, spacing, true);
}
