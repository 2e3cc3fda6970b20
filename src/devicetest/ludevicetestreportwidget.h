#pragma once

#include <QPixmap>

#include "widgets/lunwidget.h"

class QLabel;
class LuChartletButton;

// The last page of the device test: the three answers as pass or error pictures, the overall
// status, and the button that ends the test with the overall result.
class LuDeviceTestReportWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuDeviceTestReportWidget(QWidget* parent = nullptr);

    void setCameraResult(bool passed);
    void setMicrophoneResult(bool passed);
    void setSpeakerResult(bool passed);
    bool cameraResult() const { return m_cameraPassed; }
    bool microphoneResult() const { return m_microphonePassed; }
    bool speakerResult() const { return m_speakerPassed; }
    // Texts given by the wizard.
    void setTitleText(const QString& text);
    void setButtonText(const QString& text);
    void setDeviceTexts(const QString& camera, const QString& microphone, const QString& headphone);

signals:
    void sigDeviceTestSuccess(bool success);

public slots:
    void slotDeviceTestComplete();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static QPixmap resultPixmap(bool passed);
    QLabel* makeLabel(const QString& name);

    LuChartletButton* m_completeButton = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_cameraLabel = nullptr;
    QLabel* m_microphoneLabel = nullptr;
    QLabel* m_headphoneLabel = nullptr;
    QLabel* m_statusLabel = nullptr;
    QPixmap m_cameraPixmap;
    QPixmap m_microphonePixmap;
    QPixmap m_speakerPixmap;
    QPixmap m_cameraResultPixmap;
    QPixmap m_microphoneResultPixmap;
    QPixmap m_speakerResultPixmap;
    bool m_cameraPassed = false;
    bool m_microphonePassed = false;
    bool m_speakerPassed = false;
    bool m_success = false;
    QString m_buttonText;
};
