#pragma once

#include <QList>

#include "model/lucourserecordinfo.h"
#include "widgets/lunwidget.h"

class LuCourseRecordItemButton;

// The class records as a two-column grid of tiles, in the service's order.
class LuCourseRecordListWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuCourseRecordListWidget(QWidget* parent = nullptr);

    // Replaces every tile.
    void setCourseRecordInfoList(const LuCourseRecordInfoList& list);
    const QList<LuCourseRecordItemButton*>& items() const { return m_items; }
    // Tile i's place in design pixels, for a grid of count tiles.
    static QRect tileRect(int i, int count);
    // The grid's size in design pixels: 942 x 749 until the first fill, then two tiles a row.
    QSize designSize() const { return m_designSize; }

signals:
    void sigItemClicked(int classSchId);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Tiles move only when the grid's size or its tiles change, never at a paint.
    void placeItems();

    QList<LuCourseRecordItemButton*> m_items;
    // Kept here, not as the widget's base size: Qt keeps base sizes in 16 bits, and 126 records are
    // already 33,012 design pixels high.
    QSize m_designSize { 942, 749 };
};
