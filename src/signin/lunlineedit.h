#pragma once

#include <QPixmap>

#include "widgets/lunwidget.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;
class NEnterLineEdit;

// One underlined input row of the sign-in card: an optional icon, the field and, for the SMS-code
// row, a code button with a 60-second count-down. The field starts in password echo mode.
class LuNLineEdit : public LuNWidget {
    Q_OBJECT

public:
    explicit LuNLineEdit(QWidget* parent = nullptr);

    void setIcon(const QPixmap& pixmap);
    void setPasswordMode(bool on);
    void setPlaceholderText(const QString& text);
    // Design pixels; takes effect at the next resize.
    void setFontPixelSize(int size);
    void setCodeButtonVisible(bool visible);
    NEnterLineEdit* lineEdit() const;
    // Null until setCodeButtonVisible is first called.
    QPushButton* codeButton() const { return m_codeButton; }
    // Disables the code button and (re)starts the count-down from 60.
    void startCodeCountdown();
    void updateCodeButtonStyle();

signals:
    void sigEnter();
    void sigRightCodeButtonClick();

public slots:
    // One tick of the count-down.
    void slot_codeTimer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int s_countdownSeconds = 60;
    static constexpr int s_tickMs = 1000;

    NEnterLineEdit* m_lineEdit = nullptr;
    QLabel* m_iconLabel = nullptr;
    QPushButton* m_codeButton = nullptr;
    QHBoxLayout* m_layout = nullptr;
    QPixmap m_icon;
    int m_fontPixelSize = 30;
    QTimer* m_tickTimer = nullptr;
    int m_remainingSeconds = 0;
};
