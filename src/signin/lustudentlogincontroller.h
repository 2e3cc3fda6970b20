#pragma once

#include <QObject>
#include <QString>

#include "core/lusingleton.h"

class LuHttpRequest;

// The process-wide sign-in controller: sends the sign-in, SMS-code and token-refresh requests on
// the network thread and handles their answers on the GUI thread. Keeps no state between requests.
class LuStudentLoginController : public QObject, public LuSingleton<LuStudentLoginController> {
    Q_OBJECT

public:
    // Signs in with the data store's sign-in form; wait overlay on.
    void login();
    // Asks for an SMS code for the data store's code request; no overlay.
    void requestVerifyCode();
    // Signs in again with the saved access token; wait overlay on. Only the service's answer 102
    // (the token is no longer valid) clears the saved token; any other failure keeps it.
    void refreshToken();

signals:
    // The outcome of a sign-in or a token refresh, after the page switch and the overlay.
    void sigLoginFinished(bool ok, int code, const QString& message);
    void sigVerifyCodeFinished(bool ok, int code, const QString& message);

public slots:
    // Forgets the saved access token and the student's records and shows the sign-in page.
    void logout();

private:
    friend class LuSingleton<LuStudentLoginController>;

    LuStudentLoginController();
    ~LuStudentLoginController() override = default;

    // Moves the request to the network thread, connects its answer and starts it.
    void send(
        LuHttpRequest* request, void (LuStudentLoginController::*handler)(bool, int, const QString&), bool showWait);
    void onLoginReply(bool ok, int code, const QString& message);
    void onRefreshTokenReply(bool ok, int code, const QString& message);
    void onVerifyCodeReply(bool ok, int code, const QString& message);
    // clearToken: whether a failure ends the saved access token.
    void handleSignInReply(bool ok, int code, const QString& message, bool clearToken);
};
