/*
 * Pages through a list of courses with two cards that swap roles. The spare card is filled and
 * placed outside the view, then both cards move together, and the one that left is hidden when the
 * slide ends. m_shownCard is the card at rest or coming in, and m_currentIndex is its place in the
 * list. Replacing the list refills the shown card in place without a slide.
 */
#include "schedule/luclassbriefwidgetview.h"

#include <algorithm>

#include <QPropertyAnimation>

#include "schedule/luclassbriefwidget.h"

namespace {
constexpr int SlideMs = 500;
}

LuClassBriefWidgetView::LuClassBriefWidgetView(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuClassBriefWidgetView"));
    setBaseSize(943, 728);
    setStyleSheet(QStringLiteral("QWidget{background:transparent;border-radius:10px}"));
    m_shownCard = new LuClassBriefWidget(this);
    m_spareCard = new LuClassBriefWidget(this);
    m_spareCard->hide();
    // These targets serve only until the first slide, which sets them again after swapping the
    // cards.
    m_incomingAnimation = new QPropertyAnimation(m_shownCard, "pos", this);
    m_incomingAnimation->setDuration(SlideMs);
    m_outgoingAnimation = new QPropertyAnimation(m_spareCard, "pos", this);
    m_outgoingAnimation->setDuration(SlideMs);
    // One signal is enough, as both animations have the same duration. Stopping a slide midway
    // does not emit it, so the spare card stays visible for slide() to reuse.
    connect(m_incomingAnimation, &QPropertyAnimation::finished, this, &LuClassBriefWidgetView::animationFinished);
}

void LuClassBriefWidgetView::setCourseBriefInfoList(const LuCourseBriefInfoList& list)
{
    // A refresh keeps the lesson on view by its id, not by its place: the schedule sent again with
    // a lesson more or less ahead of it must not put another lesson under the student's buttons.
    const bool lessonShown = m_currentIndex < m_list.size();
    // The id is read before m_list is overwritten. With ids 10, 20, 30 and index 2, a new list 20,
    // 30 moves the index to 1 and keeps 30 on view.
    const int shownId = lessonShown ? m_list.at(m_currentIndex).id : -1;
    m_list = list;
    if (lessonShown) {
        const auto same = std::find_if(
            m_list.cbegin(), m_list.cend(), [shownId](const LuCourseBriefInfo& entry) { return entry.id == shownId; });
        if (same != m_list.cend())
            m_currentIndex = int(same - m_list.cbegin());
    }
    // Reached with the old index when the shown id is gone: removing 20 from 10, 20, 30 at index 1
    // shows 30, while removing 30 at index 2 goes back to 10.
    if (m_currentIndex >= m_list.size()) {
        m_currentIndex = 0;
        if (m_list.isEmpty())
            return;
    }
    m_shownCard->setCourseBriefInfo(m_list.at(m_currentIndex));
}

void LuClassBriefWidgetView::removeCourseBriefInfo(const LuCourseBriefInfo& info)
{
    // Works on a copy, because setCourseBriefInfoList() needs the old m_list to find the shown id,
    // and info may itself refer to an entry of m_list.
    LuCourseBriefInfoList rest = m_list;
    rest.erase(std::remove_if(
                   rest.begin(), rest.end(), [&info](const LuCourseBriefInfo& entry) { return entry.id == info.id; }),
        rest.end());
    setCourseBriefInfoList(rest);
}

bool LuClassBriefWidgetView::hasNext() const
{
    // For an empty list this compares 0 with -1 and is false.
    return m_currentIndex < m_list.size() - 1;
}

bool LuClassBriefWidgetView::hasPrevious() const
{
    return m_currentIndex > 0 && m_currentIndex < m_list.size();
}

void LuClassBriefWidgetView::showNext()
{
    if (hasNext())
        slide(1);
}

void LuClassBriefWidgetView::showPrevious()
{
    if (hasPrevious())
        slide(-1);
}

void LuClassBriefWidgetView::slide(int step)
{
    const int w = width();
    const int h = height();
    // Both animations must stand still before the cards are placed by hand, and QPropertyAnimation
    // refuses a new target while running. A slide cut short simply jumps to its end position.
    m_incomingAnimation->stop();
    m_outgoingAnimation->stop();
    m_shownCard->setGeometry(0, 0, w, h);
    // The new card waits just outside the view with a gap of 40 units: at scale 1 and width 943, x
    // is 983 for next and -983 for previous.
    m_spareCard->setGeometry(step > 0 ? int(w + 40 * m_scale) : int(-40 * m_scale - w), 0, w, h);
    // The index is not checked here; showNext() and showPrevious() do that first.
    m_spareCard->setCourseBriefInfo(m_list.at(m_currentIndex + step));
    m_spareCard->show();
    // From here on m_shownCard is the card coming in and m_spareCard the one going out.
    std::swap(m_shownCard, m_spareCard);
    m_incomingAnimation->setTargetObject(m_shownCard);
    m_outgoingAnimation->setTargetObject(m_spareCard);
    m_outgoingAnimation->setStartValue(m_spareCard->pos());
    m_outgoingAnimation->setEndValue(step > 0 ? QPoint(int(-40 * m_scale - w), 0) : QPoint(int(40 * m_scale + w), 0));
    m_incomingAnimation->setStartValue(m_shownCard->pos());
    m_incomingAnimation->setEndValue(QPoint(0, 0));
    m_outgoingAnimation->start();
    m_incomingAnimation->start();
    // The index moves at once, not when the slide ends, so a further step during the slide counts
    // from the new lesson.
    m_currentIndex += step;
}

void LuClassBriefWidgetView::animationFinished()
{
    // After the swap in slide(), the spare card is the one that has just left the view.
    m_spareCard->hide();
}

void LuClassBriefWidgetView::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
}

void LuClassBriefWidgetView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The spare card needs no resizing here, since slide() gives it the current size before
    // showing it.
    m_shownCard->setGeometry(0, 0, width(), height());
}
