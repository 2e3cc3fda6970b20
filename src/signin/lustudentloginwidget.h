#pragma once

#include <QPixmap>

#include "widgets/lunwidget.h"

class LuNLoginRoundRectWidget;

// The sign-in page, page 0 of the central page host: the logo and the sign-in card. Each time it
// is shown it refills the saved telephone number and, when a user id and a token are saved too,
// signs in by itself with the token.
class LuStudentLoginWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentLoginWidget(QWidget* parent = nullptr);

    LuNLoginRoundRectWidget* card() const { return m_card; }

public slots:
    void slot_loginButtonClicked();
    void slot_verifyCodeButtonClicked();
    void slot_onLoginFinished(bool ok, int code, const QString& message);
    void slot_onVerifyCodeFinished(bool ok, int code, const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void initWidgets();
    void initConnections();
    void showError(const QString& text);

    QPixmap m_logo;
    LuNLoginRoundRectWidget* m_card = nullptr;
};
