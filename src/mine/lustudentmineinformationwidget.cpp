/*
 * Lets the student edit the profile on a card and sends it to the service. The stored user record
 * flows into the card through refill(), at construction and on each userDataChanged. Saving goes
 * the other way: saveButtonClicked() checks the fields, editedProfile() turns them into a
 * LuPersonalInfo, and the controller uploads it from the data store. A copy of the stored record,
 * taken whenever the page is shown, serves to undo edits the student discards.
 */
#include "mine/lustudentmineinformationwidget.h"

#include <algorithm>

#include <QDate>
#include <QDateTime>

#include "app/lumainwindow.h"
#include "mine/lupersonalinfoitemwidget.h"
#include "mine/lupersonalinforoundrectwidget.h"
#include "mine/lustudentminecontroller.h"
#include "model/lustudentdatamanager.h"
#include "service/lunetworkpicturemanager.h"
#include "widgets/luchartletbutton.h"
#include "widgets/luimageview.h"
#include "widgets/lumessagebox.h"
#include "widgets/luntitlewidget.h"

LuStudentMineInformationWidget::LuStudentMineInformationWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentMineInformationWidget"));
    setBaseSize(1345, 1020);
    setStyleSheet(QStringLiteral("background:transparent;"));
    m_titleWidget = new LuNTitleWidget(this);
    m_titleWidget->setObjectName(QStringLiteral("titleBar"));
    m_titleWidget->setTitleType(0);
    m_titleWidget->setTitle(QStringLiteral("个人信息"), 30, QColor(32, 200, 242));
    m_card = new LuPersonalInfoRoundRectWidget(this);
    m_saveButton = new LuChartletButton(this);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setImages(QStringLiteral(":/images/button/yellow_Buttons352x112_Normal.png"),
        QStringLiteral(":/images/button/yellow_Buttons352x112_Pressing.png"),
        QStringLiteral(":/images/button/yellow_Buttons352x112_Pressing.png"));

    connect(m_titleWidget, &LuNTitleWidget::sigLeftButtonClick, this,
        &LuStudentMineInformationWidget::titleLeftButtonClicked);
    connect(m_saveButton, &QPushButton::clicked, this, &LuStudentMineInformationWidget::saveButtonClicked);
    connect(LuStudentDataManager::instance(), &LuStudentDataManager::userDataChanged, this,
        &LuStudentMineInformationWidget::refill);
    // Made after a sign-in: the student already stored counts as heard of.
    const UserData stored = LuStudentDataManager::instance()->userData();
    // An id of -1 stands for no stored student; the card then waits for the first userDataChanged.
    if (stored.id != -1)
        refill(stored);
}

// Replaces whatever the card holds, unsaved edits included. The modified mark is cleared after
// setData(), so that filling the fields does not count as an edit by the student.
void LuStudentMineInformationWidget::refill(const UserData& data)
{
    m_card->setData(data);
    m_card->setModified(false);
}

void LuStudentMineInformationWidget::showEvent(QShowEvent* event)
{
    LuNWidget::showEvent(event);
    // Taken from the store, not from the card, so discarding leads back to the stored record and
    // not to half-made edits.
    m_restoreData = LuStudentDataManager::instance()->userData();
}

void LuStudentMineInformationWidget::titleLeftButtonClicked()
{
    if (!m_card->isModified()) {
        emit sigBackClicked();
        return;
    }
    // The first button is "取消" here, so a true answer means stay on the page, the reverse of a
    // usual confirm question. Swapping the button texts would also need the test turned round.
    if (LuMessageBox::showQuestion(QStringLiteral("是否放弃个人信息的修改？"), QStringLiteral("取消"),
            QStringLiteral("放弃"), LuMainWindow::instance()))
        return;
    emit sigBackClicked();
    m_card->setData(m_restoreData);
}

LuPersonalInfo LuStudentMineInformationWidget::editedProfile(const UserData& stored) const
{
    LuPersonalInfo profile;
    const LuImageView* head = m_card->headItem()->imageView();
    // The portrait counts as unchanged while the card shows the very file the picture manager
    // keeps for its net address. The portrait is then left empty, and only a different picture
    // puts its path into the profile.
    const bool unchanged = head->imagePath() == LuNetWorkPictureManager::instance()->netWorkPicturePath(head->netUrl());
    profile.portrait = unchanged ? QString() : head->imagePath();
    const QString sex = m_card->sexItem()->text();
    // No text gives 0, "男" gives 1 and any other text gives 2.
    profile.sex = sex.isEmpty() ? 0 : sex == QStringLiteral("男") ? 1 : 2;
    profile.cnName = m_card->chineseName();
    profile.enName = m_card->englishName();
    // "2015.03.09" becomes midnight of that day; an empty text gives an invalid date and falls
    // through to the stored birthday below.
    profile.birDate = QDateTime::fromString(m_card->birthdayItem()->text(), QStringLiteral("yyyy.MM.dd"));
    // A birthday that does not read as a date is never sent: the service would erase the stored one.
    if (!profile.birDate.isValid())
        profile.birDate = stored.birDate;
    return profile;
}

void LuStudentMineInformationWidget::saveButtonClicked()
{
    if (m_card->chineseName().isEmpty() || m_card->englishName().isEmpty()) {
        LuMessageBox::showMessage(
            QStringLiteral("中文名和英文名不能为空！"), QStringLiteral("确认"), LuMainWindow::instance());
        return;
    }
    const QDate birthday = QDate::fromString(m_card->birthdayItem()->text(), QStringLiteral("yyyy.MM.dd"));
    // Today is still accepted. A text that is no date passes this test on purpose of the isValid()
    // check, because editedProfile() replaces it with the stored birthday.
    if (birthday.isValid() && birthday > QDate::currentDate()) {
        // The popup is closed and the old text put back before the message opens, so the rejected
        // date is gone when the student returns to the card.
        m_card->closeBirthdayPopup();
        m_card->restoreBirthdayText();
        LuMessageBox::showMessage(
            QStringLiteral("日期超过今天了，请重新选择！"), QStringLiteral("确认"), LuMainWindow::instance());
        return;
    }
    LuStudentDataManager* store = LuStudentDataManager::instance();
    // The upload call takes no profile, so the edited one has to be in the store before it.
    store->setEditedPersonalInfo(editedProfile(store->userData()));
    LuStudentMineController::instance()->uploadUserInformation();
}

void LuStudentMineInformationWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    const float s = m_scale;
    // At height 1020 and scale 1 the title bar starts at y 74, the card spans 223 to 821 and the
    // save button 863 to 975.
    const float halfHeight = float(height()) / 2;
    m_titleWidget->setGeometry(int(61 * s), int(halfHeight - 436 * s), int(943 * s), int(80 * s));
    m_card->setGeometry(int(106 * s), int(halfHeight - 436 * s + 149 * s), int(853 * s), int(598 * s));
    m_saveButton->setGeometry(int(359 * s), int(halfHeight + 353 * s), int(352 * s), int(112 * s));
    QFont font(QStringLiteral("Microsoft YaHei"));
    // Qt accepts only pixel sizes above zero, and int(37 * s) is 0 once the scale falls below
    // 1/37. A scale of 0.5 gives 18.
    font.setPixelSize(std::max(1, int(37 * s)));
    m_saveButton->setTextStyle(font, QColor(255, 255, 255));
    m_saveButton->setTextAndRect(QStringLiteral("保存"), QRect(int(137 * s), int(28 * s), int(74 * s), int(40 * s)));
}
