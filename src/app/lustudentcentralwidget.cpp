#include "app/lustudentcentralwidget.h"

#include <QStackedWidget>

#include "frame/lustudentwidget.h"
#include "live/lulivecontainwidget.h"
#include "live/lustudentlivewidget.h"
#include "web/luwebchannelbridgecontroller.h"
#include "homework/luprepareplayerwidget.h"
#include "model/lustudentdatamanager.h"
#include "signin/lustudentloginwidget.h"

LuStudentCentralWidget::LuStudentCentralWidget(QWidget* parent)
    : LuCentralWidget(parent)
{
    m_loginWidget = new LuStudentLoginWidget;
    addPage(m_loginWidget);

    m_studentWidget = new LuStudentWidget;
    addPage(m_studentWidget);

    m_liveWidget = new LuStudentLiveWidget;
    LuWebChannelBridgeController::instance()->setLiveWidget(m_liveWidget);
    m_liveContainWidget = new LuLiveContainWidget;
    m_liveContainWidget->setContentWidget(m_liveWidget);
    addPage(m_liveContainWidget);

    m_preparePlayerWidget = new LuPreparePlayerWidget(this);
    LuStudentDataManager::instance()->setPreparePlayerWidget(m_preparePlayerWidget);
    addPage(m_preparePlayerWidget);

    m_stackedWidget->setCurrentWidget(m_loginWidget);
}

QWidget* LuStudentCentralWidget::page(int page) const
{
    switch (page) {
    case LoginPage:
        return m_loginWidget;
    case StudentPage:
        return m_studentWidget;
    case LivePage:
        return m_liveContainWidget;
    case PreparePlayerPage:
        return m_preparePlayerWidget;
    default:
        return nullptr;
    }
}

void LuStudentCentralWidget::setCurrentPage(int number)
{
    if (QWidget* widget = page(number)) {
        m_stackedWidget->setCurrentWidget(widget);
    }
}

int LuStudentCentralWidget::currentPage()
{
    QWidget* current = m_stackedWidget->currentWidget();
    for (int number = LoginPage; number <= PreparePlayerPage; ++number) {
        if (current == page(number)) {
            return number;
        }
    }
    return LoginPage;
}
