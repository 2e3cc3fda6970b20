#pragma once

#include <QPixmap>
#include <QWidget>

#include "core/lusingleton.h"

class QPropertyAnimation;

// The wait overlay: a frameless tool window owned by the main window that veils the page area and
// turns a spinner picture while the user waits. Left clicks on it are swallowed. instance() creates it
// with the window registered with LuDialogHost (the main window) as parent; it goes with that window.
class LuPageWaitWidget : public QWidget, public LuSingleton<LuPageWaitWidget> {
    Q_OBJECT
    Q_PROPERTY(int rotate READ rotate WRITE setRotate)

public:
    // Only the rectangle's size is used: the spinner is rescaled to it when it differs. The overlay
    // keeps the geometry that the page host's layout gave it.
    void start(const QRect& rect);
    void stop();

    int rotate() const;
    // Takes an animation step; the angle is six degrees per step.
    void setRotate(int step);

    QSize pictureSize() const;
    int pictureScaleCount() const;
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    friend class LuSingleton<LuPageWaitWidget>;

    explicit LuPageWaitWidget(QWidget* parent);
    static LuPageWaitWidget* createInstance();

    int m_angle = 0;
    QPropertyAnimation* m_animation = nullptr;
    QPixmap m_picture;
    int m_scaleCount = 0;
};
