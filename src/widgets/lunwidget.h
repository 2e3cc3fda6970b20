#pragma once

#include <QPixmap>
#include <QRect>
#include <QWidget>

class QSize;

// Base of every scalable screen. Screens are drawn in design pixels for a 1920 x 1020 screen; the factors
// xScale, yScale and scale (the smaller) turn a design value into widget pixels. By default the factors come
// once from the desktop; with the desktop scale turned off and a design size set (QWidget::setBaseSize) they
// follow the widget's own size at every resize.
class LuNWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int s_designWidth = 1920;
    static constexpr int s_designHeight = 1020;

    // The three factors of one size against one design size.
    struct Factors {
        float x;
        float y;
        float scale;
    };

    explicit LuNWidget(QWidget* parent = nullptr);

    // Desktop width / 1920 and desktop height / 1020; the desktop is the primary screen's geometry.
    static float desktopXScale();
    static float desktopYScale();
    static QSize desktopSize();

    // size / design in double precision, each stored as float; scale is the smaller. The design size
    // must have a non-zero width and height.
    static Factors scaleFactors(const QSize& size, const QSize& design);
    static Factors desktopFactors();

    // Takes effect at the next resize; the factors are not recomputed here.
    void setUseDesktopScale(bool on);
    void setScale(float x, float y);
    void setBackgroundPixmap(const QPixmap& pixmap);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // d x scale in single precision, truncated toward zero.
    int scaled(float d) const { return int(d * m_scale); }
    // A design rectangle whose x and width follow the x factor and whose y and height the y factor.
    QRect scaledRect(int x, int y, int w, int h) const
    {
        return QRect(int(x * m_xScale), int(y * m_yScale), int(w * m_xScale), int(h * m_yScale));
    }

    QPixmap m_backgroundPixmap;
    QPixmap m_scaledBackgroundPixmap;
    float m_yScale = 1.0f;
    float m_xScale = 1.0f;
    float m_scale = 1.0f;
    bool m_useDesktopScale = true;

private:
    void makeScaledBackground();
};
