#pragma once

#include <functional>

#include <QColor>
#include <QDialog>
#include <QPixmap>
#include <QPointer>

class QLabel;
class QPushButton;
class QTimer;
class LuChartletButton;

// The program's modal prompt: a frameless rounded dialog of a fixed design size, centred on the desktop and
// scaled with it. Callers use the static functions; each keeps one dialog of its own and reuses it.
//
// Contracts of the static functions:
// - Every dialog belongs to the window registered with LuDialogHost (the main window); the parent argument is
//   accepted for the callers' convenience and not used, so no dialog can outlive a short-lived first caller.
// - When the function's dialog is already open (a call from a nested event loop, e.g. a timer or a network
//   reply while the user still looks at the first prompt), the nested call runs a fresh dialog of its own
//   and deletes it afterwards: the open prompt keeps its texts and its answer.
// - Escape, the close button and closing the window answer "not confirmed".
// - A dialog that took the activation gives it back, when it closes, to the window that was active when it
//   opened (without a window manager nobody else does, and the keys would go nowhere).
class LuMessageBox : public QDialog {
    Q_OBJECT

public:
    enum Kind { Message = 0, Question = 1, QuestionReversed = 2, Notice = 3, CountdownQuestion = 4 };

    explicit LuMessageBox(QWidget* parent = nullptr);
    ~LuMessageBox() override;

    static bool showMessage(const QString& text, const QString& buttonText, QWidget* parent = nullptr);
    static bool showQuestion(
        const QString& text, const QString& confirmText, const QString& cancelText, QWidget* parent = nullptr);
    // As showQuestion; the question also closes unanswered (false) when the sender emits the signal
    // while it is open: for a question that loses its meaning when what it asks about ends meanwhile.
    template <typename Sender, typename Signal>
    static bool showQuestionUntil(
        const QString& text, const QString& confirmText, const QString& cancelText, const Sender* sender, Signal signal)
    {
        return askQuestion(text, confirmText, cancelText,
            [sender, signal](LuMessageBox* box) { return connect(sender, signal, box, &QDialog::reject); });
    }
    static bool showQuestionReversed(
        const QString& text, const QString& confirmText, const QString& cancelText, QWidget* parent = nullptr);
    static void showNotice(const QString& text, const QString& picturePath, int count, const QString& buttonText,
        QWidget* parent = nullptr);
    // True for the confirm button and when the count-down reaches 0.
    static bool showCountdownQuestion(const QString& text, const QString& confirmText, const QString& cancelText,
        int seconds, QWidget* parent = nullptr);

    void setKind(int kind);
    int kind() const { return m_kind; }
    void setText(const QString& text);
    void setConfirmText(const QString& text);
    void setCancelText(const QString& text);
    void setButtonText(const QString& text);
    void setCount(int count);
    void setPicture(const QString& path);
    void setCountdown(int seconds);
    void setConfirmHighlighted(bool on);
    void setBackgroundColor(const QColor& color);

    // Stops the count-down whichever way the dialog ends (buttons, Escape, closing), so no timer of this
    // dialog runs while it is not shown.
    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void slot_confirmButtonClicked();
    void slot_cancelButtonClicked();
    void slot_updateCountdown();

private:
    static int run(QPointer<LuMessageBox>& shared, const std::function<void(LuMessageBox&)>& prepare);
    // The question of showQuestion; closeOn, when given, connects what closes it while it is open.
    static bool askQuestion(const QString& text, const QString& confirmText, const QString& cancelText,
        const std::function<QMetaObject::Connection(LuMessageBox*)>& closeOn);
    void applyDesktopGeometry();
    void layoutChildren();

    int m_kind = Message;
    QString m_text;
    QPixmap m_picture;
    QColor m_panelColor;
    LuChartletButton* m_cancelButton = nullptr;
    LuChartletButton* m_confirmButton = nullptr;
    LuChartletButton* m_wideButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QLabel* m_textLabel = nullptr;
    QLabel* m_countLabel = nullptr;
    float m_xScale = 1.0f;
    float m_yScale = 1.0f;
    float m_scale = 1.0f;
    QTimer* m_countdownTimer = nullptr;
    int m_secondsLeft = 0;
    // The window that was active when the dialog opened.
    QPointer<QWidget> m_returnTo;
};
