#pragma once

#include "homework/luworkpageenum.h"
#include "widgets/lunwidget.h"

class QStackedWidget;
class LuNTitleWidget;
class LuStudentWorkStartWidget;
class LuStudentWorkTryAgainWidget;
class LuStudentWorkExampleWidget;
class LuStudentWorkProblemWidget;
class LuStudentWorkResultWidget;
class LuStudentWorkEvaluateWidget;

// The homework work area, page 0 of the after-class area: runs one spoken homework from its first
// question to its last (example, problem and result page of each), has it handed in and shows the
// evaluation. Owns the question loop and the data store's homework-running flag.
class LuStudentAfterClassWorkWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentAfterClassWorkWidget(QWidget* parent = nullptr);

    QStackedWidget* stack() const { return m_stackedWidget; }
    LuNTitleWidget* titleWidget() const { return m_titleWidget; }
    LuStudentWorkStartWidget* startPage() const { return m_startWidget; }
    LuStudentWorkExampleWidget* examplePage() const { return m_exampleWidget; }
    LuStudentWorkProblemWidget* problemPage() const { return m_problemWidget; }
    LuStudentWorkResultWidget* resultPage() const { return m_resultWidget; }
    LuStudentWorkEvaluateWidget* evaluatePage() const { return m_evaluateWidget; }

    // While a homework runs, asks whether to leave it; when the student leaves, a running recording
    // and the clip end without any result and the homework stops running. True when the way is free.
    static bool confirmLeavingHomework();
    // Ends a homework without asking and without a result: the recording and the clip stop, the
    // homework stops running and its recordings are removed.
    static void abandonHomework();
    // Goes back to where the homework was opened: the after-class record page (reloaded) or the
    // class detail of the personal centre.
    static void returnByOrigin();

signals:
    // The student leaves the work area.
    void backButtonClicked();

public slots:
    void setStackCurrentWidget(LuWorkPageEnum page);
    // Starts the loop at question 1 when the question list was read.
    void getSubjectInfoListFinished(bool ok);
    void uploadHomeworkDetailFinished(bool ok, int code, const QString& message);
    void exampleSubjectFinished();
    void problemSubjectFinished();
    void nextButtonClicked();
    void titleLeftButtonClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Shows the current question's example once microphone and speaker are there.
    void startCurrentSubject();

    LuNTitleWidget* m_titleWidget = nullptr;
    QStackedWidget* m_stackedWidget = nullptr;
    LuStudentWorkStartWidget* m_startWidget = nullptr;
    LuStudentWorkTryAgainWidget* m_tryAgainWidget = nullptr;
    LuStudentWorkExampleWidget* m_exampleWidget = nullptr;
    LuStudentWorkProblemWidget* m_problemWidget = nullptr;
    LuStudentWorkResultWidget* m_resultWidget = nullptr;
    LuStudentWorkEvaluateWidget* m_evaluateWidget = nullptr;
};
