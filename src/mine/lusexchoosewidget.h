#pragma once

#include "widgets/lunroundrectwidget.h"

// The two choices of the sex pop-up.
enum LuSexEnum : int {
    LuSexMale = 1,
    LuSexFemale = 2,
};

// The profile card's sex pop-up: "男" above "女", the current choice highlighted. A release on a
// choice reports it; the pop-up does not change its own choice.
class LuSexChooseWidget : public LuNRoundRectWidget {
    Q_OBJECT

public:
    explicit LuSexChooseWidget(QWidget* parent = nullptr);

    void setCurrentSex(int sex);
    int currentSex() const { return m_currentSex; }

signals:
    void sigClicked(LuSexEnum sex);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_currentSex = 1;
};
