/*
 * Shows the latest lesson as a header over a list of performances. The controller's
 * getPerfromanceInfoListFinished signal triggers the filling of both; it carries no lesson data,
 * so the store must already hold the new lists when it is emitted. The homework button leads back
 * to the controller, provided an audio input device is present.
 */
#include "homework/lustudentafterclassrecordwidget.h"

#include "app/lumainwindow.h"
#include "homework/luafterclassrecordtitlewidget.h"
#include "homework/luaudioinputcontroller.h"
#include "homework/luperfromancelistwidget.h"
#include "homework/lustudentafterclasscontroller.h"
#include "model/lustudentdatamanager.h"
#include "widgets/lumessagebox.h"

LuStudentAfterClassRecordWidget::LuStudentAfterClassRecordWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentAfterClassRecordWidget"));
    setBaseSize(1345, 1020);
    setStyleSheet(QStringLiteral("background:transparent;"));
    m_titleWidget = new LuAfterClassRecordTitleWidget(this);
    m_listWidget = new LuPerfromanceListWidget(this);
    connect(m_listWidget, &LuPerfromanceListWidget::sigHomeworkButtonClicked, this,
        &LuStudentAfterClassRecordWidget::homeworkButtonClicked);
    connect(LuStudentAfterClassController::instance(), &LuStudentAfterClassController::getPerfromanceInfoListFinished,
        this, &LuStudentAfterClassRecordWidget::getPerfromanceInfoListFinished);
}

void LuStudentAfterClassRecordWidget::stopPlayer()
{
    m_listWidget->stopPlayer();
}

void LuStudentAfterClassRecordWidget::clear()
{
    m_listWidget->stopPlayer();
    m_titleWidget->setImageUrl(QString());
    m_titleWidget->setTitle(QString());
    m_listWidget->setItems(LuCoursePerformanceInfoList());
}

// Each character of cnName counts as two units, each of enName and the blank as one, with 38 as
// the limit. With 6 and 25 characters the sum is 12 + 1 + 25 = 38 and nothing is cut; with 6 and
// 30 it is 43, so 37 - 12 = 25 characters of enName remain, followed by the dots.
QString LuStudentAfterClassRecordWidget::lessonTitle(const QString& cnName, const QString& enName)
{
    if (enName.size() + 2 * cnName.size() + 1 > 38)
        return cnName + QStringLiteral(" ") + enName.left(37 - 2 * cnName.size()) + QStringLiteral("...");
    return cnName + QStringLiteral(" ") + enName;
}

void LuStudentAfterClassRecordWidget::getPerfromanceInfoListFinished(bool ok, int code, const QString& message)
{
    Q_UNUSED(code)
    Q_UNUSED(message)
    if (!ok)
        return;
    const LuStudentDataManager* store = LuStudentDataManager::instance();
    const LuCourseRecordInfoList records = store->afterClassCourseRecordInfoList();
    if (!records.isEmpty()) {
        const LuCourseRecordInfo& latest = records.first();
        m_titleWidget->setImageUrl(latest.courseDetailGroupPcPhoto);
        m_titleWidget->setTitle(lessonTitle(latest.courseDetailCnName, latest.courseDetailEnName));
    }
    m_listWidget->setItems(store->afterClassCoursePerformanceInfoList());
}

void LuStudentAfterClassRecordWidget::homeworkButtonClicked()
{
    if (LuAudioInputController::hasAudioInputDevice()) {
        LuStudentAfterClassController::instance()->getHomeworkDetail();
        return;
    }
    LuMessageBox::showMessage(
        QStringLiteral("未检测到麦克风,请插入设备后重试"), QStringLiteral("确认"), LuMainWindow::instance());
}

void LuStudentAfterClassRecordWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    // Both parts are placed from the vertical centre, not from the top. At the base height of 1020
    // the header starts at 510 - 436 = 74 and ends at 259, and the list starts at 510 - 216 = 294.
    const float halfHeight = float(height() / 2);
    m_titleWidget->setGeometry(scaled(61), int(halfHeight - 436 * m_scale), scaled(945), scaled(185));
    m_listWidget->setGeometry(scaled(61), int(halfHeight - 216 * m_scale), scaled(943), scaled(679));
}
