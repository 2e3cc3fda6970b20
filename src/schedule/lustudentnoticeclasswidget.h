#pragma once

#include "widgets/lunwidget.h"

// The lesson-notice area of the student frame.
class LuStudentNoticeClassWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentNoticeClassWidget(QWidget* parent = nullptr);

public slots:
    // Shows the area's page of that index; 0 is the course list.
    void setStackedWidget(int index);
};
