#include "app/lucentralwidget.h"

#include <QStackedWidget>

#include "app/lumainwindow.h"
#include "app/lutitlewidget.h"
#include "platform/rtc/lurtcvideowindow.h"
#include "widgets/lupagewaitwidget.h"
#include "widgets/luvideosurface.h"

namespace {
// The shade's colour, as its style sheet gives it.
const QColor s_shadeColour(0, 0, 0, 128);
} // namespace

LuCentralWidget::LuCentralWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuCentralWidget"));
    setUseDesktopScale(false);
    setBaseSize(1920, 1020);

    m_titleWidget = new LuTitleWidget(this);
    m_stackedWidget = new QStackedWidget(this);
    m_stackedWidget->setObjectName(QStringLiteral("centralStack"));
    m_shadeWidget = new QWidget(this, Qt::FramelessWindowHint);
    m_shadeWidget->setObjectName(QStringLiteral("shade"));
    // A plain QWidget paints its style-sheet background only with this attribute.
    m_shadeWidget->setAttribute(Qt::WA_StyledBackground);
    m_shadeWidget->setStyleSheet(QStringLiteral("QWidget{background:rgba(0,0,0,0.5);}"));
    setShade(false);

    LuMainWindow* window = LuMainWindow::instance();
    connect(m_titleWidget, &LuTitleWidget::minimumSignnal, window, &LuMainWindow::showMinimizeSlot);
    connect(m_titleWidget, &LuTitleWidget::quitSignal, window, &LuMainWindow::quitSlot);
}

void LuCentralWidget::setShade(bool on)
{
    m_shadeWidget->raise();
    m_shadeWidget->setVisible(on);
    // The video surfaces and the engine's pictures in them are native windows, which lie above
    // anything a widget paints, wherever they stand (in their tiles or on the stage): the shade
    // reaches them only through the surfaces and the engine's windows themselves.
    const QRect shaded = on ? QRect(m_shadeWidget->mapToGlobal(QPoint(0, 0)), m_shadeWidget->size()) : QRect();
    LuVideoSurface::setVeil(shaded, s_shadeColour);
    LuRtcVideoWindow::setVeil(shaded, s_shadeColour);
}

bool LuCentralWidget::isShadeOn() const
{
    return !m_shadeWidget->isHidden();
}

void LuCentralWidget::setTitleBackgroundColor(const QColor& color)
{
    m_titleWidget->setBackgroundColor(color);
    update();
}

int LuCentralWidget::titleHeight() const
{
    return m_titleWidget->height();
}

int LuCentralWidget::addPage(QWidget* page)
{
    return m_stackedWidget->addWidget(page);
}

void LuCentralWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
}

void LuCentralWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    m_titleWidget->setGeometry(0, 0, width(), 20);
    const int t = m_titleWidget->height();
    const QRect pageArea(0, t, width(), height() - t);
    m_stackedWidget->setGeometry(pageArea);
    m_shadeWidget->setGeometry(pageArea);
    // The overlay is a tool window of its own, so it gets the page area in screen coordinates.
    LuPageWaitWidget::instance()->setGeometry(QRect(mapToGlobal(pageArea.topLeft()), pageArea.size()));
}
