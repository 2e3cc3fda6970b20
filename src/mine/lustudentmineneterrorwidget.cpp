/*
 * Shows an error hint under a title bar and passes the bar's back click on as sigBackClicked().
 * The constructor sets no title, so the owner gives one through setTitle().
 */
#include "mine/lustudentmineneterrorwidget.h"

#include <QColor>

#include "widgets/luerrorhintwidget.h"
#include "widgets/luntitlewidget.h"

LuStudentMineNetErrorWidget::LuStudentMineNetErrorWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentMineNetErrorWidget"));
    setBaseSize(1345, 1020);
    setStyleSheet(QStringLiteral("background:transparent;"));
    m_titleBar = new LuNTitleWidget(this);
    m_titleBar->setObjectName(QStringLiteral("titleBar"));
    m_titleBar->setTitleType(0);
    connect(m_titleBar, &LuNTitleWidget::sigLeftButtonClick, this, &LuStudentMineNetErrorWidget::sigBackClicked);
    m_hintPanel = new LuErrorHintWidget(this);
}

void LuStudentMineNetErrorWidget::setTitle(const QString& text)
{
    m_titleBar->setTitle(text, 30, QColor(32, 200, 242, 255));
}

QString LuStudentMineNetErrorWidget::title() const
{
    // Read back from the title bar, which holds the only copy, so the two cannot drift apart.
    return m_titleBar->title();
}

void LuStudentMineNetErrorWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    // Halved as a whole number: 1021 gives 510. At height 1020 and scale 1 the hint spans y 175 to
    // 976.
    const float halfHeight = float(height() / 2);
    m_titleBar->setGeometry(scaled(61), int(halfHeight - 436 * m_scale), scaled(943), scaled(80));
    m_hintPanel->setGeometry(scaled(61), int(halfHeight - 335 * m_scale), scaled(943), scaled(801));
}
