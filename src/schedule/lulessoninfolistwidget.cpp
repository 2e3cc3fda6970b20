#include "schedule/lulessoninfolistwidget.h"

#include <QScrollBar>

#include "model/lucourseinfo.h"
#include "schedule/lulessoninfowidget.h"
#include "widgets/lunwidget.h"

LuLessonInfoListWidget::LuLessonInfoListWidget(QWidget* parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("LuLessonInfoListWidget"));
    computeFactors();
    setFocusPolicy(Qt::NoFocus);
    setAutoScroll(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral(
        "QListWidget{background-color:rgb(255,255,255);border-radius:20px;margin:5px,5px,0px,50px;outline:0px;}"
        "QListWidget::Item{padding-top:1px; padding-bottom:1px; border-radius:20px;}"
        "QListWidget::Item:hover{background:rgb(255,255,255); }"
        "QListWidget::item:selected{background:rgb(211,240,253); color:red; }"
        "QListWidget::item:selected:!active{border-width:0px; background:rgb(211,240,253); }"));
}

void LuLessonInfoListWidget::computeFactors()
{
    m_yScale = LuNWidget::desktopYScale();
    m_xScale = LuNWidget::desktopXScale();
    m_scale = qMin(m_xScale, m_yScale);
}

void LuLessonInfoListWidget::addLesson(const LuCoursePartDetailInfo& lesson)
{
    auto* row = new LuLessonInfoWidget(this);
    row->setTitle(lesson.cnName);
    row->setSubtitle(lesson.enName);
    row->setLocked(!lesson.isUse);
    auto* item = new QListWidgetItem;
    item->setSizeHint(QSize(int(710 * m_scale), int(100 * m_scale)));
    addItem(item);
    row->setNumber(count());
    setItemWidget(item, row);
}

void LuLessonInfoListWidget::resizeEvent(QResizeEvent* event)
{
    // This handler also hears every resize of the viewport, and showing or hiding the scroll bar resizes
    // the viewport. So nothing here may show or hide the bar: a range given to a bar the view keeps
    // hidden (as while the list is still empty) shows it, the view's next layout takes its own range back
    // and hides it, and each of those resizes came back here, holding the GUI thread in an endless layout.
    QListView::resizeEvent(event);
    computeFactors();
    const float s = m_scale;
    const int h = height();
    const QString barStyle = QStringLiteral(
        "QScrollBar:vertical{background-color:rgb(255,255,255);width:%1px;height:%2px;border:%3px solid "
        "rgb(255,255,255);border-radius:%4px;padding:0px;margin:0px;}"
        "QScrollBar::handle:vertical{background-color:rgba(183,188,207,1);width:%5px;max-height: %6px;"
        "border:%7px solid rgba(183,188,207,1);border-radius: %8px;margin:0px;}"
        "QScrollBar::add-line:vertical{height:0px;width:0px;subcontrol-position:bottom;}"
        "QScrollBar::sub-line:vertical{height:0px;width:0px;subcontrol-position:top;}")
                                 .arg(12 * s, 0, 'g')
                                 .arg(h - 10 * s, 0, 'g')
                                 .arg(1 * s, 0, 'g')
                                 .arg(6 * s, 0, 'g')
                                 .arg(10 * s, 0, 'g')
                                 .arg(h / 4)
                                 .arg(1 * s, 0, 'g')
                                 .arg(5 * s, 0, 'g');
    QScrollBar* bar = verticalScrollBar();
    // A new style sheet polishes the bar again and may change its width: only when the text changed.
    if (bar->styleSheet() != barStyle)
        bar->setStyleSheet(barStyle);
    if (bar->maximum() > bar->minimum()) {
        bar->setRange(0, 100);
        bar->setPageStep(20);
        bar->setSingleStep(20);
    }
}
