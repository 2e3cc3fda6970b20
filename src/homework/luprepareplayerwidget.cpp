#include "homework/luprepareplayerwidget.h"

LuPreparePlayerWidget::LuPreparePlayerWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuPreparePlayerWidget"));
}
