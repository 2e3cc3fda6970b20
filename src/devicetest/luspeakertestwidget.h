#pragma once

#include <QPixmap>

#include "engine/agoraplayoutdevicemanager.h"
#include "devicetest/ludevicetestpage.h"

class QTimer;

// The speaker step of the device test: the speakers and headphones by name, the test sound playing
// on the selected one and a small animation. "听得到" saves the device's id, "听不到" saves "NULL".
// The test runs from the first show until stopTest (an answer, or the host leaving the step);
// showing the page again meanwhile changes nothing.
class LuSpeakerTestWidget : public LuDeviceTestPage {
    Q_OBJECT

public:
    explicit LuSpeakerTestWidget(QWidget* parent = nullptr);
    // A page destroyed while it tests ends its test.
    ~LuSpeakerTestWidget() override;

    // Lists the playout devices and plays the test sound on the first.
    void refreshDevices();
    // Offers the success answer when devices are listed; otherwise the no-speaker message.
    void checkDevices();
    // Stops the animation and the sound, forgets the list and releases the device manager.
    void stopTest();
    // The test sound beside the program.
    static QString testSoundPath();
    int frameCounter() const { return m_frameCounter; }

signals:
    void signalsSpeakerTestSuccess();
    void signalsSpeakerTestFailed();

public slots:
    void updateAnimate();
    void speakerIndexChanged(int index);
    void slotSpeakerTestSuccess();
    void slotSpeakerTestFailed();

protected:
    void showEvent(QShowEvent* event) override;
    void customEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    AgoraPlayoutDeviceManager m_playoutDeviceManager;
    QTimer* m_frameTimer = nullptr;
    QPixmap m_framePixmap;
    int m_frameCounter = 0;
};
