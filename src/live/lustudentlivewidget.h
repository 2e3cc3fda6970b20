#pragma once

#include <QVector>

#include "widgets/lunwidget.h"

class LuCourseWidget;
class LuNLiveTitleWidget;
class LuStudentVideoWidget;
class LuTeacherVideoWidget;
class LuWebChannelBridge;

// The live-class screen (design size 1306 x 1020), page 2 of the central page host inside the live
// container: title bar, courseware panel with its click mask, the teacher's tile and four student
// tiles. It holds no lesson logic; built once and reused for every lesson.
class LuStudentLiveWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentLiveWidget(QWidget* parent = nullptr);
    ~LuStudentLiveWidget() override;

    // Hides the click mask over the courseware when true, shows it when false.
    void setCoursewareClickable(bool clickable);

    LuNLiveTitleWidget* titleWidget() const { return m_titleWidget; }
    LuCourseWidget* courseWidget() const { return m_courseWidget; }
    QWidget* clickMask() const { return m_clickMask; }

public slots:
    // The courseware page has loaded: the class state goes to the page.
    void coursewareLoadFinished(bool ok);
    void setTitleNetworkQuality(int level);
    // Asks whether to leave the class; confirmed: student frame, then the class is quit.
    void titleBackButtonClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LuNLiveTitleWidget* m_titleWidget = nullptr;
    LuTeacherVideoWidget* m_teacherVideoWidget = nullptr;
    QVector<LuStudentVideoWidget*> m_studentVideoWidgets;
    LuCourseWidget* m_courseWidget = nullptr;
    LuWebChannelBridge* m_bridge = nullptr;
    QWidget* m_clickMask = nullptr;
};
