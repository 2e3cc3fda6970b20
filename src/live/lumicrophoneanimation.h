#pragma once

#include <QPixmap>
#include <QWidget>

class QTimeLine;

// A microphone icon inside a ring that sweeps one full turn in a given time. Transparent for the
// mouse; used on the classroom overlay and on its own in the homework's recording bubble.
class LuMicrophoneAnimation : public QWidget {
    Q_OBJECT

public:
    explicit LuMicrophoneAnimation(QWidget* parent = nullptr);

    // Restarts the sweep from an empty ring; the icon becomes a square of 2 x radius.
    void startAnimation(int durationMs, int radius);
    void setRadius(int radius);
    int frame() const { return m_frame; }

signals:
    void onFinished();

public slots:
    // The ring shows frame degrees (0 to 360).
    void frameChanged(int frame);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_sourceIcon;
    QPixmap m_icon;
    QTimeLine* m_timeLine = nullptr;
    int m_frame = 0;
};
