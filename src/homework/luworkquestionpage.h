#pragma once

#include "widgets/lunroundrectwidget.h"

// What the three pages of one homework question share: a white rounded page of design size
// 943 x 781 with the title "第N题" (the Chinese numeral of the question's number) over a grey line.
class LuWorkQuestionPage : public LuNRoundRectWidget {
    Q_OBJECT

public:
    int questionNumber() const { return m_questionNumber; }

protected:
    explicit LuWorkQuestionPage(QWidget* parent);

    // Paints the title and the line; subclasses paint over it.
    void paintEvent(QPaintEvent* event) override;

    int m_questionNumber = 0;
};
