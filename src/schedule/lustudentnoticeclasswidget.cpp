#include "schedule/lustudentnoticeclasswidget.h"

LuStudentNoticeClassWidget::LuStudentNoticeClassWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentNoticeClassWidget"));
}

void LuStudentNoticeClassWidget::setStackedWidget(int index)
{
    // The area holds no pages yet.
    Q_UNUSED(index)
}
