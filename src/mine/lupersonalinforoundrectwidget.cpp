/*
 * Runs an editable card of five rows with two pop-ups. setData fills the rows from a user record;
 * the rows' right buttons then open a file dialog, unlock a name or toggle a pop-up, and what is
 * chosen goes back into the row texts, which hold the current values. Opening one pop-up closes
 * the other, and hiding the card closes both. Edits set m_modified, and only setModified can clear
 * it, so the owner must do that after loading or saving.
 */
#include "mine/lupersonalinforoundrectwidget.h"

#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QRegExp>
#include <QRegExpValidator>
#include <QStandardPaths>

#include "app/lumainwindow.h"
#include "mine/lupersonalinfoitemwidget.h"
#include "widgets/luimageview.h"
#include "widgets/lumessagebox.h"
#include "widgets/lupixmaplibrary.h"

namespace {

// Besides the head row, this marks the birthday and sex rows while their pop-up is closed;
// s_downPixmap marks them while it is open.
const QString s_headPixmap = QStringLiteral(":/images/common/head.png");
const QString s_downPixmap = QStringLiteral(":/images/common/down.png");

} // namespace

LuPersonalInfoRoundRectWidget::LuPersonalInfoRoundRectWidget(QWidget* parent)
    : LuNRoundRectWidget(parent)
{
    setObjectName(QStringLiteral("LuPersonalInfoRoundRectWidget"));
    setBaseSize(853, 598);
    setUseDesktopScale(false);

    // Type 0 makes the row's picture view, which setData and loadHeadPicture use without a null
    // test, so the head row must keep that type.
    const auto makeRow = [this](const QString& name, int type, const QString& title, const QString& picture) {
        auto* row = new LuPersonalInfoItemWidget(this);
        row->setObjectName(name);
        row->setItemType(type);
        row->setTitle(title);
        row->setRightButtonPixmap(LuPixmapLibrary::pixmap(picture));
        return row;
    };
    m_headItem = makeRow(QStringLiteral("headItem"), 0, QStringLiteral("头像"), s_headPixmap);
    m_nameCItem = makeRow(
        QStringLiteral("chineseNameItem"), 1, QStringLiteral("中文名"), QStringLiteral(":/images/common/edit.png"));
    // The length limit must stand before fillName, which records the text as the field shows it
    // after the cut.
    m_nameCItem->lineEdit()->setMaxLength(5);
    fillName(m_nameCItem, QStringLiteral("小明"), &m_filledCnName);
    // The validator holds back typing only. Text set by code passes it, so a stored name with
    // other characters is still shown.
    m_nameCItem->lineEdit()->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("[一-龥]+$"), Qt::CaseSensitive, QRegExp::RegExp), this));
    m_nameEItem = makeRow(
        QStringLiteral("englishNameItem"), 1, QStringLiteral("英文名"), QStringLiteral(":/images/common/edit.png"));
    m_nameEItem->lineEdit()->setMaxLength(10);
    fillName(m_nameEItem, QStringLiteral("Tom"), &m_filledEnName);
    m_nameEItem->lineEdit()->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("^[a-zA-Z_0-9]+$"), Qt::CaseSensitive, QRegExp::RegExp), this));
    m_dateItem = makeRow(QStringLiteral("birthdayItem"), 2, QStringLiteral("生日"), s_headPixmap);
    m_dateItem->setText(QString::fromLatin1(s_defaultBirthday));
    m_sexItem = makeRow(QStringLiteral("sexItem"), 2, QStringLiteral("性别"), s_headPixmap);
    m_sexItem->setText(QStringLiteral("男"));

    // The pop-ups belong to the card's parent, so they neither move nor hide with the card:
    // placeChildren and hideEvent have to see to both.
    m_birthdayPopup = new LuBirthdayDateSelection(parent);
    m_birthdayPopup->hide();
    m_sexPopup = new LuSexChooseWidget(parent);
    m_sexPopup->hide();

    connect(m_headItem, &LuPersonalInfoItemWidget::sigRightButtonClicked, this,
        &LuPersonalInfoRoundRectWidget::slot_headItemClicked);
    connect(m_nameCItem, &LuPersonalInfoItemWidget::sigRightButtonClicked, this,
        &LuPersonalInfoRoundRectWidget::slot_nameCItemClicked);
    connect(m_nameEItem, &LuPersonalInfoItemWidget::sigRightButtonClicked, this,
        &LuPersonalInfoRoundRectWidget::slot_nameEItemClicked);
    connect(m_dateItem, &LuPersonalInfoItemWidget::sigRightButtonClicked, this,
        &LuPersonalInfoRoundRectWidget::slot_dateItemClicked);
    connect(m_sexItem, &LuPersonalInfoItemWidget::sigRightButtonClicked, this,
        &LuPersonalInfoRoundRectWidget::slot_sexItemClicked);
    connect(m_birthdayPopup, &LuBirthdayDateSelection::signBirthdayDateSelection, this,
        &LuPersonalInfoRoundRectWidget::birthdayPartSelected);
    connect(m_sexPopup, &LuSexChooseWidget::sigClicked, this, &LuPersonalInfoRoundRectWidget::sexSelected);
}

