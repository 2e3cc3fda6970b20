#pragma once

#include "core/luafterclasspageenum.h"
#include "widgets/lunwidget.h"

class QStackedWidget;
class LuStudentAfterClassWorkWidget;
class LuStudentAfterClassRecordWidget;
class LuStudentAfterClassNetErrorWidget;
class LuStudentAfterClassNullHintWidget;

// The after-class area of the student frame: a stack of the homework work area, the record page of
// the latest lesson, a network-error page and an empty page (in the order of LuAfterClassPageEnum).
// Which one shows follows the after-class controller's answers and the signal hub.
class LuStudentAfterClassWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentAfterClassWidget(QWidget* parent = nullptr);

    QStackedWidget* stack() const { return m_stackedWidget; }
    LuStudentAfterClassWorkWidget* workPage() const { return m_workWidget; }
    LuStudentAfterClassRecordWidget* recordPage() const { return m_recordWidget; }

public slots:
    // 0 the work area, 1 reloads the records (the answer decides the page), 2 the network-error
    // page, 3 the empty page; any page change stops the shared clip first.
    void setStackCurrentWidget(LuAfterClassPageEnum page);
    void getHomeworkDetailFinished(bool ok, int code, const QString& message);
    void getPerfromanceInfoListFinished(bool ok, int code, const QString& message);
    // The student was signed out: a homework under way ends without a result, and the area shows
    // the emptied record page until the next student's reload answers.
    void forgetStudent();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QStackedWidget* m_stackedWidget = nullptr;
    LuStudentAfterClassWorkWidget* m_workWidget = nullptr;
    LuStudentAfterClassRecordWidget* m_recordWidget = nullptr;
    LuStudentAfterClassNetErrorWidget* m_netErrorWidget = nullptr;
    LuStudentAfterClassNullHintWidget* m_nullHintWidget = nullptr;
};
