/*
 * Declares a page that wraps one hint panel.
 */
#pragma once

#include "widgets/lunwidget.h"

class LuErrorHintWidget;

// The after-class area's network-error page.
class LuStudentAfterClassNetErrorWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentAfterClassNetErrorWidget(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Created by the constructor with this page as parent.
    LuErrorHintWidget* m_hintPanel = nullptr;
};
