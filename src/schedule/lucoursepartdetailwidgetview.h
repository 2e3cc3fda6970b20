#pragma once

#include "model/lucourseinfo.h"
#include "widgets/lunwidget.h"

class QPropertyAnimation;
class LuCoursePartDetailWidget;

// The two-card pager of the notice detail page: holds the course's lessons, locked ones included,
// and slides to the next or previous unlocked lesson. Every read of the list is bounded by its size.
class LuCoursePartDetailWidgetView : public LuNWidget {
    Q_OBJECT

public:
    explicit LuCoursePartDetailWidgetView(QWidget* parent = nullptr);

    // Replaces the lessons. The front card shows the lesson at the current index when there is one;
    // an index past the end of a shorter list goes back to 0 (the first lesson then shown).
    void setCoursePartDetailInfoList(const LuCoursePartDetailInfoList& lessons);
    // Shows that lesson at once when 0 <= index < count; any other index changes nothing.
    void showIndex(int index);
    void appendCoursePartDetailInfo(const LuCoursePartDetailInfo& lesson);
    void showNext();
    void showPrevious();
    bool findNextUnlocked(int* out) const;
    bool findPreviousUnlocked(int* out) const;
    int currentIndex() const { return m_currentIndex; }
    int count() const { return m_lessons.size(); }
    LuCoursePartDetailWidget* frontCard() const { return m_frontCard; }

public slots:
    void animationFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void slideTo(int index, bool forward);

    LuCoursePartDetailInfoList m_lessons;
    int m_currentIndex = 0;
    LuCoursePartDetailWidget* m_frontCard = nullptr;
    LuCoursePartDetailWidget* m_backCard = nullptr;
    QPropertyAnimation* m_frontAnimation = nullptr;
    QPropertyAnimation* m_backAnimation = nullptr;
};
