/*
 * Keeps the personal centre's pages in one stack and moves between them. Navigation signals from
 * the pages end in setStackCurrentWidget, which shows a page and starts what it needs, or in
 * backClicked, which just brings the menu up. The controller's answers come back to the Finished
 * slots: these leave the current page alone, return to the menu, or have showHintPage put an error
 * or empty page in front. The chosen class and the record list are not held here but in
 * LuStudentDataManager, so they must be stored there before the code that reads them runs.
 */
#include "mine/lustudentminewidget.h"

#include <QStackedWidget>

#include "app/lumainwindow.h"
#include "mine/lupersonalinforoundrectwidget.h"
#include "mine/lustudentmineaboutwidget.h"
#include "mine/lustudentmineagreementwidget.h"
#include "mine/lustudentminecontroller.h"
#include "mine/lustudentminecoursedetailwidget.h"
#include "mine/lustudentminecourseplanwidget.h"
#include "mine/lustudentminedevicetestwidget.h"
#include "mine/lustudentmineinformationwidget.h"
#include "mine/lustudentminemenuwidget.h"
#include "mine/lustudentmineneterrorwidget.h"
#include "mine/lustudentminenullhintwidget.h"
#include "mine/lustudentminerecordwidget.h"
#include "model/lustudentdatamanager.h"
#include "widgets/lumessagebox.h"

LuStudentMineWidget::LuStudentMineWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentMineWidget"));
    setBaseSize(1345, 1020);
    setStyleSheet(QStringLiteral("background:transparent;"));
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("mineStack"));
    m_menuWidget = new LuStudentMineMenuWidget(m_stack);
    m_informationWidget = new LuStudentMineInformationWidget(m_stack);
    m_recordWidget = new LuStudentMineRecordWidget(m_stack);
    m_courseDetailWidget = new LuStudentMineCourseDetailWidget(m_stack);
    m_coursePlanWidget = new LuStudentMineCoursePlanWidget(m_stack);
    m_deviceTestWidget = new LuStudentMineDeviceTestWidget(m_stack);
    m_aboutWidget = new LuStudentMineAboutWidget(m_stack);
    m_agreementWidget = new LuStudentMineAgreementWidget(m_stack);
    m_netErrorWidget = new LuStudentMineNetErrorWidget(m_stack);
    m_nullHintWidget = new LuStudentMineNullHintWidget(m_stack);
    // Pages are later addressed by pointer and not by index, so the order of this list has no
    // effect on navigation. A new page needs an entry here and a case in setStackCurrentWidget.
    for (QWidget* page : std::initializer_list<QWidget*> { m_menuWidget, m_informationWidget, m_recordWidget,
             m_courseDetailWidget, m_coursePlanWidget, m_deviceTestWidget, m_aboutWidget, m_agreementWidget,
             m_netErrorWidget, m_nullHintWidget })
        m_stack->addWidget(page);
    m_stack->setCurrentWidget(m_menuWidget);

    LuStudentMineController* controller = LuStudentMineController::instance();
    connect(controller, &LuStudentMineController::sigUploadUserInformationFinished, this,
        &LuStudentMineWidget::uploadUserInformationFinished);
    connect(controller, &LuStudentMineController::sigGetCourseRecordListFinished, this,
        &LuStudentMineWidget::getCourseRecordListFinished);
    connect(controller, &LuStudentMineController::sigGetCoursePerformanceInfoListFinished, this,
        &LuStudentMineWidget::getCourseRecordDetailFinished);
    connect(m_menuWidget, &LuMineMenuWidget::sigButtonClicked, this, &LuStudentMineWidget::setStackCurrentWidget);
    connect(
        m_informationWidget, &LuStudentMineInformationWidget::sigBackClicked, this, &LuStudentMineWidget::backClicked);
    connect(m_recordWidget, &LuStudentMineRecordWidget::sigBackClicked, this, &LuStudentMineWidget::backClicked);
    connect(m_recordWidget, &LuStudentMineRecordWidget::sigChangeStackedWidget, this,
        &LuStudentMineWidget::setStackCurrentWidget);
    // Only the id is stored here. The switch to the detail page comes through
    // sigChangeStackedWidget, and that case starts no request of its own.
    connect(m_recordWidget, &LuStudentMineRecordWidget::sigItemClicked, this,
        [](int classSchId) { LuStudentDataManager::instance()->setMineSelectedClassSchId(classSchId); });
    connect(m_courseDetailWidget, &LuStudentMineCourseDetailWidget::sigChangeStackedWidget, this,
        &LuStudentMineWidget::setStackCurrentWidget);
    connect(
        m_coursePlanWidget, &LuStudentMineCoursePlanWidget::sigBackClicked, this, &LuStudentMineWidget::backClicked);
    connect(
        m_deviceTestWidget, &LuStudentMineDeviceTestWidget::sigBacktoMineMenu, this, &LuStudentMineWidget::backClicked);
    connect(m_aboutWidget, &LuStudentMineAboutWidget::sigBackClicked, this, &LuStudentMineWidget::backClicked);
    // The agreement page is reached from the about page, so its back button returns there and not
    // to the menu as the other plain back buttons do.
    connect(m_aboutWidget, &LuStudentMineAboutWidget::sigAgreeButtonClicked, this,
        [this] { setStackCurrentWidget(LuMineUserAgreementPage); });
    connect(m_agreementWidget, &LuStudentMineAgreementWidget::sigBackClicked, this,
        [this] { setStackCurrentWidget(LuMineAboutPage); });
}

