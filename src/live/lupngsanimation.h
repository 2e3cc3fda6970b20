#pragma once

#include <QColor>
#include <QPixmap>
#include <QVector>
#include <QWidget>

class QTimeLine;

// A frame-sequence player: shows the frames of a time line one after another, centred, with an
// optional still picture on top and an optional fill behind.
class LuPngsAnimation : public QWidget {
    Q_OBJECT

public:
    LuPngsAnimation(QWidget* parent, bool transparentForMouse);
    ~LuPngsAnimation() override;

    void setPngs(const QVector<QPixmap>& pngs);
    // Plays the frames firstFrame to lastFrame in durationMs, loops times, evenly paced.
    void start(int durationMs, int firstFrame, int lastFrame, int loops);
    // Stops without announcing an end; nothing when it never started.
    void stop();
    void setPixmap(const QPixmap& pixmap);
    void setBackgroundColor(const QColor& color);
    bool isRunning() const;
    int currentFrame() const { return m_currentFrame; }
    int frameCount() const { return m_frames.size(); }

signals:
    void onFinishedSignal();

public slots:
    void onAnimation(int frame);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimeLine* m_timeLine = nullptr;
    int m_currentFrame = 0;
    QVector<QPixmap> m_frames;
    QPixmap m_pixmap;
    QColor m_backgroundColor = Qt::transparent;
};
