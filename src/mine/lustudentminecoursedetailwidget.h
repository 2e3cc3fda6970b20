#pragma once

#include "core/luminemenubuttonenum.h"
#include "mine/coursedetailtypeenum.h"
#include "widgets/lunwidget.h"

class QStackedWidget;
class LuNTitleWidget;
class LuCourseDetailTitleWidget;
class LuPerfromanceListWidget;
class LuPreviewDataWidget;
class LuHomeworkTryAgainWidget;

// The personal centre's class detail: one picked class in three tabs, every student's performance,
// the preview material and the homework. Each tab asks for its data whenever it is selected, and
// every showing starts on the performance tab. The homework tile starts the class's homework in the
// after-class area once microphone and speaker are there.
class LuStudentMineCourseDetailWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentMineCourseDetailWidget(QWidget* parent = nullptr);

    // Stops the shared clip player when the performance tab is the one shown (a classmate's work may
    // be playing there); otherwise nothing.
    void stopPlayer();
    // Stops the clip and empties the three tabs: no class is shown until the next one is picked.
    void clear();

    LuCourseDetailTitleWidget* detailTitleWidget() const { return m_detailTitleWidget; }
    QStackedWidget* detailStack() const { return m_detailStack; }
    LuPerfromanceListWidget* performanceListWidget() const { return m_performanceListWidget; }
    LuPreviewDataWidget* previewDataWidget() const { return m_previewDataWidget; }
    LuHomeworkTryAgainWidget* homeworkWidget() const { return m_homeworkWidget; }

signals:
    void sigChangeStackedWidget(LuMineMenuButtonEnum page);

public slots:
    void detailTypeClicked(CourseDetailTypeEnum type);
    void getHomeworkDetailFinished(bool ok, int code, const QString& message);
    void getCoursePerformanceInfoListFinished(bool ok, int code, const QString& message);
    void getCourseDetailFinished(bool ok, int code, const QString& message);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void startHomework();
    void subjectInfoFinished(bool ok);

    LuNTitleWidget* m_titleWidget = nullptr;
    LuCourseDetailTitleWidget* m_detailTitleWidget = nullptr;
    QStackedWidget* m_detailStack = nullptr;
    LuPerfromanceListWidget* m_performanceListWidget = nullptr;
    LuPreviewDataWidget* m_previewDataWidget = nullptr;
    LuHomeworkTryAgainWidget* m_homeworkWidget = nullptr;
};
