#include "homework/lustudentafterclasswidget.h"

LuStudentAfterClassWidget::LuStudentAfterClassWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentAfterClassWidget"));
}

void LuStudentAfterClassWidget::setStackCurrentWidget(LuAfterClassPageEnum page)
{
    // The area holds no pages yet.
    Q_UNUSED(page)
}
