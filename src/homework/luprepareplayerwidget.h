#pragma once

#include "widgets/lunwidget.h"

// The full-screen lesson-preview player, page 3 of the central page host.
class LuPreparePlayerWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuPreparePlayerWidget(QWidget* parent = nullptr);
};
