#pragma once

#include "widgets/lunwidget.h"

class QStackedWidget;
class LuCameraTestWidget;
class LuDeviceTestReportWidget;
class LuDeviceTestStartWdiget;
class LuMicphoneTestWidget;
class LuSpeakerTestWidget;

// The device test as a wizard: start page, camera, microphone, speaker and report, always in this
// order. Each device page saves its device (or "NULL") when answered; the report's button saves
// the overall result "DeviceTest/isSuccess" and ends the test with sigDeviceTestComplete.
class LuDeviceTestWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuDeviceTestWidget(QWidget* parent = nullptr);

    QWidget* currentPage() const;
    LuDeviceTestStartWdiget* startPage() const { return m_startWidget; }
    LuCameraTestWidget* cameraPage() const { return m_cameraWidget; }
    LuMicphoneTestWidget* microphonePage() const { return m_microphoneWidget; }
    LuSpeakerTestWidget* speakerPage() const { return m_speakerWidget; }
    LuDeviceTestReportWidget* reportPage() const { return m_reportWidget; }

signals:
    // The test finished; "DeviceTest/isSuccess" is written.
    void sigDeviceTestComplete();
    // The wizard was put back to its start page.
    void sigDeviceTestStart();
    void sigDeviceTestReport();

public slots:
    void switchToStartDeviceTestWidget();
    void switchToCameraTestWidget();
    void switchToMicrophoneTestWidgetWithSuccess();
    void switchToMicrophoneTestWidgetWithFailed();
    void switchToSpeakerTestWidgetWithSuccess();
    void switchToSpeakerTestWidgetWithFailed();
    void switchToDeviceTestReportWidgetWithSuccess();
    void switchToDeviceTestReportWidgetWithFailed();
    void DeviceTestCompelete(bool success);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LuDeviceTestStartWdiget* m_startWidget = nullptr;
    LuMicphoneTestWidget* m_microphoneWidget = nullptr;
    LuCameraTestWidget* m_cameraWidget = nullptr;
    LuSpeakerTestWidget* m_speakerWidget = nullptr;
    LuDeviceTestReportWidget* m_reportWidget = nullptr;
    QStackedWidget* m_stackedWidget = nullptr;
};
