/*
 * Passes page, shade and title-height requests to the page host and wait requests to the wait
 * overlay, and turns move, show and hide events into signals. LuCentralWidget connects its title
 * bar to the minimise and quit slots, and the signal hub drives leaving a class and the return to
 * page 0. A page asked for before setCentralWidget has run is dropped, not remembered.
 */
#include "app/lumainwindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "app/lucentralwidget.h"
#include "core/globalsignal.h"
#include "core/lustudentsettings.h"
#include "live/luanimationwidget.h"
#include "live/lustudentlivecontroller.h"
#include "platform/system/lukeepawake.h"
#include "widgets/ludialoghost.h"
#include "widgets/lumessagebox.h"
#include "widgets/lupagewaitwidget.h"

LuMainWindow::LuMainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    // The style sheet below selects the window by this object name, which keeps the background off
    // the child widgets; the two must change together.
    setObjectName(QStringLiteral("LuMainWindow"));
    setWindowTitle(QStringLiteral("Quillmate-student"));
    setWindowFlags(Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QMainWindow#LuMainWindow{background:rgb(217,244,255)}"));
    // Neither the display nor the system may sleep during a lesson; never withdrawn.
    LuKeepAwake::request(LuKeepAwake::Continuous | LuKeepAwake::SystemRequired | LuKeepAwake::DisplayRequired);
    LuAnimationWidget::instance()->setParent(this);
    // The kit and the service know no screen: the kit centres on the registered window, the
    // service tells through the signal hub.
    LuDialogHost::setWindow(this);
    connect(GlobalSignal::instance(), &GlobalSignal::leaveClassRequested, this,
        [] { LuStudentLiveController::instance()->quit(); });
    connect(GlobalSignal::instance(), &GlobalSignal::signedOut, this, [this] { setCurrentPage(0); });
}

LuMainWindow::~LuMainWindow() = default;

// Hides the QMainWindow function of the same name, which is not virtual: a call through a
// QMainWindow pointer would leave m_central unset, and page and shade requests would do nothing.
// The host's constructor calls instance(), so the host is built after this window and handed in.
void LuMainWindow::setCentralWidget(LuCentralWidget* widget)
{
    m_central = widget;
    QMainWindow::setCentralWidget(widget);
}

LuCentralWidget* LuMainWindow::centralWidget() const
{
    return m_central;
}

int LuMainWindow::titleHeight() const
{
    return m_central ? m_central->titleHeight() : 0;
}

void LuMainWindow::setCurrentPage(int page)
{
    if (m_central) {
        m_central->setCurrentPage(page);
    }
}

void LuMainWindow::showWait()
{
    // The square's side is 300 at a window height of 1020 and follows the height alone. In a
    // window of 1920 x 1020 the rectangle is (810, 360, 300, 300).
    const float s = float(height() / 1020.0);
    const int side = int(300 * s);
    const QRect rect(int(width() / 2 - 300 * s / 2), int(height() / 2 - 300 * s / 2), side, side);
    LuPageWaitWidget::instance()->start(rect);
}

void LuMainWindow::hideWait()
{
    LuPageWaitWidget::instance()->stop();
}

void LuMainWindow::setShade(bool on)
{
    if (m_central) {
        m_central->setShade(on);
    }
}

void LuMainWindow::showOnWorkArea()
{
    setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    show();
}

void LuMainWindow::showMinimizeSlot()
{
    showMinimized();
}

void LuMainWindow::quitSlot()
{
    setShade(true);
    if (LuMessageBox::showQuestion(
            QStringLiteral("是否确定退出？"), QStringLiteral("是"), QStringLiteral("否"), this)) {
        // exit() returns at once and the event loop ends when control is back in it, so the shade
        // still comes off below on either answer.
        QCoreApplication::exit(0);
    }
    setShade(false);
}

void LuMainWindow::keyPressEvent(QKeyEvent* event)
{
    QMainWindow::keyPressEvent(event);
    if (event->key() != Qt::Key_F1) {
        return;
    }
    const bool on = !LuStudentSettings::testMode();
    LuStudentSettings::setTestMode(on);
    LuMessageBox::showMessage(
        on ? QStringLiteral("test is opened!") : QStringLiteral("test is closed!"), QStringLiteral("Ok"), this);
}

void LuMainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    emit moveSignal(event);
    emit moved();
}

void LuMainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    LuAnimationWidget::instance()->setGeometry(0, 0, width(), height());
    emit moved();
}

void LuMainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_central) {
        // repaint() paints before it returns, so the host is drawn before listeners hear of the
        // show.
        m_central->repaint();
    }
    emit mainWindowShowSignal();
}

void LuMainWindow::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    emit mainWindowHideSignal();
}

void LuMainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
}
