#pragma once

#include "engine/agoravideodevicemanager.h"
#include "devicetest/ludevicetestpage.h"

// The camera step of the device test: the cameras by name, a live preview of the selected one and
// the question whether the student sees it. The answers wait for the engine's camera-ready or
// camera-error report; "看得到" saves the camera's id, "看不到" saves "NULL". The test runs while
// the page is shown.
class LuCameraTestWidget : public LuDeviceTestPage {
    Q_OBJECT

public:
    explicit LuCameraTestWidget(QWidget* parent = nullptr);
    // A page destroyed while it tests ends its test.
    ~LuCameraTestWidget() override;

    // Lists the cameras and starts the preview on the first. Without a camera the page reports so
    // at once and offers only the failed answer.
    void refreshDevices();
    // Offers both answers when cameras are listed; otherwise the no-camera message and only the
    // failed answer.
    void checkDevices();
    QWidget* previewArea() const { return m_previewWidget; }

signals:
    void signalsCameraTestSuccess();
    void signalsCameraTestFailed();

public slots:
    void cameraIndexChanged(int index);
    void slotCameraTestSuccess();
    void slotCameraTestFailed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void customEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    AgoraVideoDeviceManager m_videoDeviceManager;
    QWidget* m_previewWidget = nullptr;
};
