#include "service/lustudentnettokenerrordelegate.h"

#include <QDebug>

#include "core/globalsignal.h"
#include "core/lustudentsettings.h"
#include "model/lustudentdatamanager.h"
#include "widgets/lumessagebox.h"

namespace {
// True while one delegate handles a 102; its notice runs a nested event loop in which the answers
// of other requests arrive.
bool s_signingOut = false;
} // namespace

LuStudentNetTokenErrorDelegate::LuStudentNetTokenErrorDelegate(QObject* parent)
    : LuHttpErrorDelegate(parent)
{
}

void LuStudentNetTokenErrorDelegate::onError(bool ok, int errorCode, const QString& errorMessage)
{
    Q_UNUSED(ok)
    Q_UNUSED(errorMessage)
    if (errorCode != s_tokenErrorCode)
        return;
    // Requests sent together all fail with 102: the first one signs out, the others find it done.
    if (s_signingOut || LuStudentSettings::accessToken().isEmpty())
        return;
    s_signingOut = true;

    qDebug() << "LuStudentTokenErrorDelegate::onError  errorCode: errorCode_accessToken";
    LuMessageBox::showMessage(
        QStringLiteral("账号在其他设备登录，如非本人操作，请重新登录并注意不要转发验证码!"), QStringLiteral("确定"));
    emit GlobalSignal::instance()->leaveClassRequested();
    LuStudentSettings::setAccessToken(QString());
    // The next account to sign in on this computer must not see this student's records.
    LuStudentDataManager::instance()->clearStudentData();
    emit GlobalSignal::instance()->signedOut();

    s_signingOut = false;
}
