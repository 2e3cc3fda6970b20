#pragma once

#include "homework/luworkquestionpage.h"

class LuWorkQuestionWidget;
class LuWorkAnswerWidget;

// Page 2 of the homework work area: the example of one question. Plays the question audio, then the
// model answer, and measures the model answer for the recording time of the problem page.
class LuStudentWorkExampleWidget : public LuWorkQuestionPage {
    Q_OBJECT

public:
    explicit LuStudentWorkExampleWidget(QWidget* parent = nullptr);

    // Shows and plays the data store's current question.
    void startExample();
    LuWorkQuestionWidget* questionWidget() const { return m_questionWidget; }
    LuWorkAnswerWidget* answerWidget() const { return m_answerWidget; }

    // Recording time of a model answer of durationMs: 1.5 times as long, in whole seconds, at least 1
    // and at most s_maxRecordSeconds.
    static int recordSecondsFor(qint64 durationMs);
    static constexpr int s_maxRecordSeconds = 60;

signals:
    // The question audio and the model answer have been played.
    void subjectFinished();

public slots:
    void playerStop(QWidget* owner);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void answerDuration(QWidget* owner, qlonglong ms);
    void layoutBubbles();

    LuWorkQuestionWidget* m_questionWidget = nullptr;
    LuWorkAnswerWidget* m_answerWidget = nullptr;
};
