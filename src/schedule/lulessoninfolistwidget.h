#pragma once

#include <QListWidget>

struct LuCoursePartDetailInfo;

// The styled list of the notice area: one painted row per lesson, numbered from 1 in the order
// added. Keeps its own factors of the desktop, computed when built and at every resize.
class LuLessonInfoListWidget : public QListWidget {
    Q_OBJECT

public:
    explicit LuLessonInfoListWidget(QWidget* parent = nullptr);

    void addLesson(const LuCoursePartDetailInfo& lesson);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void computeFactors();

    float m_yScale = 1.0f;
    float m_xScale = 1.0f;
    float m_scale = 1.0f;
};
