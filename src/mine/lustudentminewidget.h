#pragma once

#include <QMetaObject>

#include "core/luminemenubuttonenum.h"
#include "widgets/lunwidget.h"

class QStackedWidget;
class LuStudentMineMenuWidget;
class LuStudentMineInformationWidget;
class LuStudentMineRecordWidget;
class LuStudentMineCourseDetailWidget;
class LuStudentMineCoursePlanWidget;
class LuStudentMineDeviceTestWidget;
class LuStudentMineAboutWidget;
class LuStudentMineAgreementWidget;
class LuStudentMineNetErrorWidget;
class LuStudentMineNullHintWidget;

// The account ("mine") area of the student frame: the personal centre's page stack. It shows one
// page at a time by its LuMineMenuButtonEnum value, starts the request that the page needs, and
// turns the class-record and class-detail failures into its network-error and empty pages.
class LuStudentMineWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentMineWidget(QWidget* parent = nullptr);

    QStackedWidget* stack() const { return m_stack; }
    LuStudentMineMenuWidget* menuWidget() const { return m_menuWidget; }
    LuStudentMineInformationWidget* personalInfoWidget() const { return m_informationWidget; }
    LuStudentMineRecordWidget* recordWidget() const { return m_recordWidget; }
    LuStudentMineCourseDetailWidget* courseDetailWidget() const { return m_courseDetailWidget; }
    LuStudentMineCoursePlanWidget* coursePlanWidget() const { return m_coursePlanWidget; }
    LuStudentMineDeviceTestWidget* deviceTestWidget() const { return m_deviceTestWidget; }
    LuStudentMineAboutWidget* aboutWidget() const { return m_aboutWidget; }
    LuStudentMineAgreementWidget* agreementWidget() const { return m_agreementWidget; }
    LuStudentMineNetErrorWidget* netErrorWidget() const { return m_netErrorWidget; }
    LuStudentMineNullHintWidget* nullHintWidget() const { return m_nullHintWidget; }

public slots:
    void setStackCurrentWidget(LuMineMenuButtonEnum page);
    void backClicked();
    void uploadUserInformationFinished(bool ok, int code, const QString& message);
    void getCourseRecordListFinished(bool ok, int code, const QString& message);
    void getCourseRecordDetailFinished(bool ok, int code, const QString& message);
    // The student was signed out: the menu comes back (nothing is asked of the service), the class
    // records and the class detail are emptied and the web pages show nothing.
    void forgetStudent();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Shows the error or empty page with that title; its back button leads to `back`, replacing
    // whatever back the page had.
    void showHintPage(bool error, const QString& title, LuMineMenuButtonEnum back);

    QStackedWidget* m_stack = nullptr;
    LuStudentMineMenuWidget* m_menuWidget = nullptr;
    LuStudentMineInformationWidget* m_informationWidget = nullptr;
    LuStudentMineRecordWidget* m_recordWidget = nullptr;
    LuStudentMineCourseDetailWidget* m_courseDetailWidget = nullptr;
    LuStudentMineCoursePlanWidget* m_coursePlanWidget = nullptr;
    LuStudentMineDeviceTestWidget* m_deviceTestWidget = nullptr;
    LuStudentMineAboutWidget* m_aboutWidget = nullptr;
    LuStudentMineAgreementWidget* m_agreementWidget = nullptr;
    LuStudentMineNetErrorWidget* m_netErrorWidget = nullptr;
    LuStudentMineNullHintWidget* m_nullHintWidget = nullptr;
    QMetaObject::Connection m_netErrorBack;
    QMetaObject::Connection m_nullHintBack;
};
