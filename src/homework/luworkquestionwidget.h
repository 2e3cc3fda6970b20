#pragma once

#include "homework/luworkbubblewidget.h"

// The teacher's bubble of a homework question: avatar, question text and the question's picture
// under it. Design size 441 x (label height / s + 236).
class LuWorkQuestionWidget : public LuWorkBubbleWidget {
    Q_OBJECT

public:
    explicit LuWorkQuestionWidget(QWidget* parent = nullptr);

    // Shows the question's picture through the picture cache.
    void setPictureUrl(const QString& url);
    LuImageView* pictureView() const { return m_picture; }

protected:
    void layoutChildren() override;
    void paintEvent(QPaintEvent* event) override;

private:
    LuImageView* m_picture = nullptr;
    static bool s_speakingNext;
};