// Leaves m_modified as it is.
void LuPersonalInfoRoundRectWidget::setData(const UserData& data)
{
    // Forget a picture chosen from a file, also when the portrait's address is the one shown.
    LuImageView* head = m_headItem->imageView();
    head->setNetUrl(QString());
    head->setNetUrl(data.portrait);
    fillName(m_nameCItem, data.cnName, &m_filledCnName);
    fillName(m_nameEItem, data.enName, &m_filledEnName);
    // A record without a valid date leaves the row empty; slot_dateItemClicked puts in the default
    // date when the picker is opened.
    const QString birthday = data.birDate.isValid() ? data.birDate.toString(QStringLiteral("yyyy.MM.dd")) : QString();
    m_dateItem->setText(birthday);
    m_lastBirthdayText = birthday;
    // 1 shows 男, 2 shows 女, and any other value leaves the row empty.
    m_sexItem->setText(data.sex == 1 ? QStringLiteral("男") : data.sex == 2 ? QStringLiteral("女") : QString());
}

// The text is read back after it is set because the field may cut it: "Christopher" in the English
// row is stored whole but shown as "Christophe".
void LuPersonalInfoRoundRectWidget::fillName(LuPersonalInfoItemWidget* item, const QString& name, FilledName* filled)
{
    item->setText(name);
    filled->stored = name;
    filled->shown = item->text();
}

// While the field still reads "Christophe", the stored "Christopher" is returned; once it reads
// "Chris", that is returned. Typing the shown text back counts as unchanged.
QString LuPersonalInfoRoundRectWidget::nameToSave(const LuPersonalInfoItemWidget* item, const FilledName& filled)
{
    const QString text = item->text();
    return text == filled.shown ? filled.stored : text;
}

QString LuPersonalInfoRoundRectWidget::chineseName() const
{
    return nameToSave(m_nameCItem, m_filledCnName);
}

QString LuPersonalInfoRoundRectWidget::englishName() const
{
    return nameToSave(m_nameEItem, m_filledEnName);
}

void LuPersonalInfoRoundRectWidget::setModified(bool modified)
{
    m_modified = modified;
}

// The row's picture and the pop-up change together. With the pop-up closed nothing happens, so
// other slots can call this without asking first.
void LuPersonalInfoRoundRectWidget::closeBirthdayPopup()
{
    if (!m_birthdayPopup->isVisible())
        return;
    m_dateItem->setRightButtonPixmap(LuPixmapLibrary::pixmap(s_headPixmap));
    m_birthdayPopup->hide();
}

