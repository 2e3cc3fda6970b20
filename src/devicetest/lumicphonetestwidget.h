#pragma once

#include <QPixmap>

#include "engine/agorarecordingdevicemanager.h"
#include "devicetest/ludevicetestpage.h"

// The microphone step of the device test: the microphones by name and a level meter that follows
// the selected microphone while the student reads aloud. "看得到" saves the microphone's id,
// "看不到" saves "NULL". The test runs while the page is shown.
class LuMicphoneTestWidget : public LuDeviceTestPage {
    Q_OBJECT

public:
    explicit LuMicphoneTestWidget(QWidget* parent = nullptr);
    // A page destroyed while it tests ends its test.
    ~LuMicphoneTestWidget() override;

    void setReadingPrompt(const QString& text);
    QString readingPrompt() const { return m_readingPrompt; }
    // 1 (silence) to 8 (full volume); keeps its last value between runs.
    int level() const { return m_level; }

    // Lists the microphones and starts the microphone test on the first.
    void refreshDevices();
    // Offers the success answer when microphones are listed; otherwise the no-microphone message.
    void checkDevices();

signals:
    void signalsMicrophoneTestSuccess();
    void signalsMicrophoneTestFailed();

public slots:
    // An audio device came or went: a recording device refreshes the list.
    void onAudioDeviceStateChanged(QEvent* event);
    void microphoneIndexChanged(int index);
    void slotMicrophoneTestSuccess();
    void slotMicrophoneTestFailed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void customEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    AgoraRecordingDeviceManager m_recordingDeviceManager;
    QPixmap m_pulsationPixmap;
    QString m_readingPrompt;
    int m_level = 1;
};
