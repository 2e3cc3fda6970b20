#pragma once

#include "core/luminemenubuttonenum.h"
#include "model/userdata.h"
#include "widgets/lunwidget.h"

class QScrollArea;
class LuNTitleWidget;
class LuCourseCountTitleWidget;
class LuCourseRecordListWidget;

// The personal centre's class records: the count header and the scrolling grid of attended
// classes. A click on a class reports its class schedule id and then asks for the class detail.
class LuStudentMineRecordWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentMineRecordWidget(QWidget* parent = nullptr);

    LuCourseCountTitleWidget* countTitleWidget() const { return m_countTitleWidget; }
    LuCourseRecordListWidget* recordListWidget() const { return m_recordListWidget; }
    QScrollArea* scrollArea() const { return m_scrollArea; }
    // Shows no class and no counts until the next list arrives.
    void clear();

signals:
    void sigItemClicked(int classSchId);
    void sigBackClicked();
    void sigChangeStackedWidget(LuMineMenuButtonEnum page);

public slots:
    void userDataChange(const UserData& data);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void courseRecordListFinished(bool ok, int code, const QString& message);
    void fitListToContent();

    LuNTitleWidget* m_titleWidget = nullptr;
    LuCourseCountTitleWidget* m_countTitleWidget = nullptr;
    LuCourseRecordListWidget* m_recordListWidget = nullptr;
    QScrollArea* m_scrollArea = nullptr;
};
