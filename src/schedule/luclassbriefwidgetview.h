#pragma once

#include "model/lucoursebriefinfo.h"
#include "widgets/lunwidget.h"

class QPropertyAnimation;
class LuClassBriefWidget;

// The pager of the schedule: holds the whole list, shows one lesson card and slides to the next or
// previous lesson with two position animations. Two cards serve every lesson. Every read of the
// list is bounded by its size.
class LuClassBriefWidgetView : public LuNWidget {
    Q_OBJECT

public:
    explicit LuClassBriefWidgetView(QWidget* parent = nullptr);

    // Takes the list. The lesson on view stays on view when the list still holds its id, wherever it
    // now stands; otherwise the index stays, and an index past the end of a shorter list goes back
    // to 0 (also for an empty list, whose card then keeps what it showed). No animation runs.
    void setCourseBriefInfoList(const LuCourseBriefInfoList& list);
    // Removes every entry with the record's id, then takes the rest as setCourseBriefInfoList does.
    void removeCourseBriefInfo(const LuCourseBriefInfo& info);
    void showNext();
    void showPrevious();
    bool hasNext() const;
    bool hasPrevious() const;
    int currentIndex() const { return m_currentIndex; }
    int count() const { return m_list.size(); }
    const LuCourseBriefInfoList& courseBriefInfoList() const { return m_list; }
    LuClassBriefWidget* shownCard() const { return m_shownCard; }

public slots:
    void animationFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void slide(int step);

    LuCourseBriefInfoList m_list;
    int m_currentIndex = 0;
    LuClassBriefWidget* m_shownCard = nullptr;
    LuClassBriefWidget* m_spareCard = nullptr;
    QPropertyAnimation* m_incomingAnimation = nullptr;
    QPropertyAnimation* m_outgoingAnimation = nullptr;
};
