#pragma once

#include "widgets/lunwidget.h"

class QLabel;
class LuMicrophoneAnimation;

// The pupil's bubble while the student answers: the answer text over a microphone whose ring runs
// for the recording time. Design size 335 x (label height / s + 190).
class LuWorkRecordWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuWorkRecordWidget(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    void showMask();
    void hideMask();
    bool isMasked() const;
    // Runs the microphone's ring for ms milliseconds.
    void startRecordAnimation(int ms);
    LuMicrophoneAnimation* microphoneAnimation() const { return m_animation; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();

    QLabel* m_textLabel = nullptr;
    LuMicrophoneAnimation* m_animation = nullptr;
    QWidget* m_mask = nullptr;
};
