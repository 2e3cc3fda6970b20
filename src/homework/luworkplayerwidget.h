#pragma once

#include "homework/luplayerstatus.h"
#include "widgets/lunwidget.h"

class QLabel;
class QPushButton;
class QSlider;

// The evaluate page's player bar of the homework's work audio: a large play/stop button, a title, a
// thin position slider and the time as position/duration, or "作品合成中" while no duration is known.
// It plays nothing itself; its page plays the clip and tells it. Design size 404 x 112, desktop scale.
class LuWorkPlayerWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuWorkPlayerWidget(QWidget* parent = nullptr);

    // Stopped also puts the position and the slider back to 0.
    void setState(Luplayer_status state);
    void setPosition(int ms);
    void setDuration(int ms);
    void setTitle(const QString& title);
    Luplayer_status state() const { return m_state; }
    int position() const { return m_position; }
    int duration() const { return m_duration; }
    QString timeText() const;
    QSlider* slider() const { return m_slider; }

    // Moves a slider to the value under x (its own coordinates) unless it is there already: a click on
    // the groove jumps to that point instead of paging.
    static void moveSliderTo(QSlider* slider, int x);
    // The style of the homework's thin sliders: a groove of grooveHeight in grooveColour, whose played
    // part and round handle (handleSide square, margins handleMargin, 0) are in handleColour.
    static QString sliderStyleSheet(double grooveHeight, const QString& grooveColour, double handleSide,
        const QString& handleColour, double handleMargin, double handleRadius);
    QPushButton* playButton() const { return m_playButton; }

signals:
    // The user let the slider go at this position.
    void sliderReleased(int ms);
    // Every click of the play button, with the state it showed.
    void buttonClicked(Luplayer_status state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* m_playButton = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_timeLabel = nullptr;
    QSlider* m_slider = nullptr;
    Luplayer_status m_state = Luplayer_stopped;
    int m_position = 0;
    int m_duration = 0;
};
