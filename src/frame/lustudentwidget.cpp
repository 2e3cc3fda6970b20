/*
 * Builds the student frame and routes area changes between the bar, the page stack and the
 * application-wide signal hub. A click passes the bar's checks, then arrives here as
 * sigActionButtonClicked, which turns the stack and is relayed to the hub. Requests from the hub
 * take the opposite way and end as a click on the bar. Signing out and setCurrentArea bypass the
 * bar's checks and turn the stack directly.
 */
#include "frame/lustudentwidget.h"

#include <QStackedWidget>

#include "frame/lustudentleftwidget.h"
#include "engine/agoraobject.h"
#include "core/globalsignal.h"
#include "homework/lustudentafterclasswidget.h"
#include "mine/lustudentminecontroller.h"
#include "mine/lustudentminewidget.h"
#include "model/lustudentdatamanager.h"
#include "schedule/lustudentattendclasscontroller.h"
#include "schedule/lustudentattendclasswidget.h"
#include "schedule/lustudentnoticeclasswidget.h"

LuStudentWidget::LuStudentWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setBaseSize(1920, 1020);
    setObjectName(QStringLiteral("LuStudentWidget"));
    setStyleSheet(QStringLiteral("QWidget{background:rgb(217,244,255);}"));
    m_stackedWidget = new QStackedWidget(this);
    m_stackedWidget->setObjectName(QStringLiteral("areaStack"));
    m_stackedWidget->setStyleSheet(QStringLiteral("background:transparent;"));
    m_leftWidget = new LuStudentLeftWidget(this);
    m_leftWidget->setObjectName(QStringLiteral("studentLeftWidget"));
    // Runs before the area pages are built. The result is not used here, so the frame is completed
    // even when the engine refuses.
    startRtcEngine();

    m_attendClassWidget = new LuStudentAttendClassWidget(this);
    LuStudentAttendClassController::instance()->bindWidget(m_attendClassWidget);
    m_stackedWidget->addWidget(m_attendClassWidget);
    m_mineWidget = new LuStudentMineWidget(this);
    m_stackedWidget->addWidget(m_mineWidget);
    m_noticeClassWidget = new LuStudentNoticeClassWidget(this);
    m_stackedWidget->addWidget(m_noticeClassWidget);
    m_afterClassWidget = new LuStudentAfterClassWidget(this);
    m_stackedWidget->addWidget(m_afterClassWidget);
    m_stackedWidget->setCurrentWidget(m_attendClassWidget);

    connect(
        m_leftWidget, &LuUserLeftWidget::sigActionButtonClicked, this, &LuStudentWidget::leftWidgetActionButtonClicked);
    // Relayed after the page switch above, so listeners of the hub find the area already shown.
    connect(m_leftWidget, &LuUserLeftWidget::sigActionButtonClicked, GlobalSignal::instance(),
        &GlobalSignal::userActionButtonClicked);
    // Two hub signals differ by one ending: userActionButtonClick asks for a click and goes
    // through the bar's checks, userActionButtonClicked reports one that passed them. Swapping
    // them would turn each report into a new click.
    connect(GlobalSignal::instance(), &GlobalSignal::userActionButtonClick, m_leftWidget,
        &LuUserLeftWidget::actionButtonClick);
    connect(GlobalSignal::instance(), &GlobalSignal::mineMenuButtonClick, m_mineWidget,
        &LuStudentMineWidget::setStackCurrentWidget);
    connect(GlobalSignal::instance(), &GlobalSignal::afterClassPageChange, m_afterClassWidget,
        &LuStudentAfterClassWidget::setStackCurrentWidget);
    connect(GlobalSignal::instance(), &GlobalSignal::signedOut, this, &LuStudentWidget::forgetStudent);
}

bool LuStudentWidget::startRtcEngine()
{
    // The call with an App ID has to come first; the call without one below relies on the instance
    // it obtained.
    const bool started = AgoraObject::Instance(AgoraObject::SelectAppId()) != nullptr;
    if (started)
        AgoraObject::Instance()->SetLogFile(QString());
    return started;
}

void LuStudentWidget::leftWidgetActionButtonClicked(LuUserActionButtonEnum action)
{
    switch (action) {
    case LuUserActionAttendClass:
        m_stackedWidget->setCurrentWidget(m_attendClassWidget);
        break;
    case LuUserActionAfterClass:
        // The bar emits for the selected button too, so clicking the area already shown brings it
        // back to its record page.
        m_afterClassWidget->setStackCurrentWidget(LuAfterClassRecordPage);
        m_stackedWidget->setCurrentWidget(m_afterClassWidget);
        break;
    case LuUserActionNoticeClass:
        m_stackedWidget->setCurrentWidget(m_noticeClassWidget);
        m_noticeClassWidget->setStackedWidget(LuNoticeClassListPage);
        break;
    case LuUserActionMine:
        m_stackedWidget->setCurrentWidget(m_mineWidget);
        m_mineWidget->setStackCurrentWidget(LuMineMenuPage);
        break;
    default:
        break;
    }
}

void LuStudentWidget::forgetStudent()
{
    // Not a click: no guard asks, nothing is announced on the hub (its listeners would load the
    // schedule of nobody), no request goes out.
    LuStudentDataManager::instance()->setDeviceTesting(false);
    // selectAction emits nothing, so the bar and the stack have to be moved separately. The
    // device-test flag is cleared above because, left set, it would make the bar refuse the next
    // student's clicks.
    m_leftWidget->selectAction(LuUserActionAttendClass);
    m_stackedWidget->setCurrentWidget(m_attendClassWidget);
    m_afterClassWidget->forgetStudent();
    m_mineWidget->forgetStudent();
}

void LuStudentWidget::setCurrentArea(LuUserActionButtonEnum action)
{
    if (action != LuUserActionMine) {
        leftWidgetActionButtonClicked(action);
        return;
    }
    // Refreshes the user information but leaves out setStackCurrentWidget, which a click would use
    // to go back to the menu page. No branch of this method changes the selected button in the
    // bar.
    LuStudentMineController::instance()->getUserInformation();
    m_stackedWidget->setCurrentWidget(m_mineWidget);
}

LuStudentLeftWidget* LuStudentWidget::leftWidget() const
{
    return m_leftWidget;
}

LuStudentMineWidget* LuStudentWidget::minePage() const
{
    return m_mineWidget;
}

void LuStudentWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    // At 1920x1020 and scale 1 the bar gets x = 960 - 640 = 320, y = 510 - 436 = 74, 255 wide and
    // 901 high; the stack starts at 575 and takes the remaining 1345 pixels over the full height.
    const int x = int(width() / 2 - 640 * m_scale);
    const int y = int(height() / 2 - 436 * m_scale);
    const int w = int(255 * m_scale);
    const int h = int(901 * m_scale);
    m_leftWidget->setGeometry(x, y, w, h);
    m_stackedWidget->setGeometry(x + w, 0, width() - x - w, height());
}
