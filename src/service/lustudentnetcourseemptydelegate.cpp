/*
 * Shows at most one dialog per answer by testing the cases in a fixed order: no lesson hours,
 * failed transport, the token code, then the remaining positive codes.
 */
#include "service/lustudentnetcourseemptydelegate.h"

#include "core/globalsignal.h"
#include "service/lustudentnettokenerrordelegate.h"
#include "widgets/lumessagebox.h"

LuStudentNetCourseEmptyDelegate::LuStudentNetCourseEmptyDelegate(QObject* parent)
    : LuHttpErrorDelegate(parent)
{
}

void LuStudentNetCourseEmptyDelegate::onError(bool ok, int errorCode, const QString& errorMessage)
{
    Q_UNUSED(errorMessage)
    if (errorCode == s_courseEmptyCode) {
        // The jump to the lesson-hours page needs a true result from the dialog; either way the
        // method returns, so 2001 never also reports a class-entry failure.
        if (LuMessageBox::showMessage(QStringLiteral("课时已经不够啦，快去购课吧!"), QStringLiteral("购课"))) {
            emit GlobalSignal::instance()->userActionButtonClick(LuUserActionMine);
            emit GlobalSignal::instance()->mineMenuButtonClick(LuMineLessonHoursPage);
        }
        return;
    }
    if (!ok) {
        LuMessageBox::showMessage(QStringLiteral("网络开小差了，请检查网络设置。"), QStringLiteral("确定"));
        return;
    }
    // The token-error delegate has already told the student and signed out: a second dialog about
    // the class would only confuse.
    if (errorCode == LuStudentNetTokenErrorDelegate::s_tokenErrorCode)
        return;
    // With ok true, code 3 shows this message, while 0 or a negative code stays silent.
    if (errorCode >= 1)
        LuMessageBox::showMessage(QStringLiteral("进入课堂失败!"), QStringLiteral("确认"));
}
