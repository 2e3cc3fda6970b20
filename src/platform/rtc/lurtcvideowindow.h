#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRasterWindow>

class QWidget;

// A native child window that shows one user's video inside a window of the program. It is a window
// of its own, so it shows whatever the host widget paints or whether the host has updates switched
// off. It follows the host widget's size, and its native window when the host moves to another
// parent and gets a new one. GUI thread only.
class LuRtcVideoWindow : public QRasterWindow {
    Q_OBJECT

public:
    // The host window's id. The window is shown only while it has a picture: until the first one
    // arrives, and after the picture is taken away, the host shows through.
    LuRtcVideoWindow(WId host, int renderMode);
    ~LuRtcVideoWindow() override;

    WId host() const { return m_host; }
    void setRenderMode(int mode);
    int renderMode() const { return m_renderMode; }
    void setPicture(const QImage& picture);
    QImage picture() const { return m_picture; }
    // True once a picture has been shown.
    bool shown() const { return m_shown; }

    // A half-transparent veil over an area of the screen, such as a shade over the program's pages:
    // nothing that widgets paint reaches over a window of its own, so every video window draws the
    // part of itself under the area through the veil's colour. An empty area lifts the veil.
    static void setVeil(const QRect& screenArea, const QColor& colour);

signals:
    // The host widget was destroyed; the window must go.
    void hostGone();
    // The first picture since the window was made has been painted.
    void firstPictureShown(const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach(WId host);
    void followHost();
    void showWhilePicture();

    WId m_host;
    int m_renderMode;
    QImage m_picture;
    bool m_shown = false;
    QWindow* m_foreignHost = nullptr;
    QPointer<QWidget> m_hostWidget;
};
