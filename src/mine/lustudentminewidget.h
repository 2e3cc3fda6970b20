#pragma once

#include "core/luminemenubuttonenum.h"
#include "widgets/lunwidget.h"

// The account ("mine") area of the student frame: the personal centre.
class LuStudentMineWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentMineWidget(QWidget* parent = nullptr);

public slots:
    void setStackCurrentWidget(LuMineMenuButtonEnum page);
};
