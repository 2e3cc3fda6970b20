/*
 * Lays out a title bar above the about panel and forwards the clicks of both as its own signals.
 * Both children are created in the constructor and placed again on each resize.
 */
#include "mine/lustudentmineaboutwidget.h"

#include "mine/luaboutwidget.h"
#include "widgets/luntitlewidget.h"

LuStudentMineAboutWidget::LuStudentMineAboutWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentMineAboutWidget"));
    setBaseSize(1345, 1020);
    setStyleSheet(QStringLiteral("background:transparent;"));
    m_titleWidget = new LuNTitleWidget(this);
    m_titleWidget->setObjectName(QStringLiteral("titleBar"));
    m_titleWidget->setTitleType(0);
    m_titleWidget->setTitle(QStringLiteral("关于我们"), 30, QColor(32, 200, 242));
    m_aboutWidget = new LuAboutWidget(this);
    connect(m_titleWidget, &LuNTitleWidget::sigLeftButtonClick, this, &LuStudentMineAboutWidget::sigBackClicked);
    connect(m_aboutWidget, &LuAboutWidget::buttonClicked, this, &LuStudentMineAboutWidget::sigAgreeButtonClicked);
}

void LuStudentMineAboutWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    // Tops are measured from the vertical middle, so extra height is split above and below: at
    // scale 1 and height 1020 the title starts at 74 and the panel at 196.
    const float halfHeight = float(height()) / 2;
    m_titleWidget->setGeometry(scaled(61), int(halfHeight - 436 * m_scale), scaled(943), scaled(80));
    m_aboutWidget->setGeometry(scaled(61), int(halfHeight - 314 * m_scale), scaled(952), scaled(723));
}
