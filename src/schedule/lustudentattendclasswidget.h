#pragma once

#include "widgets/lunwidget.h"

// The attend-class area of the student frame: the lesson schedule.
class LuStudentAttendClassWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentAttendClassWidget(QWidget* parent = nullptr);
};