// A value without a case leaves the current page as it is and asks for nothing.
void LuStudentMineWidget::setStackCurrentWidget(LuMineMenuButtonEnum page)
{
    LuStudentMineController* controller = LuStudentMineController::instance();
    switch (page) {
    case LuMineMenuPage:
        m_stack->setCurrentWidget(m_menuWidget);
        controller->getUserInformation();
        break;
    case LuMinePersonalInfoPage:
        // The modified mark is dropped before the user data is asked for, so an edit left over
        // from an earlier visit does not count as one of this visit.
        m_informationWidget->personalInfoWidget()->setModified(false);
        controller->getUserInformation();
        m_stack->setCurrentWidget(m_informationWidget);
        break;
    // The current page is compared before the switch below; afterwards the record page would be
    // current and the player would never be stopped.
    case LuMineClassRecordPage:
        // A classmate's work playing on the class detail stops with it.
        if (m_stack->currentWidget() == m_courseDetailWidget)
            m_courseDetailWidget->stopPlayer();
        // Shown before the request starts, so that a failed or empty answer, however soon it
        // comes, puts its hint page over this one instead of being covered by it.
        m_stack->setCurrentWidget(m_recordWidget);
        controller->getCourseRecordList();
        break;
    case LuMineClassDetailPage:
        m_stack->setCurrentWidget(m_courseDetailWidget);
        break;
    case LuMineLessonHoursPage:
        m_coursePlanWidget->loadPurchasePage();
        m_stack->setCurrentWidget(m_coursePlanWidget);
        break;
    case LuMineDeviceTestPage:
        m_deviceTestWidget->startTest();
        m_stack->setCurrentWidget(m_deviceTestWidget);
        break;
    case LuMineAboutPage:
        m_stack->setCurrentWidget(m_aboutWidget);
        break;
    case LuMineUserAgreementPage:
        m_agreementWidget->loadAgreementPage();
        m_stack->setCurrentWidget(m_agreementWidget);
        break;
    case LuMineNetErrorPage:
        m_stack->setCurrentWidget(m_netErrorWidget);
        break;
    case LuMineNullHintPage:
        m_stack->setCurrentWidget(m_nullHintWidget);
        break;
    default:
        break;
    }
}

// Sets the menu on the stack directly, because setStackCurrentWidget(LuMineMenuPage) would call
// getUserInformation for a student who is no longer signed in.
void LuStudentMineWidget::forgetStudent()
{
    m_courseDetailWidget->clear();
    m_recordWidget->clear();
    m_coursePlanWidget->clearPage();
    m_agreementWidget->clearPage();
    m_stack->setCurrentWidget(m_menuWidget);
}

// Unlike a back from a hint page to LuMineMenuPage, this does not ask for the user information
// again.
void LuStudentMineWidget::backClicked()
{
    m_stack->setCurrentWidget(m_menuWidget);
}

// On failure the current page stays, so the student can try again from it. The code picks the
// text: -1 gives the one that mentions the network settings, 0 or 500 the plain one.
void LuStudentMineWidget::uploadUserInformationFinished(bool ok, int code, const QString& message)
{
    Q_UNUSED(message)
    if (ok) {
        m_stack->setCurrentWidget(m_menuWidget);
        return;
    }
    LuMessageBox::showMessage(code < 0 ? QStringLiteral("保存失败,请检查网络设置!") : QStringLiteral("保存失败!"),
        QStringLiteral("确定"), LuMainWindow::instance());
}

// The lambda copies `back`, since it runs on a later click, long after this call has returned.
void LuStudentMineWidget::showHintPage(bool error, const QString& title, LuMineMenuButtonEnum back)
{
    const auto goBack = [this, back] { setStackCurrentWidget(back); };
    if (error) {
        // The old connection must go first. If a failed list (back to the menu) were followed by a
        // failed detail (back to the records), one click would otherwise run both. On first use
        // the handle is empty and disconnect does nothing.
        disconnect(m_netErrorBack);
        m_netErrorWidget->setTitle(title);
        setStackCurrentWidget(LuMineNetErrorPage);
        m_netErrorBack = connect(m_netErrorWidget, &LuStudentMineNetErrorWidget::sigBackClicked, this, goBack);
    } else {
        disconnect(m_nullHintBack);
        m_nullHintWidget->setTitle(title);
        setStackCurrentWidget(LuMineNullHintPage);
        m_nullHintBack = connect(m_nullHintWidget, &LuStudentMineNullHintWidget::sigBackClicked, this, goBack);
    }
}

// Judges emptiness by the list in the data manager, so that list has to be updated before the
// signal arrives. A non-empty list leaves the page unchanged.
void LuStudentMineWidget::getCourseRecordListFinished(bool ok, int code, const QString& message)
{
    Q_UNUSED(code)
    Q_UNUSED(message)
    if (!ok)
        showHintPage(true, QStringLiteral("上课记录"), LuMineMenuPage);
    else if (LuStudentDataManager::instance()->mineCourseRecordInfoList().isEmpty())
        showHintPage(false, QStringLiteral("上课记录"), LuMineMenuPage);
}

// Back goes through setStackCurrentWidget, so the record list is requested anew. A success, even
// with no students in it, changes no page.
void LuStudentMineWidget::getCourseRecordDetailFinished(bool ok, int code, const QString& message)
{
    Q_UNUSED(code)
    Q_UNUSED(message)
    if (!ok)
        showHintPage(true, QStringLiteral("上课详情"), LuMineClassRecordPage);
}

// No layout manages the stack; without this call it would keep its old size when the widget grows
// or shrinks.
void LuStudentMineWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    m_stack->setGeometry(rect());
}
