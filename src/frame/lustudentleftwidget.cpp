/*
 * Fills the base bar with the four student areas and puts two checks in front of an area change:
 * an unfinished device test refuses it, and so may open homework. Once both let it through, media
 * playback stops and the base class selects the button and announces the area. The bar also
 * follows the data manager's student record for name and picture, and a picture that finishes
 * downloading is copied to a fixed local path.
 */
#include "frame/lustudentleftwidget.h"

#include <QFile>
#include <QLabel>
#include <QMetaType>

#include "app/lumainwindow.h"
#include "core/lulocalstorage.h"
#include "core/lupathmanager.h"
#include "homework/lustudentafterclassworkwidget.h"
#include "homework/lumediaplayercontroller.h"
#include "model/lustudentdatamanager.h"
#include "model/userdata.h"
#include "widgets/luimageview.h"
#include "widgets/lumessagebox.h"
#include "widgets/lupixmaplibrary.h"

LuStudentLeftWidget::LuStudentLeftWidget(QWidget* parent)
    : LuUserLeftWidget(parent)
{
    addActionButton(LuUserActionAttendClass, QStringLiteral("上 课"),
        LuPixmapLibrary::pixmap(QStringLiteral(":/images/student/attendClass_normal.png")),
        LuPixmapLibrary::pixmap(QStringLiteral(":/images/student/attendClass_pressed.png")));
    addActionButton(LuUserActionAfterClass, QStringLiteral("课 后"),
        LuPixmapLibrary::pixmap(QStringLiteral(":/images/student/afterClass_normal.png")),
        LuPixmapLibrary::pixmap(QStringLiteral(":/images/student/afterClass_pressed.png")));
    addActionButton(LuUserActionNoticeClass, QStringLiteral("预 告"),
        LuPixmapLibrary::pixmap(QStringLiteral(":/images/student/noticeClass_normal.png")),
        LuPixmapLibrary::pixmap(QStringLiteral(":/images/student/noticeClass_pressed.png")));
    addActionButton(LuUserActionMine, QStringLiteral("我 的"),
        LuPixmapLibrary::pixmap(QStringLiteral(":/images/student/mineClass_normal.png")),
        LuPixmapLibrary::pixmap(QStringLiteral(":/images/student/mineClass_pressed.png")));
    // Selects the first area through the override above the base class, checks included.
    // LuStudentWidget connects to the bar after constructing it, so the signal emitted here does
    // not reach that frame.
    actionButonClicked(LuUserActionAttendClass);

    qRegisterMetaType<UserData>("UserData");
    qRegisterMetaType<UserData>("UserData&");
    connect(LuStudentDataManager::instance(), &LuStudentDataManager::userDataChanged, this,
        &LuStudentLeftWidget::userDataChanged);
    // A bar made after a sign-in (the student frame comes once the window is up, and a saved
    // sign-in may have been answered first) shows the student already stored.
    UserData stored = LuStudentDataManager::instance()->userData();
    // An id of -1 stands for no stored student. The slot takes a non-const reference, so the
    // record has to sit in a named local.
    if (stored.id != -1)
        userDataChanged(stored);
    connect(m_headImageView, &LuImageView::netPictureDownLoadFinished, this, &LuStudentLeftWidget::copyHeadImage);
}

void LuStudentLeftWidget::actionButonClicked(LuUserActionButtonEnum action)
{
    LuStudentDataManager* store = LuStudentDataManager::instance();
    // Returning before the base call leaves the old button selected and emits nothing, so bar and
    // page stay in step.
    if (store->isDeviceTesting()) {
        LuMainWindow::instance()->setShade(true);
        LuMessageBox::showMessage(
            QStringLiteral("设备检测未完成"), QStringLiteral("继续检测"), LuMainWindow::instance());
        LuMainWindow::instance()->setShade(false);
        return;
    }
    if (!LuStudentAfterClassWorkWidget::confirmLeavingHomework())
        return;
    // Stopped only after the homework check, so a student who decides to stay keeps the playback
    // running.
    LuMediaPlayerController::instance()->stop();
    LuUserLeftWidget::actionButonClicked(action);
}

void LuStudentLeftWidget::userDataChanged(UserData& user)
{
    m_headImageView->setNetUrl(user.portrait);
    m_nameLabel->setText(user.enName);
    update();
}

void LuStudentLeftWidget::copyHeadImage(const QString& url, const QString& localPath)
{
    Q_UNUSED(url)
    const QString headPath = LuPathManager::instance()->headImagePath();
    // QFile::copy does not overwrite an existing file, so the previous picture has to be removed
    // first.
    QFile::remove(headPath);
    if (QFile::copy(localPath, headPath))
        LuLocalStorage::makePrivate(headPath);
}
