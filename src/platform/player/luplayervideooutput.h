#pragma once

#include <QAbstractVideoSurface>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

// Where the stand-in player draws: a plain widget that shows the latest decoded frame, scaled to
// fit with black bars, and follows the geometry and visibility of the window it was given. It is
// a sibling stacked directly above that window rather than its child, so that a window whose
// updates are off (the page turns painting off while a video plays) does not hide the picture;
// the siblings above that window stay above the picture, and the pointer over the picture is
// handed to that window, as if the picture were drawn inside it.
class LuPlayerVideoOutput : public QWidget {
    Q_OBJECT

public:
    explicit LuPlayerVideoOutput(QWidget* window);
    ~LuPlayerVideoOutput() override;

    QAbstractVideoSurface* surface() const { return m_surface; }
    // Frames shown since the player opened.
    int frameCount() const { return m_frameCount; }
    QImage currentFrame() const { return m_frame; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void restackNativeSiblings();
    void raiseNative(QWidget* sibling);
    void followWindow();
    void showFrame(const QImage& frame);

    QPointer<QWidget> m_window;
    // The native siblings stacked above the picture.
    QList<QPointer<QWidget>> m_above;
    QAbstractVideoSurface* m_surface = nullptr;
    QImage m_frame;
    int m_frameCount = 0;
};
