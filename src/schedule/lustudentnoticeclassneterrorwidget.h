/*
 * Declares a page with a single child panel, whose own work is only to place that panel on resize.
 */
#pragma once

#include "widgets/lunwidget.h"

class LuErrorHintWidget;

// The lesson-notice area's network-error page.
class LuStudentNoticeClassNetErrorWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentNoticeClassNetErrorWidget(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LuErrorHintWidget* m_hintPanel = nullptr;
};
