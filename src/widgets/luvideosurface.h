#pragma once

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QWidget>

// A native child window that the real-time engine draws a user's video into. The engine's picture
// lies in a window of its own above the surface; where there is none (before the first picture, or a
// seat without a camera) the surface shows its backdrop, a picture of its own scaled to its size. A
// native window is out of reach of anything widgets paint, the page host's shade included, so the
// surface lays the shade's veil over itself. GUI thread only.
class LuVideoSurface : public QWidget {
    Q_OBJECT

public:
    explicit LuVideoSurface(QWidget* parent = nullptr);
    ~LuVideoSurface() override;

    void setBackdrop(const QPixmap& picture);
    QPixmap backdrop() const { return m_backdrop; }

    // A half-transparent veil over an area of the screen, for every surface of the process; an empty
    // area lifts it.
    static void setVeil(const QRect& screenArea, const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_backdrop;
};
