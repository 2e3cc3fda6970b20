/*
 * Joins a title bar and an about panel into one page whose two signals leave the reaction to a
 * click to the code that connects them.
 */
#pragma once

#include "widgets/lunwidget.h"

class LuNTitleWidget;
class LuAboutWidget;

// The personal centre's About page.
class LuStudentMineAboutWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentMineAboutWidget(QWidget* parent = nullptr);

    LuAboutWidget* aboutWidget() const { return m_aboutWidget; }

signals:
    void sigBackClicked();
    void sigAgreeButtonClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LuNTitleWidget* m_titleWidget = nullptr;
    LuAboutWidget* m_aboutWidget = nullptr;
};
