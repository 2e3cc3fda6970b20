#pragma once

#include "homework/luworkbubblewidget.h"

// The pupil's bubble with the model answer: the text on the left, the avatar on the right. Design
// size 430 x (label height / s + 63).
class LuWorkAnswerWidget : public LuWorkBubbleWidget {
    Q_OBJECT

public:
    explicit LuWorkAnswerWidget(QWidget* parent = nullptr);

protected:
    void layoutChildren() override;
    void paintEvent(QPaintEvent* event) override;

private:
    static bool s_speakingNext;
};
