/*
 * Stacks the list, detail and network-error pages and chooses the one on top. A picked lesson
 * brings up the detail page, its back button returns to the list, and a failed load brings up the
 * error page. These moves go through setStackedWidget, which ties a reload to each choice of the
 * list page. A successful load switches nothing here, as the list and detail pages listen to the
 * same signal and refill themselves.
 */
#include "schedule/lustudentnoticeclasswidget.h"

#include <QStackedWidget>

#include "schedule/lustudentnoticeclassdetailwidget.h"
#include "schedule/lustudentnoticeclasslistwidget.h"
#include "schedule/lustudentnoticecontroller.h"
#include "schedule/lustudentnoticeclassneterrorwidget.h"

LuStudentNoticeClassWidget::LuStudentNoticeClassWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentNoticeClassWidget"));
    setBaseSize(1345, 1020);
    m_stackedWidget = new QStackedWidget(this);
    m_stackedWidget->setObjectName(QStringLiteral("noticePageStack"));
    m_stackedWidget->setStyleSheet(QStringLiteral("background:transparent;"));
    m_listPage = new LuStudentNoticeClassListWidget(m_stackedWidget);
    // QStackedWidget makes the first page added the current one, so the list is on top from the
    // start, but no load begins until setStackedWidget or the controller is called.
    m_stackedWidget->addWidget(m_listPage);
    m_detailPage = new LuStudentNoticeClassDetailWidget(m_stackedWidget);
    m_stackedWidget->addWidget(m_detailPage);
    m_netErrorPage = new LuStudentNoticeClassNetErrorWidget(m_stackedWidget);
    m_stackedWidget->addWidget(m_netErrorPage);

    connect(LuStudentNoticeController::instance(), &LuStudentNoticeController::sigGetCoursePartDetailListFinished, this,
        &LuStudentNoticeClassWidget::getCoursePartDetailListFinished);
    connect(m_listPage, &LuStudentNoticeClassListWidget::sigItemClicked, this,
        [this]() { setStackedWidget(LuNoticeClassDetailPage); });
    connect(m_detailPage, &LuStudentNoticeClassDetailWidget::sigBackButtonClicked, this,
        [this]() { setStackedWidget(LuNoticeClassListPage); });
}

// Defined here because turning the pointer into a QWidget* needs the full class, which the header
// only declares.
QWidget* LuStudentNoticeClassWidget::netErrorPage() const
{
    return m_netErrorPage;
}

void LuStudentNoticeClassWidget::setStackedWidget(LuStudentNoticeClassPageEnum page)
{
    switch (page) {
    case LuNoticeClassListPage:
        m_stackedWidget->setCurrentWidget(m_listPage);
        // The reply comes later by signal; until then the list shows its earlier rows.
        LuStudentNoticeController::instance()->reload();
        break;
    case LuNoticeClassDetailPage:
        m_stackedWidget->setCurrentWidget(m_detailPage);
        break;
    case LuNoticeClassNetErrorPage:
        m_stackedWidget->setCurrentWidget(m_netErrorPage);
        break;
    default:
        break;
    }
}

void LuStudentNoticeClassWidget::getCoursePartDetailListFinished(bool ok, int code, const QString& message)
{
    Q_UNUSED(code)
    Q_UNUSED(message)
    if (!ok)
        setStackedWidget(LuNoticeClassNetErrorPage);
}

void LuStudentNoticeClassWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    m_stackedWidget->setGeometry(rect());
}
