/*
 * Fills the menu base class with the personal centre's six tiles and adds a sign-out button. Each
 * tile is registered under the page it stands for, and that page value is also the key by which
 * userDataChanged() finds the reward tile again. The reward count comes from the stored user
 * record, once at construction if a student is known and then on each change. Signing out goes
 * through a question and then the login controller.
 */
#include "mine/lustudentminemenuwidget.h"

#include <algorithm>

#include "app/lumainwindow.h"
#include "mine/lupersonalmenubutton.h"
#include "model/lustudentdatamanager.h"
#include "signin/lustudentlogincontroller.h"
#include "widgets/luchartletbutton.h"
#include "widgets/lumessagebox.h"
#include "widgets/lupixmaplibrary.h"

LuStudentMineMenuWidget::LuStudentMineMenuWidget(QWidget* parent)
    : LuMineMenuWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentMineMenuWidget"));
    addButton(LuMineRewardOverviewPage, QStringLiteral("奖励总览"),
        LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/mine_menu_diamond.png")), 17, 999);
    addButton(LuMinePersonalInfoPage, QStringLiteral("个人信息"),
        LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/mine_menu_information.png")), 28, -1);
    addButton(LuMineClassRecordPage, QStringLiteral("上课记录"),
        LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/mine_menu_courseRecord.png")), 28, -1);
    addButton(LuMineLessonHoursPage, QStringLiteral("课时信息"),
        LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/mine_menu_coursePlan.png")), 28, -1);
    addButton(LuMineDeviceTestPage, QStringLiteral("设备检测"),
        LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/mine_menu_equipCheck.png")), 28, -1);
    addButton(LuMineAboutPage, QStringLiteral("关于我们"),
        LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/mine_menu_aboutUs.png")), 28, -1);

    const QString gray = QStringLiteral(":/images/button/gray_Buttons352x112_Normal.png");
    m_logoutButton = new LuChartletButton(this);
    m_logoutButton->setObjectName(QStringLiteral("logoutButton"));
    // The same grey picture is given for all three states, so pressing the button does not change
    // its look.
    m_logoutButton->setImages(gray, gray, gray);
    connect(m_logoutButton, &QPushButton::clicked, this, &LuStudentMineMenuWidget::askLogout);
    connect(LuStudentDataManager::instance(), &LuStudentDataManager::userDataChanged, this,
        &LuStudentMineMenuWidget::userDataChanged);
    // Made after a sign-in: the student already stored counts as heard of.
    const UserData stored = LuStudentDataManager::instance()->userData();
    // An id of -1 means no student is stored yet, and the reward tile keeps the number it was
    // created with.
    if (stored.id != -1)
        userDataChanged(stored);
}

void LuStudentMineMenuWidget::userDataChanged(const UserData& data)
{
    // The lookup may find no tile, in which case the count is dropped. The other tiles do not
    // depend on the user record.
    if (LuPersonalMenuButton* reward = button(LuMineRewardOverviewPage))
        reward->setNumber(data.awardCnt);
}

void LuStudentMineMenuWidget::askLogout()
{
    // "是" is the first button and gives true, so only that answer goes on to the sign-out.
    if (!LuMessageBox::showQuestion(
            QStringLiteral("是否确定退出登录？"), QStringLiteral("是"), QStringLiteral("否"), LuMainWindow::instance()))
        return;
    // Clears the saved token (and the student's records) and shows the sign-in page; nothing is sent.
    LuStudentLoginController::instance()->logout();
}

void LuStudentMineMenuWidget::resizeEvent(QResizeEvent* event)
{
    // The base class handles the resize first; only the sign-out button is placed here. At height
    // 1020 and scale 1 it starts at y 863.
    LuMineMenuWidget::resizeEvent(event);
    const float s = m_scale;
    m_logoutButton->setGeometry(int(302 * s), int(float(height()) / 2 + 353 * s), int(352 * s), int(112 * s));
    QFont font(QStringLiteral("Microsoft YaHei"));
    // Kept at 1 or more, since Qt rejects a pixel size of zero, which a very small scale would
    // give.
    font.setPixelSize(std::max(1, int(37 * s)));
    m_logoutButton->setTextStyle(font, QColor(255, 255, 255, 255));
    // The text area spans the button's full width of 352, in the button's own coordinates.
    m_logoutButton->setTextAndRect(QStringLiteral("退出"), QRect(0, int(28 * s), int(352 * s), int(40 * s)));
}
