/*
 * Pages through a list of lessons with two cards, one in view and one hidden. showNext and
 * showPrevious look for the nearest lesson with isUse set and pass it to slideTo, which fills the
 * hidden card, puts it beside the visible one and moves both. When the front animation ends,
 * animationFinished swaps the two pointers, so m_frontCard is again the card in view. showIndex
 * changes the front card in place, without a slide.
 */
#include "schedule/lucoursepartdetailwidgetview.h"

#include <QPropertyAnimation>

#include "schedule/lucoursepartdetailwidget.h"

namespace {
constexpr int SlideMs = 500;
}

LuCoursePartDetailWidgetView::LuCoursePartDetailWidgetView(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuCoursePartDetailWidgetView"));
    setStyleSheet(QStringLiteral("QWidget{background:transparent;border-radius:10px}"));
    setBaseSize(943, 728);
    m_frontCard = new LuCoursePartDetailWidget(this);
    m_backCard = new LuCoursePartDetailWidget(this);
    m_backCard->hide();
    m_frontAnimation = new QPropertyAnimation(m_frontCard, "pos", this);
    m_frontAnimation->setDuration(SlideMs);
    m_backAnimation = new QPropertyAnimation(m_backCard, "pos", this);
    m_backAnimation->setDuration(SlideMs);
    // Only the front animation is connected, so the cards are swapped once per slide.
    connect(m_frontAnimation, &QPropertyAnimation::finished, this, &LuCoursePartDetailWidgetView::animationFinished);
}

void LuCoursePartDetailWidgetView::setCoursePartDetailInfoList(const LuCoursePartDetailInfoList& lessons)
{
    m_lessons = lessons;
    // A shorter list must not leave the index past its end ("5 / 3").
    if (m_currentIndex >= m_lessons.size())
        m_currentIndex = 0;
    // With an empty list index 0 fails this test, and the front card keeps its last content.
    if (m_currentIndex < m_lessons.size())
        m_frontCard->setCoursePartDetailInfo(m_lessons.at(m_currentIndex));
}

void LuCoursePartDetailWidgetView::showIndex(int index)
{
    if (index < 0 || index >= m_lessons.size())
        return;
    m_currentIndex = index;
    m_frontCard->setCoursePartDetailInfo(m_lessons.at(index));
}

void LuCoursePartDetailWidgetView::appendCoursePartDetailInfo(const LuCoursePartDetailInfo& lesson)
{
    m_lessons.append(lesson);
}

// With lesson 1 locked and lesson 2 unlocked, a search from 0 gives 2. It does not wrap around,
// and on false *out is untouched.
bool LuCoursePartDetailWidgetView::findNextUnlocked(int* out) const
{
    for (int i = m_currentIndex + 1; i < m_lessons.size(); ++i) {
        if (m_lessons.at(i).isUse) {
            if (out)
                *out = i;
            return true;
        }
    }
    return false;
}

bool LuCoursePartDetailWidgetView::findPreviousUnlocked(int* out) const
{
    for (int i = qMin(m_currentIndex, m_lessons.size()) - 1; i >= 0; --i) {
        if (m_lessons.at(i).isUse) {
            if (out)
                *out = i;
            return true;
        }
    }
    return false;
}

void LuCoursePartDetailWidgetView::showNext()
{
    int index = 0;
    if (findNextUnlocked(&index))
        slideTo(index, true);
}

void LuCoursePartDetailWidgetView::showPrevious()
{
    int index = 0;
    if (findPreviousUnlocked(&index))
        slideTo(index, false);
}

void LuCoursePartDetailWidgetView::slideTo(int index, bool forward)
{
    const int w = width();
    const int h = height();
    m_currentIndex = index;
    // Stopping before the end emits no finished signal, so a slide cut short swaps nothing: the
    // same front card returns to 0 and the back card is filled again.
    m_frontAnimation->stop();
    m_backAnimation->stop();
    m_frontCard->setGeometry(0, 0, w, h);
    // At scale 1 and width 943 a forward slide starts the back card at 983 and sends the front
    // card to -983, so a gap of 40 stays between them.
    m_backCard->setGeometry(forward ? int(w + 40 * m_scale) : int(-40 * m_scale - w), 0, w, h);
    m_backCard->setCoursePartDetailInfo(m_lessons.at(index));
    m_backCard->show();
    m_backAnimation->setStartValue(m_backCard->pos());
    m_backAnimation->setEndValue(QPoint(0, 0));
    m_frontAnimation->setStartValue(m_frontCard->pos());
    m_frontAnimation->setEndValue(forward ? QPoint(int(-40 * m_scale - w), 0) : QPoint(int(40 * m_scale + w), 0));
    m_backAnimation->start();
    m_frontAnimation->start();
}

void LuCoursePartDetailWidgetView::animationFinished()
{
    std::swap(m_frontCard, m_backCard);
    m_backCard->hide();
    // Each animation must follow its pointer through the swap, or the next slide would move the
    // wrong card.
    m_frontAnimation->setTargetObject(m_frontCard);
    m_backAnimation->setTargetObject(m_backCard);
}

void LuCoursePartDetailWidgetView::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
}

void LuCoursePartDetailWidgetView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_frontCard->setGeometry(0, 0, width(), height());
}
