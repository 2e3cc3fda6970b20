#pragma once

#include "homework/luplayerstatus.h"
#include "widgets/lunwidget.h"

class QLabel;
class QPushButton;
class QTimer;
class LuImageView;

// What the teacher's and the pupil's speech bubbles of the homework share: an avatar that talks while
// a clip plays, a word-wrapping text whose height decides the bubble's design height, an optional play
// button over a dimmed avatar, and a mask that dims the whole bubble. The bubble plays nothing itself:
// its page plays the clip and drives it. Sizes are design pixels times the desktop scale.
class LuWorkBubbleWidget : public LuNWidget {
    Q_OBJECT

public:
    // Sets the text, fits the label's height to it and grows the design height (baseSize) with it.
    void setText(const QString& text);
    QString text() const;
    // Shows an avatar from the network instead of the drawn one.
    void setAvatarUrl(const QString& url);
    void showMask();
    void hideMask();
    bool isMasked() const;
    // 1 shows the dimmed avatar with the play button on it; other values hide nothing.
    void setPlayerVisible(int visible);
    int playerVisible() const { return m_playerVisible; }
    // Playing shows the stop symbol, any other state the play symbol.
    void setPlayState(Luplayer_status state);
    Luplayer_status playState() const { return m_playState; }
    // The avatar alternates between its speaking and its normal picture every 200 ms.
    void startVoiceAnimation();
    void stopVoiceAnimation();
    bool isVoiceAnimationRunning() const;
    QPushButton* playButton() const { return m_playButton; }

    // The word-wrapping plain-text label of the homework bubbles, fixedWidth device pixels wide, its
    // font size in device pixels.
    static QLabel* makeTextLabel(QWidget* parent, int fixedWidth, float fontSize);
    // Fits a word-wrapping label's height to its text; answers the height.
    static int fitLabelHeight(QLabel* label);

signals:
    // Every click of the play button, with the state it showed.
    void buttonClicked(Luplayer_status state);

protected:
    struct Style {
        int designWidth;
        // Design height = label height / s + heightExtra.
        int heightExtra;
        int labelWidth;
        int fontSize;
        QString normalAvatar;
        QString speakingAvatar;
        QSize avatarDefaultSize;
        // Shared by every bubble of the class for the whole run: which picture the next tick shows.
        bool* speakingNext;
    };

    LuWorkBubbleWidget(const Style& style, QWidget* parent);

    // Places the children; called after every resize and text change.
    virtual void layoutChildren() = 0;
    void resizeEvent(QResizeEvent* event) override;
    int labelHeight() const;

    QLabel* m_textLabel = nullptr;
    LuImageView* m_avatar = nullptr;
    QWidget* m_mask = nullptr;
    QWidget* m_avatarMask = nullptr;
    QPushButton* m_playButton = nullptr;

private:
    void toggleAvatar();

    Style m_style;
    int m_playerVisible = 0;
    QTimer* m_voiceTimer = nullptr;
    Luplayer_status m_playState = Luplayer_stopped;
};
