/*
 * Keeps the error hint panel at a fixed place of the 1345 x 1020 design page, rescaled at each
 * resize; what the panel shows is left to the panel.
 */
#include "schedule/lustudentnoticeclassneterrorwidget.h"

#include "widgets/luerrorhintwidget.h"

LuStudentNoticeClassNetErrorWidget::LuStudentNoticeClassNetErrorWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentNoticeClassNetErrorWidget"));
    setBaseSize(1345, 1020);
    m_hintPanel = new LuErrorHintWidget(this);
}

void LuStudentNoticeClassNetErrorWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    m_hintPanel->setGeometry(scaled(61), scaled(74), scaled(943), scaled(901));
}
