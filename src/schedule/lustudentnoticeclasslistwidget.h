#pragma once

#include "widgets/lunwidget.h"

class QListWidgetItem;
class LuLessonInfoListWidget;
class LuNoticeClassTitleWidget;

// The list page of the notice area: the first course's picture and one row per lesson.
class LuStudentNoticeClassListWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentNoticeClassListWidget(QWidget* parent = nullptr);

    LuLessonInfoListWidget* lessonList() const { return m_lessonList; }
    LuNoticeClassTitleWidget* header() const { return m_header; }

signals:
    void sigItemClicked();

public slots:
    void itemClicked(QListWidgetItem* item);
    void getCoursePartDetailListFinished(bool ok, int code, const QString& message);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LuNoticeClassTitleWidget* m_header = nullptr;
    LuLessonInfoListWidget* m_lessonList = nullptr;
};
