/*
 * Fills the header picture and the lesson rows from the data store after a successful load, and
 * turns a click on an unlocked row into a request for the detail page. The picked position travels
 * through the store, not through the signal, so it must be stored before sigItemClicked goes out.
 */
#include "schedule/lustudentnoticeclasslistwidget.h"

#include "app/lumainwindow.h"
#include "model/lustudentdatamanager.h"
#include "schedule/lulessoninfolistwidget.h"
#include "schedule/lulessoninfowidget.h"
#include "schedule/lunoticeclasstitlewidget.h"
#include "schedule/lustudentnoticecontroller.h"
#include "widgets/lumessagebox.h"

LuStudentNoticeClassListWidget::LuStudentNoticeClassListWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentNoticeClassListWidget"));
    setBaseSize(1345, 1020);
    m_header = new LuNoticeClassTitleWidget(this);
    m_lessonList = new LuLessonInfoListWidget(this);
    connect(m_lessonList, &QListWidget::itemClicked, this, &LuStudentNoticeClassListWidget::itemClicked);
    connect(LuStudentNoticeController::instance(), &LuStudentNoticeController::sigGetCoursePartDetailListFinished, this,
        &LuStudentNoticeClassListWidget::getCoursePartDetailListFinished);
}

void LuStudentNoticeClassListWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    const float s = m_scale;
    const int half = height() / 2;
    m_header->setGeometry(int(61 * s), half - int(436 * s), int(943 * s), int(245 * s));
    m_lessonList->setGeometry(int(61 * s), half - int(161 * s), int(943 * s), int(627 * s));
}

// After a failed load the picture and rows from the last good one stay.
void LuStudentNoticeClassListWidget::getCoursePartDetailListFinished(bool ok, int code, const QString& message)
{
    Q_UNUSED(code)
    Q_UNUSED(message)
    if (!ok)
        return;
    const LuStudentDataManager* store = LuStudentDataManager::instance();
    const LuCourseInfoList courses = store->courseInfoList();
    if (!courses.isEmpty())
        m_header->setPicture(courses.first().coverHPhoto);
    // The same signal arrives after every reload, so without this the rows would pile up.
    m_lessonList->clear();
    const LuCoursePartDetailInfoList lessons = store->coursePartDetailInfoList();
    for (const LuCoursePartDetailInfo& lesson : lessons)
        m_lessonList->addLesson(lesson);
}

void LuStudentNoticeClassListWidget::itemClicked(QListWidgetItem* item)
{
    // The lesson data sits in the widget attached to the item; an item without such a widget is
    // ignored.
    auto* row = qobject_cast<LuLessonInfoWidget*>(m_lessonList->itemWidget(item));
    if (!row)
        return;
    if (row->isLocked()) {
        LuMessageBox::showMessage(
            QStringLiteral("课程解锁后才可查看哦"), QStringLiteral("确认"), LuMainWindow::instance());
        return;
    }
    // Row numbers start at 1 and the stored index at 0, so lesson 3 is stored as 2.
    LuStudentDataManager::instance()->setNoticeSelectedIndex(row->number() - 1);
    emit sigItemClicked();
}