void LuPersonalInfoRoundRectWidget::closeSexPopup()
{
    if (!m_sexPopup->isVisible())
        return;
    m_sexItem->setRightButtonPixmap(LuPixmapLibrary::pixmap(s_headPixmap));
    m_sexPopup->hide();
}

// Goes back to the birthday of the last setData call, which is empty if that record had none or if
// no record has come yet.
void LuPersonalInfoRoundRectWidget::restoreBirthdayText()
{
    m_dateItem->setText(m_lastBirthdayText);
}

// On failure the shown picture and m_modified stay as they were.
bool LuPersonalInfoRoundRectWidget::loadHeadPicture(const QString& path)
{
    const QFileInfo info(path);
    // Only a plain picture file of a sensible size: no device, folder or huge file is read or sent.
    QPixmap probe;
    if (!info.isFile() || info.size() > s_maxPictureBytes || !probe.load(path)) {
        LuMessageBox::showMessage(QStringLiteral("图片加载失败!"), QStringLiteral("确认"), LuMainWindow::instance());
        return false;
    }
    // The view lets go of the portrait's address, so that a download of the portrait finishing now
    // cannot put the old picture back over the chosen one.
    LuImageView* head = m_headItem->imageView();
    head->setNetUrl(QString());
    head->setImagePath(path);
    m_modified = true;
    return true;
}

void LuPersonalInfoRoundRectWidget::slot_headItemClicked()
{
    // The pop-ups close first because dialog.exec() does not return until the dialog is closed.
    closeBirthdayPopup();
    closeSexPopup();
    // The main window's own sheet names only the window itself, whereas the profile page's sheet
    // would make every widget of a dialog under the card transparent and its buttons frameless.
    QFileDialog dialog(LuMainWindow::instance(), QStringLiteral("打开图片"),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), tr("Images (*.png *.jpg *.jpeg)"));
    dialog.setObjectName(QStringLiteral("openPictureDialog"));
    dialog.setViewMode(QFileDialog::List);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The dialog's filter goes by file name only; whether the file really loads as a picture is
    // tested in loadHeadPicture.
    loadHeadPicture(dialog.selectedFiles().first());
}

// The field must be enabled before setFocus, since a disabled widget cannot take the focus. The
// mark is set on unlocking, before anything is typed.
void LuPersonalInfoRoundRectWidget::unlockName(LuPersonalInfoItemWidget* item)
{
    item->lineEdit()->setEnabled(true);
    item->lineEdit()->setFocus();
    m_modified = true;
    closeBirthdayPopup();
    closeSexPopup();
}

void LuPersonalInfoRoundRectWidget::slot_nameCItemClicked()
{
    unlockName(m_nameCItem);
}

void LuPersonalInfoRoundRectWidget::slot_nameEItemClicked()
{
    unlockName(m_nameEItem);
}

void LuPersonalInfoRoundRectWidget::slot_dateItemClicked()
{
    if (m_birthdayPopup->isVisible()) {
        closeBirthdayPopup();
        return;
    }
    // The picker writes its parts into the birthday text by position, so it opens on a whole date.
    if (!QDate::fromString(m_dateItem->text(), QStringLiteral("yyyy.MM.dd")).isValid())
        m_dateItem->setText(QString::fromLatin1(s_defaultBirthday));
    // Opening the picker does not set m_modified, even when the default date was just filled in;
    // only a chosen part does.
    m_dateItem->setRightButtonPixmap(LuPixmapLibrary::pixmap(s_downPixmap));
    // The card may have moved since its last paint, so the pop-up is placed afresh before it comes
    // up.
    placeChildren();
    m_birthdayPopup->showDate(m_dateItem->text());
    m_birthdayPopup->raise();
    closeSexPopup();
}

void LuPersonalInfoRoundRectWidget::slot_sexItemClicked()
{
    if (m_sexPopup->isVisible()) {
        closeSexPopup();
        return;
    }
    // Any text other than 男, an empty row included, preselects LuSexFemale.
    m_sexPopup->setCurrentSex(m_sexItem->text() == QStringLiteral("男") ? LuSexMale : LuSexFemale);
    m_sexItem->setRightButtonPixmap(LuPixmapLibrary::pixmap(s_downPixmap));
    placeChildren();
    m_sexPopup->raise();
    m_sexPopup->show();
    closeBirthdayPopup();
}

