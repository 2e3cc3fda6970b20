/*
 * Keeps the hint panel at its scaled place and passes a click on its button to the shared
 * GlobalSignal object as the attend-class action, so this page needs no pointer to whatever reacts
 * to it.
 */
#include "schedule/lustudentnoticeclassnullhintwidget.h"

#include "core/globalsignal.h"
#include "widgets/lunullhintwidget.h"

LuStudentNoticeClassNullHintWidget::LuStudentNoticeClassNullHintWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentNoticeClassNullHintWidget"));
    setBaseSize(1345, 1020);
    m_hintPanel = new LuNullHintWidget(this);
    connect(m_hintPanel, &LuNullHintWidget::buttonClicked, this,
        [] { emit GlobalSignal::instance()->userActionButtonClick(LuUserActionAttendClass); });
}

void LuStudentNoticeClassNullHintWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    m_hintPanel->setGeometry(scaled(61), scaled(74), scaled(943), scaled(901));
}
