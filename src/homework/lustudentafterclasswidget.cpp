/*
 * Switches the after-class area between its four pages as answers arrive. A page request goes
 * through setStackCurrentWidget; asking for the record page only starts a reload, and
 * getPerfromanceInfoListFinished then picks the record, network-error or empty page from the
 * result. A homework detail that was read opens the work area at its start page, and the work
 * area's back signal leads to the record page. The data itself sits in LuStudentDataManager, so
 * the slots read the outcome from there.
 */
#include "homework/lustudentafterclasswidget.h"

#include <QStackedWidget>

#include "app/lumainwindow.h"
#include "homework/lustudentafterclasscontroller.h"
#include "homework/lustudentafterclassneterrorwidget.h"
#include "homework/lustudentafterclassnullhintwidget.h"
#include "homework/lustudentafterclassrecordwidget.h"
#include "homework/lustudentafterclassworkwidget.h"
#include "model/lustudentdatamanager.h"
#include "widgets/lumessagebox.h"

LuStudentAfterClassWidget::LuStudentAfterClassWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentAfterClassWidget"));
    setBaseSize(1345, 1020);
    setStyleSheet(QStringLiteral("background:transparent;"));
    m_stackedWidget = new QStackedWidget(this);
    m_stackedWidget->setObjectName(QStringLiteral("afterClassStack"));
    m_workWidget = new LuStudentAfterClassWorkWidget(m_stackedWidget);
    m_recordWidget = new LuStudentAfterClassRecordWidget(m_stackedWidget);
    m_netErrorWidget = new LuStudentAfterClassNetErrorWidget(m_stackedWidget);
    m_nullHintWidget = new LuStudentAfterClassNullHintWidget(m_stackedWidget);
    m_stackedWidget->addWidget(m_workWidget);
    m_stackedWidget->addWidget(m_recordWidget);
    m_stackedWidget->addWidget(m_netErrorWidget);
    m_stackedWidget->addWidget(m_nullHintWidget);
    // The record page shows until the first answer, with no load started here.
    m_stackedWidget->setCurrentWidget(m_recordWidget);

    LuStudentAfterClassController* controller = LuStudentAfterClassController::instance();
    connect(controller, &LuStudentAfterClassController::getHomeworkDetailFinished, this,
        &LuStudentAfterClassWidget::getHomeworkDetailFinished);
    connect(controller, &LuStudentAfterClassController::getPerfromanceInfoListFinished, this,
        &LuStudentAfterClassWidget::getPerfromanceInfoListFinished);
    connect(m_workWidget, &LuStudentAfterClassWorkWidget::backButtonClicked, this,
        [this] { m_stackedWidget->setCurrentWidget(m_recordWidget); });
}

void LuStudentAfterClassWidget::setStackCurrentWidget(LuAfterClassPageEnum page)
{
    m_recordWidget->stopPlayer();
    switch (page) {
    case LuAfterClassHomeworkPage:
        m_stackedWidget->setCurrentWidget(m_workWidget);
        break;
    case LuAfterClassRecordPage:
        // The visible page stays as it is until the controller answers.
        LuStudentAfterClassController::instance()->getCourseRecordList();
        break;
    case LuAfterClassNetErrorPage:
        m_stackedWidget->setCurrentWidget(m_netErrorWidget);
        break;
    case LuAfterClassNullHintPage:
        m_stackedWidget->setCurrentWidget(m_nullHintWidget);
        break;
    default:
        break;
    }
}

void LuStudentAfterClassWidget::getPerfromanceInfoListFinished(bool ok, int code, const QString& message)
{
    Q_UNUSED(code)
    Q_UNUSED(message)
    const LuStudentDataManager* store = LuStudentDataManager::instance();
    // A homework opened from the personal centre reloads this area on its way in: it stays.
    if (store->isHomeworkRunning())
        return;
    if (!ok) {
        // This goes through setStackCurrentWidget, so a clip playing on the record page stops
        // before that page is hidden.
        setStackCurrentWidget(LuAfterClassNetErrorPage);
        return;
    }
    // The store is read only after a successful answer, so a failed load shows the error page even
    // when the list is empty.
    if (store->afterClassCourseRecordInfoList().isEmpty()) {
        setStackCurrentWidget(LuAfterClassNullHintPage);
        return;
    }
    m_stackedWidget->setCurrentWidget(m_recordWidget);
}

void LuStudentAfterClassWidget::forgetStudent()
{
    // The homework ends first: while its running flag is set, getPerfromanceInfoListFinished would
    // ignore the next student's records.
    LuStudentAfterClassWorkWidget::abandonHomework();
    m_workWidget->setStackCurrentWidget(LuWorkStartPage);
    m_recordWidget->clear();
    m_stackedWidget->setCurrentWidget(m_recordWidget);
}

void LuStudentAfterClassWidget::getHomeworkDetailFinished(bool ok, int code, const QString& message)
{
    Q_UNUSED(message)
    if (ok) {
        // The inner page is reset before the work area comes up, so the evaluation of an earlier
        // homework does not show.
        m_workWidget->setStackCurrentWidget(LuWorkStartPage);
        m_stackedWidget->setCurrentWidget(m_workWidget);
        return;
    }
    // A failure keeps the current page. A negative code gets the text that points to the network
    // settings, zero or above the plain one.
    LuMessageBox::showMessage(
        code < 0 ? QStringLiteral("作业获取失败,请检查网络设置!") : QStringLiteral("作业获取失败!"),
        QStringLiteral("确定"), LuMainWindow::instance());
}

void LuStudentAfterClassWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    m_stackedWidget->setGeometry(0, 0, width(), height());
}
