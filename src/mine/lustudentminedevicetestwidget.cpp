/*
 * Puts a title bar around the device-test wizard and keeps the data store's device-testing flag in
 * step with it. startTest() raises the flag, and it is lowered on two ways out: a confirmed back
 * press and the wizard's own completion signal. Both then emit sigBacktoMineMenu(), which leaves
 * the page change to the owner.
 */
#include "mine/lustudentminedevicetestwidget.h"

#include <QHideEvent>

#include "app/lumainwindow.h"
#include "devicetest/ludevicetestwidget.h"
#include "devicetest/luspeakertestwidget.h"
#include "model/lustudentdatamanager.h"
#include "widgets/lumessagebox.h"
#include "widgets/luntitlewidget.h"

LuStudentMineDeviceTestWidget::LuStudentMineDeviceTestWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentMineDeviceTestWidget"));
    setBaseSize(1345, 1020);
    m_titleWidget = new LuNTitleWidget(this);
    m_titleWidget->setObjectName(QStringLiteral("titleBar"));
    m_titleWidget->setTitleType(0);
    m_titleWidget->setTitle(QStringLiteral("设备检测"), 30, QColor(32, 200, 242));
    m_deviceTestWidget = new LuDeviceTestWidget(this);
    connect(m_titleWidget, &LuNTitleWidget::sigLeftButtonClick, this,
        &LuStudentMineDeviceTestWidget::slotBackButtonClicked);
    connect(m_deviceTestWidget, &LuDeviceTestWidget::sigDeviceTestComplete, this,
        &LuStudentMineDeviceTestWidget::slotDeviceTestComplete);
}

void LuStudentMineDeviceTestWidget::startTest()
{
    LuStudentDataManager::instance()->setDeviceTesting(true);
    m_deviceTestWidget->switchToStartDeviceTestWidget();
}

void LuStudentMineDeviceTestWidget::slotBackButtonClicked()
{
    LuMainWindow* window = LuMainWindow::instance();
    // The shade covers the main window only while the question is open. It is lifted before the
    // answer is looked at, so that staying on the page does not leave the window dimmed.
    window->setShade(true);
    const bool leave = LuMessageBox::showQuestion(
        QStringLiteral("设备检测尚未完成，是否确定退出？"), QStringLiteral("确认"), QStringLiteral("取消"), window);
    window->setShade(false);
    if (!leave)
        return;
    // Reached only after a confirmed exit; with "取消" the flag stays set and the test goes on. The
    // flag is lowered before the signal, so receivers already see the test as ended.
    LuStudentDataManager::instance()->setDeviceTesting(false);
    stopSpeakerTest();
    emit sigBacktoMineMenu();
}

void LuStudentMineDeviceTestWidget::slotDeviceTestComplete()
{
    LuStudentDataManager::instance()->setDeviceTesting(false);
    emit sigBacktoMineMenu();
}

void LuStudentMineDeviceTestWidget::stopSpeakerTest()
{
    // The cast gives null when another wizard page is showing, so the call does nothing outside
    // the speaker test.
    if (auto* speaker = qobject_cast<LuSpeakerTestWidget*>(m_deviceTestWidget->currentPage()))
        speaker->stopTest();
}

void LuStudentMineDeviceTestWidget::hideEvent(QHideEvent* event)
{
    LuNWidget::hideEvent(event);
    // Hidden by the program (another page, the sign-in page after a forced sign-out), not by a
    // minimised window: the test sound must not go on where nobody can answer it.
    if (!event->spontaneous())
        stopSpeakerTest();
}

void LuStudentMineDeviceTestWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    // At height 1020 and scale 1 the title bar starts at y 74 and the wizard spans 223 to 887.
    const float halfHeight = float(height()) / 2;
    m_titleWidget->setGeometry(scaled(61), int(halfHeight - 436 * m_scale), scaled(943), scaled(80));
    m_deviceTestWidget->setGeometry(scaled(106), int(halfHeight - 287 * m_scale), scaled(853), scaled(664));
}