// Choosing the sex already shown also sets m_modified.
void LuPersonalInfoRoundRectWidget::sexSelected(LuSexEnum sex)
{
    m_sexItem->setText(sex == LuSexMale ? QStringLiteral("男") : QStringLiteral("女"));
    m_sexItem->setRightButtonPixmap(LuPixmapLibrary::pixmap(s_headPixmap));
    m_sexPopup->hide();
    m_modified = true;
}

// Parts are replaced by position in "yyyy.MM.dd": month "12" turns "2018.01.01" into "2018.12.01".
// Each part must keep its full width. A month "3" would give "2018.3.01", and a day "15" written
// at position 8 would then make "2018.3.015". The pop-up stays open, so the parts can be chosen
// one after another.
void LuPersonalInfoRoundRectWidget::birthdayPartSelected(
    const QPair<LuPersonalInfoBirthdayDateSelectionNum, QString>& part)
{
    QString text = m_dateItem->text();
    switch (part.first) {
    case LuBirthdayYear:
        text.replace(0, 4, part.second);
        break;
    case LuBirthdayMonth:
        text.replace(5, 2, part.second);
        break;
    case LuBirthdayDay:
        text.replace(8, 2, part.second);
        break;
    }
    m_dateItem->setText(text);
    m_modified = true;
}

// The rows come first because the pop-ups are hung from the birthday and sex rows' new places.
void LuPersonalInfoRoundRectWidget::placeChildren()
{
    const float s = m_scale;
    const int rowWidth = int(786 * s);
    m_headItem->setGeometry(int(33 * s), int(37 * s), rowWidth, int(115 * s));
    const int rowsY[] = { 153, 256, 360, 464 };
    LuPersonalInfoItemWidget* rows[] = { m_nameCItem, m_nameEItem, m_dateItem, m_sexItem };
    for (int i = 0; i < 4; ++i)
        rows[i]->setGeometry(int(33 * s), int(rowsY[i] * s), rowWidth, int(101 * s));
    // Row places are relative to the card but the pop-up's are relative to the card's parent,
    // hence y(). At scale 1 this pop-up starts 360 + 101 - 18 = 443 below the card's top; the sex
    // pop-up starts at 555 and ends at 778, beyond the card's base height of 598.
    m_birthdayPopup->setGeometry(
        int(348 * s), y() + m_dateItem->y() + m_dateItem->height() - int(18 * s), int(545 * s), int(92 * s));
    m_sexPopup->setGeometry(
        int(547 * s), y() + m_sexItem->y() + m_sexItem->height() - int(10 * s), int(345 * s), int(223 * s));
}

void LuPersonalInfoRoundRectWidget::paintEvent(QPaintEvent* event)
{
    LuNRoundRectWidget::paintEvent(event);
    // The card has no resizeEvent of its own, so the rows get their places here or when a pop-up
    // opens.
    placeChildren();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const float s = m_scale;
    QPen pen(QColor(238, 238, 238), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    // Each line lies one design pixel above a row's top (153, 256, 360, 464) and spans the row
    // width, 33 to 819. These numbers must move together with rowsY.
    for (int y : { 152, 255, 359, 463 })
        painter.drawLine(int(33 * s), int(y * s), int(819 * s), int(y * s));
}

void LuPersonalInfoRoundRectWidget::hideEvent(QHideEvent* event)
{
    LuNRoundRectWidget::hideEvent(event);
    closeBirthdayPopup();
    closeSexPopup();
}

// Calls QWidget directly, passing over LuNRoundRectWidget. QWidget ignores the event, so the
// release goes on to the card's parent.
void LuPersonalInfoRoundRectWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
}
