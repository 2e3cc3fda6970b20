#include "mine/lucourserecordlistwidget.h"

#include "mine/lucourserecorditembutton.h"

LuCourseRecordListWidget::LuCourseRecordListWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setUseDesktopScale(false);
    setStyleSheet(QStringLiteral("background:transparent"));
}

void LuCourseRecordListWidget::setCourseRecordInfoList(const LuCourseRecordInfoList& list)
{
    // The new tiles are shown while the grid is hidden and come up with it in one pass: a tile shown
    // on a visible grid would each ask the window system where the pointer is.
    const bool shown = !isHidden();
    if (shown)
        hide();
    for (LuCourseRecordItemButton* item : qAsConst(m_items)) {
        item->hide();
        item->deleteLater();
    }
    m_items.clear();
    m_items.reserve(list.size());
    for (const LuCourseRecordInfo& record : list) {
        auto* item = new LuCourseRecordItemButton(this);
        item->setClassSchId(record.classSchId);
        item->setImageUrl(record.courseDetailCoverHPhoto);
        item->setTitle(record.courseDetailCnName + QStringLiteral(" ") + record.courseDetailEnName);
        item->setTeacherName(record.tchEnName);
        item->setClassTime(record.classTime);
        item->setAwardCount(record.totalAwardCnt);
        item->setMvp(record.isMvp);
        m_items.append(item);
        connect(item, &LuCourseRecordItemButton::sigItemClicked, this, &LuCourseRecordListWidget::sigItemClicked);
    }
    m_designSize = QSize(934, ((m_items.size() + 1) / 2) * 524);
    placeItems();
    if (shown)
        show();
    update();
}

QRect LuCourseRecordListWidget::tileRect(int i, int count)
{
    const int column = i % 2;
    const int x = count >= 3 ? column * 467 : column * 492;
    return QRect(x, (i / 2) * 524, 452, 478);
}

void LuCourseRecordListWidget::placeItems()
{
    const float s = m_scale;
    const int count = m_items.size();
    for (int i = 0; i < count; ++i) {
        const QRect r = tileRect(i, count);
        LuCourseRecordItemButton* item = m_items.at(i);
        item->setGeometry(int(r.x() * s), int(r.y() * s), int(r.width() * s), int(r.height() * s));
        item->show();
    }
}

void LuCourseRecordListWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    // The factors follow the grid's own size against its design size (an empty grid keeps its last).
    if (m_designSize.width() != 0 && m_designSize.height() != 0) {
        const Factors f = scaleFactors(size(), m_designSize);
        setScale(f.x, f.y);
    }
    placeItems();
}
