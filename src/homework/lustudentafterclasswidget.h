#pragma once

#include "core/luafterclasspageenum.h"
#include "widgets/lunwidget.h"

// The after-class area of the student frame: class records and homework.
class LuStudentAfterClassWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentAfterClassWidget(QWidget* parent = nullptr);

public slots:
    void setStackCurrentWidget(LuAfterClassPageEnum page);
};
