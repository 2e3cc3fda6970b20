#pragma once

#include <QString>

#include "widgets/lunroundrectwidget.h"

class QPushButton;
class LuChartletButton;
class LuNLineEdit;

// The sign-in card: the telephone row, the SMS-code row with its code button, the sign-in button,
// a hidden "Forget password" button and an error text painted over the top. It sends nothing: the
// page reads the fields and answers the signals.
class LuNLoginRoundRectWidget : public LuNRoundRectWidget {
    Q_OBJECT

public:
    explicit LuNLoginRoundRectWidget(QWidget* parent = nullptr);

    // size in design pixels.
    void setErrorText(const QString& text, int size);
    void setErrorVisible(bool visible);
    void setForgetPasswordVisible(bool visible);
    LuNLineEdit* phoneLineEdit() const;
    LuNLineEdit* codeLineEdit() const;
    LuChartletButton* loginButton() const;

    // What the card paints, for readers such as tests.
    QString errorText() const { return m_errorText; }
    bool isErrorVisible() const { return m_errorShown; }
    int errorTextSize() const { return m_errorSize; }

signals:
    // A code was asked for with a telephone number in the field; the count-down has started.
    void passWordLineButtonClicked();
    void forgetPasswordButtonClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void initWidgets();
    void initConnections();
    void onCodeButtonClicked();

    bool m_errorShown = false;
    QString m_errorText;
    int m_errorSize = 20;
    LuNLineEdit* m_phoneLineEdit = nullptr;
    LuNLineEdit* m_codeLineEdit = nullptr;
    LuChartletButton* m_loginButton = nullptr;
    QPushButton* m_forgetButton = nullptr;
};
