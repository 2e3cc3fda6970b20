#pragma once

#include <QRect>

#include "widgets/lunroundrectwidget.h"

class QLabel;
class LuChartletButton;
class LuImageView;

// The homework's cover card: the lesson's picture over the top, a caption and the lesson's title
// under it, and one big yellow button. A plain white page of design size 943 x 781.
class LuWorkCoverWidget : public LuNRoundRectWidget {
    Q_OBJECT

public:
    void setImageUrl(const QString& url);
    void setTitle(const QString& title);
    QString title() const;
    LuImageView* pictureView() const { return m_picture; }
    LuChartletButton* button() const { return m_button; }

protected:
    // buttonTextRect in design pixels of the button.
    LuWorkCoverWidget(const QString& buttonText, const QRect& buttonTextRect, QWidget* parent);

    void resizeEvent(QResizeEvent* event) override;

    LuImageView* m_picture = nullptr;
    QLabel* m_captionLabel = nullptr;
    QLabel* m_titleLabel = nullptr;
    LuChartletButton* m_button = nullptr;

private:
    QRect m_buttonTextRect;
};
