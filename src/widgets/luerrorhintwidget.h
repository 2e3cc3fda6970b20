#pragma once

#include "widgets/lunroundrectwidget.h"

class QLabel;

// Rounded panel telling the student that the network failed: a picture over the text
// "网络开小差了，请检查" followed by "网络设置" in orange. Nothing in it is clickable.
class LuErrorHintWidget : public LuNRoundRectWidget {
    Q_OBJECT

public:
    explicit LuErrorHintWidget(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_pictureLabel = nullptr;
    QLabel* m_textLabel = nullptr;
};
