#pragma once

#include "widgets/lunwidget.h"

class LuNullHintWidget;

// The after-class area's empty page; its button leads to the attend-class page.
class LuStudentAfterClassNullHintWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentAfterClassNullHintWidget(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LuNullHintWidget* m_hintPanel = nullptr;
};
