#pragma once

#include "widgets/lunwidget.h"

// Five stars showing a score of 0 to 10 in half stars: bright, then one half star for an odd score,
// then dark. Its factors follow its own size against 406 x 72.
class LuStarScoreWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStarScoreWidget(QWidget* parent = nullptr);

    // Kept between 0 and 10; asks for no repaint itself.
    void setScore(int score);
    int score() const { return m_score; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_score = 0;
};
