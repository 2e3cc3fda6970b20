#include "app/lustudentcentralwidget.h"

#include <QStackedWidget>
#include <QTimer>
#include <QWindow>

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
    m_stackedWidget->setCurrentWidget(m_loginWidget);
}

bool LuStudentCentralWidget::hasAllPages() const
{
    return m_preparePlayerWidget != nullptr;
}

void LuStudentCentralWidget::buildRemainingPages()
{
    // A page asked for while the pages are being made (from one of their constructors) comes when
    // they are all there; they are not made twice.
    if (hasAllPages() || m_building)
        return;
    m_building = true;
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
    m_building = false;
    emit pagesBuilt();
}

void LuStudentCentralWidget::showEvent(QShowEvent* event)
{
    LuCentralWidget::showEvent(event);
    // Once the window's first picture is on the screen, the rest of the pages follow at the next
    // turn of the event loop. The student frame among them starts the real-time engine, and the
    // account area brings up the web engine. A window is painted and put on the screen while its
    // first expose is delivered; a paint before that one (into a window still on its way) may be
    // the only one, so the expose itself is what is waited for.
    QWindow* handle = window()->windowHandle();
    if (m_buildQueued || hasAllPages() || !handle)
        return;
    if (handle->isExposed())
        queueRemainingPages();
    else
        handle->installEventFilter(this);
}

bool LuStudentCentralWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose) {
        auto* handle = qobject_cast<QWindow*>(watched);
        if (handle && handle->isExposed()) {
            handle->removeEventFilter(this);
            queueRemainingPages();
        }
    }
    return LuCentralWidget::eventFilter(watched, event);
}

void LuStudentCentralWidget::queueRemainingPages()
{
    if (m_buildQueued || hasAllPages())
        return;
    m_buildQueued = true;
    QTimer::singleShot(0, this, &LuStudentCentralWidget::buildRemainingPages);
}

QWidget* LuStudentCentralWidget::page(int page)
{
    switch (page) {
    case LoginPage:
        return m_loginWidget;
    case StudentPage:
        buildRemainingPages();
        return m_studentWidget;
    case LivePage:
        buildRemainingPages();
        return m_liveContainWidget;
    case PreparePlayerPage:
        buildRemainingPages();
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
    const QWidget* current = m_stackedWidget->currentWidget();
    const QWidget* const pages[] = { m_loginWidget, m_studentWidget, m_liveContainWidget, m_preparePlayerWidget };
    for (int number = LoginPage; number <= PreparePlayerPage; ++number) {
        if (current && current == pages[number]) {
            return number;
        }
    }
    return LoginPage;
}
