/*
 * Stacks a title bar over an error hint panel and passes the title bar's left-button click on as
 * sigBackClicked.
 */
#include "widgets/lustudentmineneterrorwidget.h"

#include <QColor>

#include "widgets/luerrorhintwidget.h"
#include "widgets/luntitlewidget.h"

LuStudentMineNetErrorWidget::LuStudentMineNetErrorWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentMineNetErrorWidget"));
    setBaseSize(1345, 1020);
    setStyleSheet(QStringLiteral("background:transparent;"));
    titleBar = new LuNTitleWidget(this);
    titleBar->setObjectName(QStringLiteral("titleBar"));
    titleBar->setTitleType(0);
    connect(titleBar, &LuNTitleWidget::sigLeftButtonClick, this, &LuStudentMineNetErrorWidget::sigBackClicked);
    hintPanel = new LuErrorHintWidget(this);
}

void LuStudentMineNetErrorWidget::setTitle(const QString& text)
{
    titleBar->setTitle(text, 30, QColor(32, 200, 242, 255));
}

void LuStudentMineNetErrorWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    // Both tops are measured from the vertical middle, so the block stays centred when the height
    // and the scale do not match. At height 1020 and scale 1 the title starts at 510 - 436 = 74
    // and the panel at 510 - 335 = 175.
    const float halfHeight = float(height() / 2);
    titleBar->setGeometry(scaled(61), int(halfHeight - 436 * scale), scaled(943), scaled(80));
    hintPanel->setGeometry(scaled(61), int(halfHeight - 335 * scale), scaled(943), scaled(801));
}
