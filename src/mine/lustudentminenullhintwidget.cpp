/*
 * Shows an empty-list hint under a title bar. The back click is passed on to the owner, while the
 * hint's own button goes out through GlobalSignal and so bypasses the owner.
 */
#include "mine/lustudentminenullhintwidget.h"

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
    m_titleBar = new LuNTitleWidget(this);
    m_titleBar->setObjectName(QStringLiteral("titleBar"));
    m_titleBar->setTitleType(0);
    connect(m_titleBar, &LuNTitleWidget::sigLeftButtonClick, this, &LuStudentMineNullHintWidget::sigBackClicked);
    m_hintPanel = new LuNullHintWidget(this);
    // The lambda uses nothing of this widget; naming it as context ties the connection to the
    // widget's lifetime.
    connect(m_hintPanel, &LuNullHintWidget::buttonClicked, this,
        [] { emit GlobalSignal::instance()->userActionButtonClick(LuUserActionAttendClass); });
}

void LuStudentMineNullHintWidget::setTitle(const QString& text)
{
    // The constructor sets no title, so the owner has to call this.
    m_titleBar->setTitle(text, 30, QColor(32, 200, 242, 255));
}

void LuStudentMineNullHintWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    // At height 1020 and scale 1 the title bar starts at y 74 and the hint at 175.
    const float halfHeight = float(height() / 2);
    m_titleBar->setGeometry(scaled(61), int(halfHeight - 436 * m_scale), scaled(943), scaled(80));
    m_hintPanel->setGeometry(scaled(61), int(halfHeight - 335 * m_scale), scaled(943), scaled(801));
}
