#pragma once

#include <QVector>
#include <QWidget>

#include "core/lusingleton.h"

class QLabel;
class QTimer;
class LuMicrophoneAnimation;
class LuPngsAnimation;
class LuVolumeAnimation;

// The classroom animation overlay, one per process: instance() creates it without parent; the main
// window adopts it and keeps it over its whole area, so it goes with the main window, after which
// destroyInstance() has nothing left to do. It covers the whole main window, lets every
// input through to the screen beneath and plays the classroom's effects at the rectangles it is
// given, in its own (the main window's) coordinates: awards, the count-down with its prompt,
// good-job, nice-try and right-choice bursts, the microphone ring and the volume bars.
class LuAnimationWidget : public QWidget, public LuSingleton<LuAnimationWidget> {
    Q_OBJECT

public:
    // The award frames at rect (second set for an award of two), 1600 ms a loop.
    void startAwardAnimation(const QRect& rect, bool secondSet, int loops);
    // Three seconds of count-down at rect; a prompt text "大声说" or "请选择" shows its picture in
    // promptRect for a second at the end.
    void startCountDownAnimation(const QRect& rect, const QRect& promptRect, const QString& text);
    void startVolumeAnimation(int durationMs, const QRect& rect);
    void startMicrophoneAnimation(int durationMs, int centreX, int centreY, int radius);
    void startGoodJobAnimation(const QRect& rect);
    void startNiceTryAnimation(const QRect& rect);
    // spare is accepted and not used.
    void startChoiceWinAnimation(const QRect& rect, const QRect& spare, int durationMs);
    // Stops and hides every effect but the running awards, which play to their end.
    void stopAllAnimations();

    // For tests and the screens that follow the effects.
    int runningAwardCount() const { return m_awardAnimations.size(); }
    LuPngsAnimation* countDownAnimation() const { return m_countDownAnimation; }
    LuPngsAnimation* goodJobAnimation() const { return m_goodJobAnimation; }
    LuPngsAnimation* niceTryAnimation() const { return m_niceTryAnimation; }
    LuPngsAnimation* choiceWinAnimation() const { return m_choiceWinAnimation; }
    LuVolumeAnimation* volumeAnimation() const { return m_volumeAnimation; }
    LuMicrophoneAnimation* microphoneAnimation() const { return m_microphoneAnimation; }
    QLabel* countDownLabel() const { return m_countDownLabel; }

public slots:
    void onAwardFinished();
    void onCountDownFinished();

private:
    friend class LuSingleton<LuAnimationWidget>;

    explicit LuAnimationWidget(QWidget* parent = nullptr);

    // Creates the player on first use; its end hides it.
    LuPngsAnimation* burstPlayer(LuPngsAnimation*& player, const QString& name);
    void startBurst(LuPngsAnimation*& player, const QString& name, const QRect& rect, const QString& still,
        int durationMs, int sound);
    void countDownEnded();

    QVector<LuPngsAnimation*> m_awardAnimations;
    LuPngsAnimation* m_countDownAnimation = nullptr;
    LuVolumeAnimation* m_volumeAnimation = nullptr;
    LuMicrophoneAnimation* m_microphoneAnimation = nullptr;
    LuPngsAnimation* m_goodJobAnimation = nullptr;
    LuPngsAnimation* m_niceTryAnimation = nullptr;
    LuPngsAnimation* m_choiceWinAnimation = nullptr;
    QLabel* m_countDownLabel = nullptr;
    // The effect played when the count-down ends; 0 for none.
    int m_countDownEndSound = 0;
    // The prompt text of the running count-down.
    QString m_countDownText;
    QTimer* m_volumeHideTimer = nullptr;
    QTimer* m_countDownLabelTimer = nullptr;
};
