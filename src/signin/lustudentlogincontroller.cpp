#include "signin/lustudentlogincontroller.h"

#include <QThread>

#include "app/lumainwindow.h"
#include "app/luuploadoperationcontroller.h"
#include "core/globalsignal.h"
#include "core/lustudentsettings.h"
#include "core/threadmanager.h"
#include "model/luoperatingdetail.h"
#include "model/lustudentdatamanager.h"
#include "service/luhttprefreshtoken.h"
#include "service/lustudenthttplogin.h"
#include "service/lustudenthttpverifycode.h"

namespace {
// Operation report of a sign-in.
constexpr int s_signInOperation = 1;
constexpr int s_signInFailedError = 3;
// The service's code for a token that is no longer valid (signed in elsewhere, expired).
constexpr int s_tokenInvalidCode = 102;
} // namespace

LuStudentLoginController::LuStudentLoginController()
    : QObject(nullptr)
{
    ThreadManager::ensureStarted(ThreadManager::httpThread());
}

void LuStudentLoginController::login()
{
    send(new LuStudentHttpLogin, &LuStudentLoginController::onLoginReply, true);
}

void LuStudentLoginController::requestVerifyCode()
{
    send(new LuStudentHttpVerifyCode, &LuStudentLoginController::onVerifyCodeReply, false);
}

void LuStudentLoginController::refreshToken()
{
    send(new LuHttpRefreshToken, &LuStudentLoginController::onRefreshTokenReply, true);
}

void LuStudentLoginController::logout()
{
    LuStudentSettings::setAccessToken(QString());
    // The next account to sign in on this computer must not see this student's records.
    LuStudentDataManager::instance()->clearStudentData();
    // The sign-in page comes up, and the student frame forgets the pages of this student.
    LuMainWindow::instance()->setCurrentPage(0);
    emit GlobalSignal::instance()->signedOut();
}

void LuStudentLoginController::send(
    LuHttpRequest* request, void (LuStudentLoginController::*handler)(bool, int, const QString&), bool showWait)
{
    QThread* thread = ThreadManager::httpThread();
    ThreadManager::ensureStarted(thread);
    request->moveToThread(thread);
    connect(request, &LuHttpRequest::requestFinishedSignal, this, handler);
    if (showWait)
        LuMainWindow::instance()->showWait();
    request->startRequest();
}

void LuStudentLoginController::onLoginReply(bool ok, int code, const QString& message)
{
    handleSignInReply(ok, code, message, true);
}

void LuStudentLoginController::onRefreshTokenReply(bool ok, int code, const QString& message)
{
    // Only the service's word that the token is no longer valid ends it: a refresh that did not get
    // through (no answer, a server failure, a reply that does not read, a full disk) keeps the token
    // for the next try.
    handleSignInReply(ok, code, message, code == s_tokenInvalidCode);
}

void LuStudentLoginController::onVerifyCodeReply(bool ok, int code, const QString& message)
{
    emit sigVerifyCodeFinished(ok, code, message);
}

void LuStudentLoginController::handleSignInReply(bool ok, int code, const QString& message, bool clearToken)
{
    if (ok) {
        LuMainWindow::instance()->setCurrentPage(1);
        LuUploadOperationController::instance()->uploadOperation(
            LuOperatingDetail(s_signInOperation, 0, QString(), -1, -1, QString()));
    } else {
        if (clearToken)
            LuStudentSettings::setAccessToken(QString());
        // Nobody is signed in: forget whatever student's records the store holds.
        LuStudentDataManager::instance()->clearStudentData();
        LuUploadOperationController::instance()->uploadOperation(LuOperatingDetail(
            s_signInOperation, s_signInFailedError, QStringLiteral("登录失败 code:%1").arg(code), -1, -1, QString()));
    }
    LuMainWindow::instance()->hideWait();
    emit sigLoginFinished(ok, code, message);
}
