/*
 * Creates the live-class screen, setting nothing but its object name.
 */
#include "classroom/lustudentlivewidget.h"

LuStudentLiveWidget::LuStudentLiveWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentLiveWidget"));
}
