#pragma once

#include <QPixmap>
#include <QWidget>

class QPropertyAnimation;

// The wait overlay: a frameless tool window owned by the main window that veils the page area and
// turns a spinner picture while the user waits. Left clicks on it are swallowed.
class LuPageWaitWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int rotate READ rotate WRITE setRotate)

public:
    // Created on first use with the main window as parent; it goes with the main window.
    static LuPageWaitWidget* instance();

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
    explicit LuPageWaitWidget(QWidget* parent);

    int angle = 0;
    QPropertyAnimation* animation = nullptr;
    QPixmap picture;
    int scaleCount = 0;
};
