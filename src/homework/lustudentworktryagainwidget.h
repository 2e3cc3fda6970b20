#pragma once

#include "homework/luworkcoverwidget.h"

class LuStarScoreWidget;

// A cover card of a finished homework: the lesson's picture under a dark shade with the stars of
// the score, "本期作业:", the lesson's title and a "再试一次" button.
class LuStudentWorkTryAgainWidget : public LuWorkCoverWidget {
    Q_OBJECT

public:
    explicit LuStudentWorkTryAgainWidget(QWidget* parent = nullptr);

    // Stars of a score of 0 to 10 (half stars).
    void setScore(int score);
    LuStarScoreWidget* starWidget() const { return m_stars; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LuStarScoreWidget* m_stars = nullptr;
    QWidget* m_shade = nullptr;
};
