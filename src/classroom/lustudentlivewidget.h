#pragma once

#include "widgets/lunwidget.h"

// The live-class screen, shown inside the live container as page 2 of the central page host.
class LuStudentLiveWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentLiveWidget(QWidget* parent = nullptr);
};
