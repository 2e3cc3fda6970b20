#pragma once

#include "widgets/lunwidget.h"

class QLabel;
class QPushButton;
class QSlider;

// The control bar of the lesson-preview page: jump back and forward by 15 seconds, play/pause, the
// current time, a position slider and the total time. It knows nothing of the player: the page
// gives it whole seconds, and it asks for play, pause and seeks by signals.
class LuPlayerControllerWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuPlayerControllerWidget(QWidget* parent = nullptr);

    void setTotalTime(int seconds);
    void setCurrentTime(int seconds);
    void setPaused(bool paused);
    bool isPaused() const;
    // Disables the whole bar and empties the slider's range; false enables the bar again, the
    // range coming back with the next setTotalTime.
    void setFinished(bool finished);

    // "mm:ss", the minutes not limited to two digits: 3725 reads "62:05".
    static QString timeText(int seconds);

signals:
    void signalPlayerSeekTime(int ms);
    void signalPlay(bool play);

public slots:
    void slotUpdateCurrentTime(long seconds);
    void slotUpdateTotalTime(long seconds);
    void slotPlay();
    void slotSeekForward();
    void slotSeekBackward();
    void slotSeekToValue(int seconds);
    void slotSliderPressed();
    void slotSliderReleased();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void seekToCurrentValue();

    QPushButton* m_forwardButton = nullptr;
    QPushButton* m_backwardButton = nullptr;
    QPushButton* m_playButton = nullptr;
    QLabel* m_currentTimeLabel = nullptr;
    QLabel* m_totalTimeLabel = nullptr;
    QSlider* m_slider = nullptr;
    int m_minimum = 0;
    int m_maximum = 0;
    int m_value = 0;
    int m_forwardStep = 15;
    int m_backwardStep = -15;
};
