#pragma once

#include "widgets/lunwidget.h"

class LuNTitleWidget;
class LuErrorHintWidget;

// The personal centre's network-error page, with a title bar whose back button it reports.
class LuStudentMineNetErrorWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentMineNetErrorWidget(QWidget* parent = nullptr);

    void setTitle(const QString& text);
    QString title() const;

signals:
    void sigBackClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LuNTitleWidget* m_titleBar = nullptr;
    LuErrorHintWidget* m_hintPanel = nullptr;
};
