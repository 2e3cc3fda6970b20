#pragma once

#include <QList>
#include <QPixmap>

#include "widgets/lunroundrectwidget.h"

class QLabel;
class QPushButton;

// The live screen's title bar (design size 1307 x 58): back button, logo and network-quality icon.
class LuNLiveTitleWidget : public LuNRoundRectWidget {
    Q_OBJECT

public:
    explicit LuNLiveTitleWidget(QWidget* parent = nullptr);

    // Makes the icon of level 1 (best), 2 or 3 (worst) current and repaints; other values change
    // nothing.
    void setNetworkQuality(int level);
    int networkQuality() const { return m_level; }

signals:
    void backButtonClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSignalLabel();

    QPushButton* m_backButton = nullptr;
    QPixmap m_logoPixmap;
    QPixmap m_currentSignalPixmap;
    QList<QPixmap> m_signalPixmaps;
    QLabel* m_signalLabel = nullptr;
    int m_level = 1;
    // The source of the picture that the label shows.
    qint64 m_shownSignalKey = 0;
};
