/*
 * Stacks a title bar over an empty-state panel. A click on the title bar's left button leaves as
 * the widget's own signal, while the panel's button is announced through the application-wide
 * GlobalSignal.
 */
#include "widgets/lustudentminenullhintwidget.h"

#include <QColor>

#include "core/globalsignal.h"
#include "widgets/lunullhintwidget.h"
#include "widgets/luntitlewidget.h"

LuStudentMineNullHintWidget::LuStudentMineNullHintWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentMineNullHintWidget"));
    setBaseSize(1345, 1020);
    setStyleSheet(QStringLiteral("background:transparent;"));
    titleBar = new LuNTitleWidget(this);
    titleBar->setObjectName(QStringLiteral("titleBar"));
    titleBar->setTitleType(0);
    connect(titleBar, &LuNTitleWidget::sigLeftButtonClick, this, &LuStudentMineNullHintWidget::sigBackClicked);
    hintPanel = new LuNullHintWidget(this);
    // The lambda captures nothing; passing this as context ends the connection when the widget is
    // destroyed.
    connect(hintPanel, &LuNullHintWidget::buttonClicked, this,
        [] { emit GlobalSignal::instance()->userActionButtonClick(LuUserActionAttendClass); });
}

void LuStudentMineNullHintWidget::setTitle(const QString& text)
{
    titleBar->setTitle(text, 30, QColor(32, 200, 242, 255));
}

void LuStudentMineNullHintWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    // The tops hang on the vertical middle: at height 1020 and scale 1 they are 510 - 436 = 74 and
    // 510 - 335 = 175.
    const float halfHeight = float(height() / 2);
    titleBar->setGeometry(scaled(61), int(halfHeight - 436 * scale), scaled(943), scaled(80));
    hintPanel->setGeometry(scaled(61), int(halfHeight - 335 * scale), scaled(943), scaled(801));
}
