#pragma once

#include "mine/coursedetailtypeenum.h"
#include "widgets/lunroundrectwidget.h"

// The class detail's tab bar: "综合表现", "预习资料", "课后作业". Every show starts on the first tab
// and every release reports the tab under the pointer, also when it did not change.
class LuCourseDetailTitleWidget : public LuNRoundRectWidget {
    Q_OBJECT

public:
    explicit LuCourseDetailTitleWidget(QWidget* parent = nullptr);

    void setCurrentType(int type);
    int currentType() const { return m_currentType; }
    // The tab of a release at x in a bar of that width; outside the bar, the current one. A release
    // exactly on a boundary selects the tab to its right.
    static int typeAt(double x, double width, int current);

signals:
    void sigDetailTypeClicked(CourseDetailTypeEnum type);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_currentType = 0;
};
