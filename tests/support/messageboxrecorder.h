#pragma once

#include <QObject>
#include <QStringList>

// Notes the text of every LuMessageBox that is shown while it exists (it watches the whole
// application), and answers each one when asked to, so that an unexpected box cannot block a test.
class LuMessageBoxRecorder : public QObject {
public:
    enum Answer {
        Leave, // the test answers
        Reject, // closed at once without an answer
        Confirm, // its confirm button, or its one wide button
    };

    explicit LuMessageBoxRecorder(Answer answer = Leave);
    ~LuMessageBoxRecorder() override;

    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Answer m_answer;
};
