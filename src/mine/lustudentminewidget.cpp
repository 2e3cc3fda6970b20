#include "mine/lustudentminewidget.h"

LuStudentMineWidget::LuStudentMineWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentMineWidget"));
}

void LuStudentMineWidget::setStackCurrentWidget(LuMineMenuButtonEnum page)
{
    // The area holds no pages yet.
    Q_UNUSED(page)
}
