#pragma once

#include <QList>

#include "model/lucourserecordinfo.h"
#include "widgets/lunwidget.h"

class LuPerfromanceItemWidget;

// The performance of every student of one lesson as a two-column grid of cards, in the order given
// (the signed-in student's own card first). Design size 943 x 679, two rows; its factors follow its
// own size.
class LuPerfromanceListWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuPerfromanceListWidget(QWidget* parent = nullptr);

    // Replaces every card.
    void setItems(const LuCoursePerformanceInfoList& list);
    const QList<LuPerfromanceItemWidget*>& items() const { return m_items; }
    // Stops the shared clip player, whatever it plays; for pages that leave the list.
    void stopPlayer();

signals:
    // The own card's way to the homework was clicked.
    void sigHomeworkButtonClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCards();

    QList<LuPerfromanceItemWidget*> m_items;
};
