#pragma once

#include "widgets/lunwidget.h"

class LuWorkQuestionWidget;
class LuWorkAnswerWidget;

// The result page's dialogue: the teacher's question bubble above the pupil's answer bubble, each
// with its play button. Design size 533 x (both bubbles' design heights + 60).
class LuWorkCommunicateWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuWorkCommunicateWidget(QWidget* parent = nullptr);

    LuWorkQuestionWidget* questionWidget() const { return m_questionWidget; }
    LuWorkAnswerWidget* answerWidget() const { return m_answerWidget; }
    // Places both bubbles after their texts were set and recomputes the own design size.
    void updateLayout();

private:
    LuWorkQuestionWidget* m_questionWidget = nullptr;
    LuWorkAnswerWidget* m_answerWidget = nullptr;
};
