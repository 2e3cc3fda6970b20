#pragma once

#include "core/luuseractionbuttonenum.h"
#include "widgets/lunwidget.h"

class QStackedWidget;
class LuStudentLeftWidget;
class LuStudentAttendClassWidget;
class LuStudentAfterClassWidget;
class LuStudentNoticeClassWidget;
class LuStudentMineWidget;

// The student frame, page 1 of the central page host: the navigation bar on the left and the four
// area pages to its right. Building it starts the real-time engine.
class LuStudentWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentWidget(QWidget* parent = nullptr);

    // Switches the area as the navigation does, except that the account area keeps its inner page.
    void setCurrentArea(LuUserActionButtonEnum action);
    LuStudentLeftWidget* leftWidget() const;
    LuStudentMineWidget* minePage() const;
    QStackedWidget* areaStack() const { return m_stackedWidget; }
    // Initialises the engine with the App ID of the configured server mode; false when it refused.
    bool startRtcEngine();

public slots:
    void leftWidgetActionButtonClicked(LuUserActionButtonEnum action);
    // The student has been signed out: the frame goes back to the schedule and the areas drop
    // everything of that student, so that the next one to sign in starts afresh. Sends nothing.
    void forgetStudent();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QStackedWidget* m_stackedWidget = nullptr;
    LuStudentLeftWidget* m_leftWidget = nullptr;
    LuStudentAttendClassWidget* m_attendClassWidget = nullptr;
    LuStudentAfterClassWidget* m_afterClassWidget = nullptr;
    LuStudentNoticeClassWidget* m_noticeClassWidget = nullptr;
    LuStudentMineWidget* m_mineWidget = nullptr;
};
