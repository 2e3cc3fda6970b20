#pragma once

#include "widgets/lunroundrectwidget.h"

class QLabel;
class LuChartletButton;

// Rounded panel telling the student that there is nothing to show: a picture, a hint text and the
// yellow button "预习新课", whose clicks it reports.
class LuNullHintWidget : public LuNRoundRectWidget {
    Q_OBJECT

public:
    explicit LuNullHintWidget(QWidget* parent = nullptr);

    LuChartletButton* button() const;
    void setHintText(const QString& text);

signals:
    void buttonClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_pictureLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    LuChartletButton* m_actionButton = nullptr;
};
