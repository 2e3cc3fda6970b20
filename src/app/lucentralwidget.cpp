#include "app/lucentralwidget.h"

#include <QStackedWidget>

#include "app/lumainwindow.h"
#include "app/lutitlewidget.h"
#include "widgets/lupagewaitwidget.h"

LuCentralWidget::LuCentralWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuCentralWidget"));
    setUseDesktopScale(false);
    setBaseSize(1920, 1020);

    titleWidget = new LuTitleWidget(this);
    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("centralStack"));
    shadeWidget = new QWidget(this, Qt::FramelessWindowHint);
    shadeWidget->setObjectName(QStringLiteral("shade"));
    // A plain QWidget paints its style-sheet background only with this attribute.
    shadeWidget->setAttribute(Qt::WA_StyledBackground);
    shadeWidget->setStyleSheet(QStringLiteral("QWidget{background:rgba(0,0,0,0.5);}"));
    setShade(false);

    LuMainWindow* window = LuMainWindow::instance();
    connect(titleWidget, &LuTitleWidget::minimumSignnal, window, &LuMainWindow::showMinimizeSlot);
    connect(titleWidget, &LuTitleWidget::quitSignal, window, &LuMainWindow::quitSlot);
}

void LuCentralWidget::setShade(bool on)
{
    shadeWidget->raise();
    shadeWidget->setVisible(on);
}

bool LuCentralWidget::isShadeOn() const
{
    return !shadeWidget->isHidden();
}

void LuCentralWidget::setTitleBackgroundColor(const QColor& color)
{
    titleWidget->setBackgroundColor(color);
    update();
}

int LuCentralWidget::titleHeight() const
{
    return titleWidget->height();
}

int LuCentralWidget::addPage(QWidget* page)
{
    return stackedWidget->addWidget(page);
}

void LuCentralWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
}

void LuCentralWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    titleWidget->setGeometry(0, 0, width(), 20);
    const int t = titleWidget->height();
    const QRect pageArea(0, t, width(), height() - t);
    stackedWidget->setGeometry(pageArea);
    shadeWidget->setGeometry(pageArea);
    // The overlay is a tool window of its own, so it gets the page area in screen coordinates.
    LuPageWaitWidget::instance()->setGeometry(QRect(mapToGlobal(pageArea.topLeft()), pageArea.size()));
}
