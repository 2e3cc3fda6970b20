#pragma once

#include "widgets/lunwidget.h"

class QLabel;
class QPushButton;
class LuCoursePartDetailWidgetView;
class LuNTitleWidget;

// The detail page of the notice area: the lesson picked in the list as a card, sliding to the
// next or previous unlocked lesson, with the page number "i / n" (n counts locked lessons too).
class LuStudentNoticeClassDetailWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentNoticeClassDetailWidget(QWidget* parent = nullptr);

    void updatePageButtons();
    void updatePageNumber();
    LuCoursePartDetailWidgetView* pager() const { return m_pager; }

signals:
    void sigBackButtonClicked();

public slots:
    void previousPageButtonClicekd();
    void nextPageButtonClicked();
    void getCoursePartDetailListFinished(bool ok, int code, const QString& message);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LuNTitleWidget* m_titleBar = nullptr;
    LuCoursePartDetailWidgetView* m_pager = nullptr;
    QPushButton* m_previousButton = nullptr;
    QPushButton* m_nextButton = nullptr;
    QLabel* m_currentIndexLabel = nullptr;
    QLabel* m_slashLabel = nullptr;
    QLabel* m_totalLabel = nullptr;
};
