/*
 * Shows one hint panel and passes its button click on as the application-wide
 * userActionButtonClick signal; the page itself switches nothing.
 */
#include "homework/lustudentafterclassnullhintwidget.h"

#include "core/globalsignal.h"
#include "widgets/lunullhintwidget.h"

LuStudentAfterClassNullHintWidget::LuStudentAfterClassNullHintWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentAfterClassNullHintWidget"));
    setBaseSize(1345, 1020);
    m_hintPanel = new LuNullHintWidget(this);
    connect(m_hintPanel, &LuNullHintWidget::buttonClicked, this,
        [] { emit GlobalSignal::instance()->userActionButtonClick(LuUserActionAttendClass); });
}

void LuStudentAfterClassNullHintWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    // The same rectangle as on the network-error page, so both panels appear in the same place.
    m_hintPanel->setGeometry(scaled(61), scaled(74), scaled(943), scaled(901));
}
