/*
 * Fills the page with a single hint panel and places it again on each resize.
 */
#include "homework/lustudentafterclassneterrorwidget.h"

#include "widgets/luerrorhintwidget.h"

LuStudentAfterClassNetErrorWidget::LuStudentAfterClassNetErrorWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentAfterClassNetErrorWidget"));
    setBaseSize(1345, 1020);
    m_hintPanel = new LuErrorHintWidget(this);
}

void LuStudentAfterClassNetErrorWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    // In units of the 1345 x 1020 base size, the panel's right edge is at 1004.
    m_hintPanel->setGeometry(scaled(61), scaled(74), scaled(943), scaled(901));
}
