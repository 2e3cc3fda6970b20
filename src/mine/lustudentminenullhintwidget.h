#pragma once

#include "widgets/lunwidget.h"

class LuNTitleWidget;
class LuNullHintWidget;

// The personal centre's empty page, with a title bar whose back button it reports; its button leads to
// the attend-class page.
class LuStudentMineNullHintWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentMineNullHintWidget(QWidget* parent = nullptr);

    void setTitle(const QString& text);

signals:
    void sigBackClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LuNTitleWidget* m_titleBar = nullptr;
    LuNullHintWidget* m_hintPanel = nullptr;
};
