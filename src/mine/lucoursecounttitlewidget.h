/*
 * Holds three counts that start at 0: a setter stores its number as given and asks for a repaint,
 * paintEvent draws what is stored, and the getters return it.
 */
#pragma once

#include <QPixmap>

#include "widgets/lunroundrectwidget.h"

// The class records' count header: completed lessons, the student's total diamonds and MVP count.
class LuCourseCountTitleWidget : public LuNRoundRectWidget {
    Q_OBJECT

public:
    explicit LuCourseCountTitleWidget(QWidget* parent = nullptr);

    void setCompletedCount(int count);
    void setDiamondCount(int count);
    void setMvpCount(int count);
    int completedCount() const { return m_completedCount; }
    int diamondCount() const { return m_diamondCount; }
    int mvpCount() const { return m_mvpCount; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_completedCount = 0;
    int m_diamondCount = 0;
    int m_mvpCount = 0;
    QPixmap m_diamondPixmap;
    QPixmap m_mvpPixmap;
};
