#pragma once

#include "schedule/lustudentnoticeclasspageenum.h"
#include "widgets/lunwidget.h"

class QStackedWidget;
class LuStudentNoticeClassListWidget;
class LuStudentNoticeClassDetailWidget;
class LuStudentNoticeClassNetErrorWidget;

// The lesson-notice area of the student frame: the lesson list, the lesson detail and the
// network-error page. Every entry into the list page reloads.
class LuStudentNoticeClassWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentNoticeClassWidget(QWidget* parent = nullptr);

    QStackedWidget* pageStack() const { return m_stackedWidget; }
    LuStudentNoticeClassListWidget* listPage() const { return m_listPage; }
    LuStudentNoticeClassDetailWidget* detailPage() const { return m_detailPage; }
    QWidget* netErrorPage() const;

public slots:
    void getCoursePartDetailListFinished(bool ok, int code, const QString& message);
    // 0: the list page, reloaded; 1: the detail page; 2: the network-error page; else nothing.
    void setStackedWidget(LuStudentNoticeClassPageEnum page);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QStackedWidget* m_stackedWidget = nullptr;
    LuStudentNoticeClassListWidget* m_listPage = nullptr;
    LuStudentNoticeClassDetailWidget* m_detailPage = nullptr;
    LuStudentNoticeClassNetErrorWidget* m_netErrorPage = nullptr;
};
