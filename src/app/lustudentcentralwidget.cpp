#include "app/lustudentcentralwidget.h"

#include <QStackedWidget>

#include "app/lustudentwidget.h"
#include "classroom/lulivecontainwidget.h"
#include "classroom/lustudentlivewidget.h"
#include "classroom/luwebchannelbridgecontroller.h"
#include "homework/luprepareplayerwidget.h"
#include "model/lustudentdatamanager.h"
#include "signin/lustudentloginwidget.h"

LuStudentCentralWidget::LuStudentCentralWidget(QWidget* parent)
    : LuCentralWidget(parent)
{
    loginWidget = new LuStudentLoginWidget;
    addPage(loginWidget);

    studentWidget = new LuStudentWidget;
    addPage(studentWidget);

    liveWidget = new LuStudentLiveWidget;
    LuWebChannelBridgeController::instance()->setLiveWidget(liveWidget);
    liveContainWidget = new LuLiveContainWidget;
    liveContainWidget->setContentWidget(liveWidget);
    addPage(liveContainWidget);

    preparePlayerWidget = new LuPreparePlayerWidget(this);
    LuStudentDataManager::instance()->setPreparePlayerWidget(preparePlayerWidget);
    addPage(preparePlayerWidget);

    stackedWidget->setCurrentWidget(loginWidget);
}

QWidget* LuStudentCentralWidget::page(int page) const
{
    switch (page) {
    case LoginPage:
        return loginWidget;
    case StudentPage:
        return studentWidget;
    case LivePage:
        return liveContainWidget;
    case PreparePlayerPage:
        return preparePlayerWidget;
    default:
        return nullptr;
    }
}

void LuStudentCentralWidget::setCurrentPage(int number)
{
    if (QWidget* widget = page(number)) {
        stackedWidget->setCurrentWidget(widget);
    }
}

int LuStudentCentralWidget::currentPage()
{
    QWidget* current = stackedWidget->currentWidget();
    for (int number = LoginPage; number <= PreparePlayerPage; ++number) {
        if (current == page(number)) {
            return number;
        }
    }
    return LoginPage;
}
