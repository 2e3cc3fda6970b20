#pragma once

#include "widgets/lunwidget.h"

class LuNullHintWidget;

// The lesson-notice area's empty page; its button leads to the attend-class page.
class LuStudentNoticeClassNullHintWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentNoticeClassNullHintWidget(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LuNullHintWidget* m_hintPanel = nullptr;
};
