#pragma once

#include "homework/luworkquestionpage.h"

class LuChartletButton;
class LuWorkQuestionWidget;
class LuWorkRecordWidget;

// Page 3 of the homework work area: the student's turn. Announces it with a prompt and the turn
// sound, plays the question once more, then records the answer for the question's recording time
// while the capture feeds the speech evaluator and the MP3 encoder. When the score, the MP3 file and
// the end of the capture have all come, it stores them in the current question and reports; a failed
// evaluation ends the homework.
class LuStudentWorkProblemWidget : public LuWorkQuestionPage {
    Q_OBJECT

public:
    explicit LuStudentWorkProblemWidget(QWidget* parent = nullptr);

    void startProblem();
    LuWorkQuestionWidget* questionWidget() const { return m_questionWidget; }
    LuWorkRecordWidget* recordWidget() const { return m_recordWidget; }
    LuChartletButton* turnPrompt() const { return m_turnPrompt; }
    QWidget* shade() const { return m_shade; }

signals:
    // The answer is recorded (also sent when the microphone cannot be opened).
    void subjectFinished();
    // The evaluation failed and the homework is over: the work area goes back to where it was
    // opened.
    void returnRequested();

public slots:
    void playerStop(QWidget* owner);
    void evaluationScoreComplete(QWidget* owner, bool ok, float score);
    void encoderComplete(QWidget* owner, bool ok);
    void audioCaptureStopped(QWidget* owner);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void startRecording();
    void checkRecordFinished();
    // A new file of its own in the private folder for this recording of the question.
    QString newRecordingPath(int number);
    void layoutChildren();

    LuWorkQuestionWidget* m_questionWidget = nullptr;
    LuWorkRecordWidget* m_recordWidget = nullptr;
    LuChartletButton* m_turnPrompt = nullptr;
    QWidget* m_shade = nullptr;
    bool m_scoreReceived = false;
    bool m_mp3Received = false;
    bool m_captureStopped = false;
    // The file the running recording writes.
    QString m_recordingPath;
};
