#pragma once

#include "homework/luplayerstatus.h"
#include "homework/luworkquestionpage.h"

class QLabel;
class QScrollArea;
class LuChartletButton;
class LuPlayerButton;
class LuWorkCommunicateWidget;

// Page 4 of the homework work area: the result of one question. The question and the model answer
// with their play buttons, the student's own recording, a face for the score, and the buttons to
// record again or to go on ("下一题", or "完成" on the last question). Both buttons need a microphone.
class LuStudentWorkResultWidget : public LuWorkQuestionPage {
    Q_OBJECT

public:
    explicit LuStudentWorkResultWidget(QWidget* parent = nullptr);

    // Fills the page from the data store's current question.
    void showSubjectResult();
    // Sad below 3.0, happy from 3.0 on.
    void setExpression(float score);
    // Whether "重录" is offered: from each filling of the page until the homework is handed in, after
    // which a new answer could no longer reach the service.
    void setRecordOffered(bool offered);
    bool showsHappyFace() const { return m_happy; }

    LuWorkCommunicateWidget* dialogue() const { return m_dialogue; }
    LuPlayerButton* minePlayerButton() const { return m_minePlayerButton; }
    LuChartletButton* recordButton() const { return m_recordButton; }
    LuChartletButton* nextButton() const { return m_nextButton; }

signals:
    // Record this question again.
    void recordButtonClicked();
    // Accept this answer and go on.
    void nextButtonClicked();

public slots:
    void playerStop(QWidget* owner);
    void minePlayerClicked(Luplayer_status state);
    void questionPlayerClicked(Luplayer_status state);
    void answerPlayerClicked(Luplayer_status state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Emits the signal when a microphone is present; tells the student otherwise.
    void withMicrophone(void (LuStudentWorkResultWidget::*signal)());

    LuWorkCommunicateWidget* m_dialogue = nullptr;
    LuPlayerButton* m_minePlayerButton = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QLabel* m_face = nullptr;
    LuChartletButton* m_recordButton = nullptr;
    LuChartletButton* m_nextButton = nullptr;
    bool m_happy = false;
};
