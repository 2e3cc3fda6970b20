#pragma once

#include <QPixmap>

#include "widgets/lunwidget.h"

class QTimer;
class AgoraObject;
class LuChartletButton;

// Judges the student's network with the engine's last-mile probe: six seconds of count-down while
// the probe runs, then "good" or "poor" from the last quality the engine reported. The continue
// button saves the verdict as "DeviceTest/NetworkName" and announces it. A page that finished never
// tests again.
class LuNetworkTestWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuNetworkTestWidget(QWidget* parent = nullptr);

    void stopProbe();
    int secondsLeft() const { return m_secondsLeft; }
    bool isNetworkGood() const { return m_networkGood; }
    bool isTesting() const { return m_testing; }
    bool isFinished() const { return m_finished; }
    QString statusText() const { return m_statusText; }
    LuChartletButton* continueButton() const { return m_continueButton; }

signals:
    void signalsNetworkTestContinue(bool good);

public slots:
    void updateNetworkTestingState();
    void slotNetworkTestState();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void customEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QTimer* m_tickTimer = nullptr;
    QPixmap m_testingPixmap;
    QPixmap m_goodPixmap;
    QPixmap m_badPixmap;
    LuChartletButton* m_continueButton = nullptr;
    QString m_statusText;
    int m_secondsLeft = 6;
    AgoraObject* m_agoraObject = nullptr;
    int m_quality = 0;
    bool m_networkGood = false;
    bool m_testing = false;
    bool m_finished = false;
};
