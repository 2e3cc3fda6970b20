#pragma once

#include <QPoint>

#include "widgets/lunwidget.h"

class QLabel;

// A clickable banner area: a press and a release at the same point make a click.
class LuBannerWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuBannerWidget(QWidget* parent = nullptr);

signals:
    void sigBannerClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_captionLabel = nullptr;
    QPoint m_pressPosition;
};
