#include "schedule/lustudentattendclasswidget.h"

LuStudentAttendClassWidget::LuStudentAttendClassWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentAttendClassWidget"));
}
