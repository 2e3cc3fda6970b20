/*
 * Lists the student's past classes in a scroll area under a row of totals. The totals have two
 * sources: the diamond and MVP counts come from the user record, the completed count from the
 * length of the record list. A list reply is read from the data manager, set on the list widget
 * and followed by fitListToContent(), because the scroll area does not size its content itself. A
 * click on a record is passed on to the owner together with a request for the detail page.
 */
#include "mine/lustudentminerecordwidget.h"

#include <QScrollArea>
#include <QScrollBar>

#include "mine/lucoursecounttitlewidget.h"
#include "mine/lucourserecordlistwidget.h"
#include "mine/lustudentminecontroller.h"
#include "model/lustudentdatamanager.h"
#include "widgets/luntitlewidget.h"

LuStudentMineRecordWidget::LuStudentMineRecordWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentMineRecordWidget"));
    setBaseSize(1345, 1020);
    setStyleSheet(QStringLiteral("background:transparent;"));

    m_titleWidget = new LuNTitleWidget(this);
    m_titleWidget->setObjectName(QStringLiteral("titleBar"));
    m_titleWidget->setTitleType(0);
    m_titleWidget->setTitle(QStringLiteral("上课记录"), 30, QColor(32, 200, 242));
    m_countTitleWidget = new LuCourseCountTitleWidget(this);
    m_countTitleWidget->setObjectName(QStringLiteral("countTitleWidget"));
    m_recordListWidget = new LuCourseRecordListWidget(this);
    m_recordListWidget->setObjectName(QStringLiteral("recordListWidget"));
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("recordScrollArea"));
    // The scroll area takes over the list as its child here. With resizing turned off below, the
    // list keeps the size fitListToContent() gives it, and that size decides how far the area
    // scrolls.
    m_scrollArea->setWidget(m_recordListWidget);
    m_scrollArea->setWidgetResizable(false);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->verticalScrollBar()->setObjectName(QStringLiteral("listWidgetScrollBar"));

    LuStudentMineController* controller = LuStudentMineController::instance();
    connect(LuStudentDataManager::instance(), &LuStudentDataManager::userDataChanged, this,
        &LuStudentMineRecordWidget::userDataChange);
    connect(m_titleWidget, &LuNTitleWidget::sigLeftButtonClick, this, &LuStudentMineRecordWidget::sigBackClicked);
    // Connected before the page change below. Qt calls receivers in the order of connection, so
    // the owner hears which record was clicked before it is asked to show the detail page.
    connect(m_recordListWidget, &LuCourseRecordListWidget::sigItemClicked, this,
        &LuStudentMineRecordWidget::sigItemClicked);
    connect(m_recordListWidget, &LuCourseRecordListWidget::sigItemClicked, this,
        [this] { emit sigChangeStackedWidget(LuMineClassDetailPage); });
    connect(controller, &LuStudentMineController::sigGetCourseRecordListFinished, this,
        &LuStudentMineRecordWidget::courseRecordListFinished);
    // Made after a sign-in: the student already stored counts as heard of.
    const UserData stored = LuStudentDataManager::instance()->userData();
    // An id of -1 means no student is stored; the totals then wait for the first userDataChanged.
    if (stored.id != -1)
        userDataChange(stored);
}

void LuStudentMineRecordWidget::userDataChange(const UserData& data)
{
    m_countTitleWidget->setDiamondCount(data.awardCnt);
    m_countTitleWidget->setMvpCount(data.mvpCnt);
}

// A failed reply leaves the former list and count in place. An empty list is a normal result and
// sets the count to 0.
void LuStudentMineRecordWidget::courseRecordListFinished(bool ok, int code, const QString& message)
{
    Q_UNUSED(code)
    Q_UNUSED(message)
    if (!ok)
        return;
    const LuCourseRecordInfoList records = LuStudentDataManager::instance()->mineCourseRecordInfoList();
    m_countTitleWidget->setCompletedCount(records.size());
    m_recordListWidget->setCourseRecordInfoList(records);
    fitListToContent();
}

// Empties totals and list. The list is shrunk to its empty size before the scroll bar goes back to
// the top, so the next student's records start at the first row.
void LuStudentMineRecordWidget::clear()
{
    m_countTitleWidget->setCompletedCount(0);
    m_countTitleWidget->setDiamondCount(0);
    m_countTitleWidget->setMvpCount(0);
    m_recordListWidget->setCourseRecordInfoList(LuCourseRecordInfoList());
    fitListToContent();
    m_scrollArea->verticalScrollBar()->setValue(0);
}

// Scales the list's unscaled design size to the page: 900 by 1500 at scale 0.5 gives 450 by 750.
// Nothing is done when the size already fits, which matters because paintEvent() calls this on
// each paint.
void LuStudentMineRecordWidget::fitListToContent()
{
    const QSize design = m_recordListWidget->designSize();
    const QSize size(int(design.width() * m_scale), int(design.height() * m_scale));
    if (m_recordListWidget->size() != size)
        m_recordListWidget->resize(size);
}

void LuStudentMineRecordWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
    // Catches a design size that changed without a resize of this page. Once the sizes match, the
    // call has no effect, so painting does not set off further resizes.
    fitListToContent();
}

void LuStudentMineRecordWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    // At height 1020 and scale 1 the title bar starts at y 74, the totals at 171 and the scroll
    // area at 271, which ends at 1020, the lower edge of the page.
    const float halfHeight = float(height() / 2);
    m_titleWidget->setGeometry(scaled(61), int(halfHeight - 436 * m_scale), scaled(943), scaled(80));
    m_countTitleWidget->setGeometry(scaled(61), int(halfHeight - 339 * m_scale), scaled(943), scaled(80));
    m_scrollArea->setGeometry(scaled(61), int(halfHeight - 239 * m_scale), scaled(944), scaled(749));
    // Needed here as well, since a new m_scale changes the list's size even when its records stay
    // the same.
    fitListToContent();
}
