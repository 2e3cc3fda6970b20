/*
 * Keeps one card per record in m_items and lays the cards out in two columns. setItems() builds
 * the cards as children of this widget and forwards their homework click; placeCards() derives
 * each position from the index and the current scale, so it runs again on resize and paint.
 */
#include "homework/luperfromancelistwidget.h"

#include "homework/lumediaplayercontroller.h"
#include "homework/luperfromanceitemwidget.h"

LuPerfromanceListWidget::LuPerfromanceListWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuPerfromanceListWidget"));
    setBaseSize(943, 679);
    setUseDesktopScale(false);
}

void LuPerfromanceListWidget::setItems(const LuCoursePerformanceInfoList& list)
{
    // Deferred, since a card may be in the middle of emitting the click that led here.
    for (LuPerfromanceItemWidget* card : qAsConst(m_items))
        card->deleteLater();
    m_items.clear();
    for (const LuCoursePerformanceInfo& info : list) {
        auto* card = new LuPerfromanceItemWidget(this);
        card->setData(info);
        connect(card, &LuPerfromanceItemWidget::sigHomeworkButtonClicked, this,
            &LuPerfromanceListWidget::sigHomeworkButtonClicked);
        m_items.append(card);
    }
    placeCards();
    update();
}

void LuPerfromanceListWidget::stopPlayer()
{
    LuMediaPlayerController::instance()->stop();
}

void LuPerfromanceListWidget::placeCards()
{
    for (int i = 0; i < m_items.size(); ++i) {
        LuPerfromanceItemWidget* card = m_items.at(i);
        // Card 3 goes to x 500, y 359: 3 / 2 is 1, and 359 is the card height of 319 plus a gap of
        // 40.
        card->setGeometry(i % 2 == 0 ? 0 : scaled(500), scaled((i / 2) * 359), scaled(444), scaled(319));
        card->show();
    }
}

void LuPerfromanceListWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    placeCards();
}

void LuPerfromanceListWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
    placeCards();
}
