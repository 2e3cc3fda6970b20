#include "web/lustudentwecodeerrordelegate.h"

#include "app/lumainwindow.h"
#include "core/globalsignal.h"
#include "core/lustudentsettings.h"
#include "model/lustudentdatamanager.h"
#include "widgets/lumessagebox.h"

LuStudentWECodeErrorDelegate::LuStudentWECodeErrorDelegate(QObject* parent)
    : LuJSPromptDelegate(parent)
{
}

bool LuStudentWECodeErrorDelegate::handlePrompt(const QString& msgTag, const QJsonObject& request, QString* result)
{
    Q_UNUSED(result)
    if (msgTag != QLatin1String("errorOccuredInH5"))
        return false;
    const int code = request.value(QStringLiteral("errorCode")).toInt();
    if (code == 102 && !LuStudentSettings::accessToken().isEmpty()) {
        LuMessageBox::showMessage(QStringLiteral("账号在其他设备登录，如非本人操作，请重新登录并注意不要转发验证码!"),
            QStringLiteral("确定"), LuMainWindow::instance());
        LuStudentSettings::setAccessToken(QString());
        // The same sign-out as the service's own word: the student's records go, and with the
        // sign-in page the student frame forgets every page of this student.
        LuStudentDataManager::instance()->clearStudentData();
        emit GlobalSignal::instance()->signedOut();
    }
    return false;
}
