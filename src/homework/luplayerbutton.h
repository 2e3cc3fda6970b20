#pragma once

#include <QAbstractButton>
#include <QPixmap>

#include "homework/luplayerstatus.h"

class QTimeLine;

// The round play button of the result page: a grey disc with a white centre, a play or stop symbol,
// and a blue ring that shrinks from full to nothing over the clip's length while it plays. It plays
// nothing itself; its page tells it what the clip does. Design size 56 x 56, desktop scale.
class LuPlayerButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit LuPlayerButton(QWidget* parent = nullptr);

    // Restarts the ring from full for a clip of ms milliseconds; playing.
    void startProgress(int ms);
    void pauseProgress();
    void resumeProgress();
    // Back to the play symbol without a ring.
    void stopProgress();
    Luplayer_status state() const { return m_state; }
    int frame() const { return m_frame; }
    QTimeLine* timeLine() const { return m_timeLine; }

signals:
    // Every click, with the state the button showed.
    void buttonClicked(Luplayer_status state);
    // The ring ran out; the state is stopped again.
    void playerFinished();

public slots:
    void frameChanged(int frame);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_duration = 1;
    int m_frame = 0;
    QPixmap m_playPixmap;
    QPixmap m_stopPixmap;
    QTimeLine* m_timeLine = nullptr;
    Luplayer_status m_state = Luplayer_stopped;
    float m_xScale = 1.0f;
    float m_yScale = 1.0f;
    float m_scale = 1.0f;
};
