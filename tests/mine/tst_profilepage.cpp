/*
 * Drives one live profile page, with its card and birthday picker, against a local service and
 * compares what the widgets show, what the picker reports and what a save sends. Page, card and
 * picker are built once and reused across cases, so init() puts the stored record, the service's
 * logs and the report list back to a known state before each row. The picker's signals gather in
 * the report list, which open() empties before it shows a date. Saves are judged by waiting for
 * the controller's finish signal and then reading the JSON body the service received. Message
 * boxes and file dialogs block the call that opens them, so their answer is queued beforehand.
 */
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

#include "app/luapplication.h"
#include "app/lumainwindow.h"
#include "core/lupathmanager.h"
#include "core/luserversettings.h"
#include "core/luutils.h"
#include "homeworkroutes.h"
#include "localservice.h"
#include "mine/lubirthdaydateselection.h"
#include "mine/lupersonalinfoitemwidget.h"
#include "mine/lupersonalinforoundrectwidget.h"
#include "mine/lusexchoosewidget.h"
#include "mine/lustudentminecontroller.h"
#include "mine/lustudentmineinformationwidget.h"
#include "mineroutes.h"
#include "model/lustudentdatamanager.h"
#include "studentroutes.h"
#include "support/messageboxdriver.h"
#include "support/picturecheck.h"
#include "widgets/luimageview.h"
#include "widgets/lumessagebox.h"
#include "widgets/luntitlewidget.h"

using lutest::LocalService;
using lutest::MineRoutes;
using lutest::StudentRoutes;

namespace {

// The id must be the one init() puts into the stored record: the cases look up the body of a save
// under this path.
const QString s_profilePath = QStringLiteral("/qm-common/user/%1").arg(StudentRoutes::s_sampleStudentId);
// Watched for silence: a save whose picture did not change must leave no request here.
const QString s_uploadPath = QStringLiteral("/file/upload");

using Reports = QList<QPair<int, QString>>;

// Writes a 32 by 32 red PNG into the temporary folder, replacing one of the same name. An empty
// path tells the caller that the write failed.
QString pngFile(const QString& name)
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = QDir::temp().filePath(name);
    return image.save(path, "PNG") ? path : QString();
}

// Joins the entries with commas, so a caller can pick some of them by position with section(). An
// empty box gives an empty string.
QString itemTexts(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts.join(QLatin1Char(','));
}

} // namespace

// The profile page, its card and the birthday picker: the picker's boxes and reports, the name
// rules, the sex pop-up, the save with its checks and the discard question, the head picture.
class TestProfilePage : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the cases, and init() again before each row of a data table.
    void initTestCase();
    void init();
    // A slot ending in _data fills the table for the slot of the same name, which then runs once
    // per row.
    void daysInMonth_data();
    void daysInMonth();
    void yearsRunFrom2000ToThisYear();
    void openingReports_data();
    void openingReports();
    void choicesKeepTheDayValid_data();
    void choicesKeepTheDayValid();
    void februaryFollowsTheShownYear();
    void nameRules_data();
    void nameRules();
    void sexPopupHitTest_data();
    void sexPopupHitTest();
    void saveChecks_data();
    void saveChecks();
    void unreadableBirthdayIsNeverSent();
    void storedNamesAreSentWhole_data();
    void storedNamesAreSentWhole();
    void pickerOpensOnAWholeDate();
    void pickerListsShowFiveReadableEntries_data();
    void pickerListsShowFiveReadableEntries();
    void birthdayShowsWhole();
    void discardRestoresTheSavedPicture();
    void pictureDialogListsPictures();
    void pictureFilesThatAreRefused_data();
    void pictureFilesThatAreRefused();
    void headPictureIsCutToItsSquare();
    void pictureDialogSpeaksChinese();

private:
    // Shows a date in the picker and returns the reports that this opening alone caused.
    Reports open(const QString& text);
    // Picks an entry by its full text, suffix included, such as "04 月".
    void choose(QComboBox* box, const QString& text);

    // Declared before the two route objects built on it, so it is destroyed after them.
    LocalService m_service;
    std::unique_ptr<lutest::HomeworkRoutes> m_homework;
    std::unique_ptr<MineRoutes> m_mine;
    // Created in initTestCase(). The card is taken from the page and the picker from the card, so
    // neither is created or deleted here.
    LuStudentMineInformationWidget* m_page = nullptr;
    LuPersonalInfoRoundRectWidget* m_card = nullptr;
    LuBirthdayDateSelection* m_picker = nullptr;
    // Part number and digits of each picker signal, in the order they came. The order matters,
    // because several cases check that the day comes last.
    Reports m_reports;
};

// Order counts here: the routes are installed and the service started before its address goes into
// the settings, and the settings are written before the main window and the page are created.
void TestProfilePage::initTestCase()
{
    StudentRoutes::install(m_service);
    m_homework = std::make_unique<lutest::HomeworkRoutes>(m_service);
    m_mine = std::make_unique<MineRoutes>(m_service);
    QVERIFY(m_service.start());
    // The relative name resolves against the working directory. Each sync() writes the values to
    // disk, where code that opens the file with a QSettings of its own can read them.
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("App/ServerModel"), 0);
    settings.sync();
    settings.setValue(LuServerSettings::serverGroup() + QStringLiteral("/serverApi"), m_service.baseUrl());
    settings.sync();
    LuPathManager::instance();
    // As the start-up does, so that the texts come out in the faces they were laid out for.
    LuUtils::substituteUiFonts();
    LuMainWindow::instance()->resize(1280, 720);
    m_page = new LuStudentMineInformationWidget;
    m_page->resize(1345, 1020);
    m_page->show();
    // Visibility checks and grabs later on rely on a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_page));
    m_card = m_page->personalInfoWidget();
    m_picker = m_card->birthdayPopup();
    // Stays connected for the whole run. The part is stored as an int so that a report compares
    // directly with qMakePair(int(...), ...).
    connect(m_picker, &LuBirthdayDateSelection::signBirthdayDateSelection, this,
        [this](const QPair<LuPersonalInfoBirthdayDateSelectionNum, QString>& part) {
            m_reports.append({ int(part.first), part.second });
        });
}

// Resets what a previous row may have left behind. The report list is emptied last, so anything
// the picker reports during the reset is dropped too.
void TestProfilePage::init()
{
    m_service.clearRequests();
    m_service.clearScripts();
    // A pop-up left open by an earlier case would turn the next click on its row into a close,
    // since the same button opens and closes it.
    m_card->closeBirthdayPopup();
    m_card->closeSexPopup();
    UserData user;
    user.id = StudentRoutes::s_sampleStudentId;
    user.cnName = QStringLiteral("小明");
    user.enName = QStringLiteral("Tom");
    // Several cases count on this date without setting it: the row reads "2014.06.01", and the
    // picker opens on 2014, 06 and 01.
    user.birDate = QDateTime(QDate(2014, 6, 1), QTime(0, 0));
    user.sex = 1;
    user.portrait = m_service.baseUrl() + QStringLiteral("/mine-media/portrait.png");
    user.accessToken = LocalService::sampleToken();
    LuStudentDataManager::instance()->setUserData(user);
    // Sends the page through a hide and a show with the fresh record already in place.
    m_page->hide();
    m_page->show();
    m_reports.clear();
}

// Hiding first empties the boxes, so each opening fills them anew. The list is cleared after the
// hide and before showDate(), which leaves just the reports of this opening.
Reports TestProfilePage::open(const QString& text)
{
    m_picker->hide();
    m_reports.clear();
    m_picker->showDate(text);
    return m_reports;
}

// A text that is not in the box fails the test and leaves the box as it was. Choosing the entry
// already shown changes no index, so the box signals no change.
void TestProfilePage::choose(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
}

// Covers both month lengths, the leap-year rule and input outside the calendar. Year and month are
// strings, in the digits the picker reports.
void TestProfilePage::daysInMonth_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<int>("days");
    QTest::newRow("January") << "2019"
                             << "01" << 31;
    QTest::newRow("April") << "2019"
                           << "04" << 30;
    QTest::newRow("June") << "2019"
                          << "06" << 30;
    QTest::newRow("September") << "2019"
                               << "09" << 30;
    QTest::newRow("November") << "2019"
                              << "11" << 30;
    QTest::newRow("December") << "2019"
                              << "12" << 31;
    QTest::newRow("February 2019") << "2019"
                                   << "02" << 28;
    QTest::newRow("February 2020") << "2020"
                                   << "02" << 29;
    // The two century years part the leap rule: 2000 divides by 400 and has a 29th, while 2100
    // divides by 100 but not by 400 and has none.
    QTest::newRow("February 2000") << "2000"
                                   << "02" << 29;
    QTest::newRow("February 2100") << "2100"
                                   << "02" << 28;
    // A month outside 01 to 12 has no days, so the answer is 0 rather than a guess such as 30 or
    // 31.
    QTest::newRow("no month") << "2019"
                              << "13" << 0;
    QTest::newRow("no year counts as 0, a leap year") << ""
                                                      << "02" << 29;
}

// Calls the function on the class, without a picker, so no box or earlier opening can influence
// the result.
void TestProfilePage::daysInMonth()
{
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(int, days);
    QCOMPARE(LuBirthdayDateSelection::daysInMonth(year, month), days);
}

void TestProfilePage::yearsRunFrom2000ToThisYear()
{
    open(QStringLiteral("2018.01.01"));
    const QComboBox* years = m_picker->yearBox();
    // Both ends are in the list, hence the + 1: in a year 2024 it would hold 2024 - 2000 + 1 = 25
    // entries.
    QCOMPARE(years->count(), QDate::currentDate().year() - 2000 + 1);
    QCOMPARE(years->itemText(0), QStringLiteral("2000年"));
    QCOMPARE(years->itemText(years->count() - 1), QStringLiteral("%1年").arg(QDate::currentDate().year()));
    // Months and days have two digits and a space before the suffix, years have no space. choose()
    // needs exactly these texts.
    QCOMPARE(itemTexts(m_picker->monthBox()).section(QLatin1Char(','), 0, 1), QStringLiteral("01 月,02 月"));
    // Months and days start at 1 and indexes at 0, so index 11 is month 12 and index 9 below is
    // day 10.
    QCOMPARE(m_picker->monthBox()->itemText(11), QStringLiteral("12 月"));
    QCOMPARE(m_picker->dayBox()->itemText(9), QStringLiteral("10 日"));
    // The limit on the dropped-down list. pickerListsShowFiveReadableEntries() measures whether
    // the list on screen keeps to it.
    QCOMPARE(m_picker->yearBox()->maxVisibleItems(), 5);
    // Hidden, the boxes are emptied.
    m_picker->hide();
    QCOMPARE(m_picker->yearBox()->count(), 0);
}

// An empty year or month means that the opening must not report that part. The last column is the
// length of the day list, which depends on year and month together: February 2016 gives 29.
void TestProfilePage::openingReports_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("day");
    QTest::addColumn<int>("days");
    // January is the month box's first item, so no month is reported.
    QTest::newRow("start text") << "2018.01.01"
                                << "2018"
                                << ""
                                << "01" << 31;
    QTest::newRow("whole date") << "2016.02.15"
                                << "2016"
                                << "02"
                                << "15" << 29;
    // Out of the list: the year box stays on 2000 and reports nothing.
    QTest::newRow("year before 2000") << "1998.07.20"
                                      << ""
                                      << "07"
                                      << "20" << 31;
    QTest::newRow("year after this one") << "2999.11.30"
                                         << ""
                                         << "11"
                                         << "30" << 30;
}

// Checks which parts an opening reports, with the digits alone and no suffix. If a part were
// reported twice, the later value would count.
void TestProfilePage::openingReports()
{
    QFETCH(QString, text);
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(QString, day);
    QFETCH(int, days);
    const Reports got = open(text);
    // Both start empty and stay so when no report comes, which is what an empty column in the
    // table expects.
    QString reportedYear;
    QString reportedMonth;
    for (const auto& report : got) {
        if (report.first == LuBirthdayYear)
            reportedYear = report.second;
        if (report.first == LuBirthdayMonth)
            reportedMonth = report.second;
    }
    QCOMPARE(reportedYear, year);
    QCOMPARE(reportedMonth, month);
    // Every opening ends on the day, so the card counts it as an edit.
    QVERIFY(!got.isEmpty());
    QCOMPARE(got.last(), qMakePair(int(LuBirthdayDay), day));
    // The day list follows the asked month even when the year is not in the year box: November
    // 2999 still gives 30.
    QCOMPARE(m_picker->dayBox()->count(), days);
}

// The rule behind the rows: a day that exists in the new month is kept, one that does not falls
// back to 01 and not to the month's last day. So January 31 becomes April 01, while January 30
// becomes April 30.
void TestProfilePage::choicesKeepTheDayValid_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("day");
    QTest::newRow("31st, then April") << "2019.01.31"
                                      << "month"
                                      << "04 月" << 30 << "01";
    QTest::newRow("30th, then April") << "2019.01.30"
                                      << "month"
                                      << "04 月" << 30 << "30";
    QTest::newRow("Feb 29 2020, then 2019") << "2020.02.29"
                                            << "year"
                                            << "2019年" << 28 << "01";
    QTest::newRow("Feb 15 2019, then 2016") << "2019.02.15"
                                            << "year"
                                            << "2016年" << 29 << "15";
    QTest::newRow("Mar 29 2019, then February") << "2019.03.29"
                                                << "month"
                                                << "02 月" << 28 << "01";
    QTest::newRow("Mar 29 2020, then February") << "2020.03.29"
                                                << "month"
                                                << "02 月" << 29 << "29";
}

void TestProfilePage::choicesKeepTheDayValid()
{
    QFETCH(QString, start);
    QFETCH(QString, box);
    QFETCH(QString, choice);
    QFETCH(int, days);
    QFETCH(QString, day);
    // The picker does not report January, so the row has to hold the start date beforehand.
    // Otherwise it would still hold init()'s 2014.06.01, and nothing in the reports would tell it
    // the month.
    m_card->birthdayItem()->setText(start);
    open(start);
    // Opening by itself must not alter the date, even though the year and day reports pass through
    // the card.
    QCOMPARE(m_card->birthdayItem()->text(), start);
    // Drops the reports of the opening, so those checked below can only come from the choice.
    m_reports.clear();
    choose(box == QLatin1String("year") ? m_picker->yearBox() : m_picker->monthBox(), choice);
    QCOMPARE(m_picker->dayBox()->count(), days);
    // The entry reads like "01 日"; its first two characters are the digits that the report
    // carries.
    QCOMPARE(m_picker->dayBox()->currentText().left(2), day);
    QVERIFY(!m_reports.isEmpty());
    // A day that survives the change is reported again too: in the row that goes from January 30
    // to April, the last report must be day 30.
    QCOMPARE(m_reports.last(), qMakePair(int(LuBirthdayDay), day));
    // The card holds the whole date the picker shows.
    const QString expected = box == QLatin1String("year")
        ? QString(choice.left(4) + start.mid(4, 4) + day)
        : QString(start.left(5) + choice.left(2) + QLatin1Char('.') + day);
    // Traced for the year case: "2020.02.29" with "2019年" gives "2019" + ".02." + "01", so
    // 2019.02.01. For the month case, "2019.01.31" with "04 月" gives "2019." + "04" + "." + "01",
    // so 2019.04.01.
    QCOMPARE(m_card->birthdayItem()->text(), expected);
    QVERIFY(m_card->isModified());
}

// Guards against a year left over from an earlier opening. Each half opens one date first and a
// second one after it, and the length of February tells which year the picker used.
void TestProfilePage::februaryFollowsTheShownYear()
{
    // An earlier opening chose 2019; this one shows February of 2000, the list's first year, whose
    // box reports nothing. February still has the 29 days of 2000.
    open(QStringLiteral("2019.03.01"));
    // A leftover 2019 would give 28 days here, so the 29 below can only come from 2000.
    open(QStringLiteral("2000.02.10"));
    QCOMPARE(m_picker->yearBox()->currentIndex(), 0);
    QCOMPARE(m_picker->dayBox()->count(), 29);
    QCOMPARE(m_picker->dayBox()->currentText(), QStringLiteral("10 日"));
    // A year before the list keeps its own February: the box shows 2000, the card keeps 1998, whose
    // February has no 29th.
    open(QStringLiteral("2016.03.01"));
    // The earlier 2016 and the shown 2000 are both leap years with 29 days. The 28 below therefore
    // proves that the asked year 1998 is the one used.
    open(QStringLiteral("1998.02.10"));
    QCOMPARE(m_picker->yearBox()->currentIndex(), 0);
    QCOMPARE(m_picker->dayBox()->count(), 28);
}

// The flag picks the name row. A refused character is dropped and typing goes on, so "Tom Lee"
// ends as "TomLee" and not as "Tom". The Chinese row keeps at most 5 characters, the English one
// at most 10, where digits and the underscore are allowed.
void TestProfilePage::nameRules_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("Chinese name") << true << "王小明"
                                  << "王小明";
    QTest::newRow("Chinese refuses Latin") << true << "王a"
                                           << "王";
    QTest::newRow("Chinese refuses digits") << true << "王1"
                                            << "王";
    QTest::newRow("Chinese stops at five") << true << "一二三四五六"
                                           << "一二三四五";
    QTest::newRow("English name") << false << "Tom_2"
                                  << "Tom_2";
    QTest::newRow("English refuses Chinese") << false << "Tom王"
                                             << "Tom";
    QTest::newRow("English refuses spaces") << false << "Tom Lee"
                                            << "TomLee";
    QTest::newRow("English stops at ten") << false << "abcdefghijk"
                                          << "abcdefghij";
}

// Checks the name rules by typing, then the question asked on leaving with edits, then the reset
// by a new record.
void TestProfilePage::nameRules()
{
    QFETCH(bool, chinese);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    LuPersonalInfoItemWidget* row = chinese ? m_card->chineseNameItem() : m_card->englishNameItem();
    QVERIFY(!row->lineEdit()->isEnabled());
    QVERIFY(!m_card->isModified());
    // The click alone already counts as an edit: the card is marked as modified before a single
    // character is typed.
    row->rightButton()->click();
    QVERIFY(row->lineEdit()->isEnabled());
    QVERIFY(m_card->isModified());
    row->lineEdit()->clear();
    // One character at a time, as a keyboard would deliver them, so that a refused character
    // cannot take its allowed neighbours with it.
    for (const QChar c : typed)
        row->lineEdit()->insert(QString(c));
    QCOMPARE(row->text(), kept);
    // Leaving with the mark asks; "取消" keeps the page and the edits.
    QSignalSpy back(m_page, &LuStudentMineInformationWidget::sigBackClicked);
    LuMessageBoxView seen;
    // Queued before the call below, which does not return until the box is answered. Mind the
    // names: confirmButton carries "取消" and stays on the page, while cancelButton carries "放弃" and
    // leaves it.
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("confirmButton"), [&](LuMessageBox* box) { seen = LuMessageBoxDriver::read(box); });
    m_page->titleLeftButtonClicked();
    QCOMPARE(seen.text, QStringLiteral("是否放弃个人信息的修改？"));
    QCOMPARE(seen.confirmCaption, QStringLiteral("取消"));
    QCOMPARE(seen.cancelCaption, QStringLiteral("放弃"));
    // No signal means the page was not left.
    QCOMPARE(back.size(), 0);
    QCOMPARE(row->text(), kept);
    // A new record refills the card and clears the mark.
    LuStudentDataManager::instance()->setUserData(LuStudentDataManager::instance()->userData());
    QVERIFY(!m_card->isModified());
    // The page is shared, and the next row begins by checking that the field is disabled.
    row->lineEdit()->setEnabled(false);
}

// 1 is the upper choice and 2 the lower one; 0 means that no signal may come. The middle point at
// 108 belongs to the upper choice, so there is no dead strip there.
void TestProfilePage::sexPopupHitTest_data()
{
    QTest::addColumn<double>("designY");
    QTest::addColumn<int>("sex");
    QTest::newRow("upper choice") << 60.0 << 1;
    QTest::newRow("between the two") << 108.0 << 1;
    QTest::newRow("lower choice") << 150.0 << 2;
    QTest::newRow("above both") << 20.0 << 0;
    QTest::newRow("below both") << 200.0 << 0;
}

// Uses a pop-up of its own, not the card's, so no row of the card reacts to the signal.
void TestProfilePage::sexPopupHitTest()
{
    QFETCH(double, designY);
    QFETCH(int, sex);
    LuSexChooseWidget popup;
    // The y values of the table are passed on as widget pixels, so they hold for this size.
    popup.resize(345, 223);
    int reported = 0;
    connect(&popup, &LuSexChooseWidget::sigClicked, this, [&](LuSexEnum value) { reported = value; });
    // Just a release is sent, without a press, so the choice has to be made on the release.
    QTest::mouseRelease(&popup, Qt::LeftButton, {}, QPoint(100, int(designY)));
    QCOMPARE(reported, sex);
    // A hit is only reported. The pop-up's own value stays 1 even after the lower choice, so
    // showing the new sex is up to whoever receives the signal.
    QCOMPARE(popup.currentSex(), 1);
}

// An empty notice means that the save must go through, and sentSex counts only then. The dates
// around today are computed at run time, because the limit moves: today is allowed, tomorrow is
// refused.
void TestProfilePage::saveChecks_data()
{
    QTest::addColumn<QString>("cnName");
    QTest::addColumn<QString>("birthday");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("sentSex");
    const QDate today = QDate::currentDate();
    QTest::newRow("today") << "小明" << today.toString(QStringLiteral("yyyy.MM.dd")) << "女" << QString() << 2;
    QTest::newRow("tomorrow") << "小明" << today.addDays(1).toString(QStringLiteral("yyyy.MM.dd")) << "男"
                              << "日期超过今天了，请重新选择！" << 0;
    QTest::newRow("no Chinese name") << ""
                                     << "2014.06.01"
                                     << "男"
                                     << "中文名和英文名不能为空！" << 0;
    // The sex is optional, unlike the names: the save goes through without a notice and is read
    // back as 0.
    QTest::newRow("no sex") << "小明"
                            << "2014.06.01"
                            << "" << QString() << 0;
    QTest::newRow("boy") << "小明"
                         << "2014.06.01"
                         << "男" << QString() << 1;
}

// A row either ends at the notice, with nothing sent, or runs through to the JSON body.
void TestProfilePage::saveChecks()
{
    QFETCH(QString, cnName);
    QFETCH(QString, birthday);
    QFETCH(QString, sex);
    QFETCH(QString, notice);
    QFETCH(int, sentSex);
    m_card->chineseNameItem()->setText(cnName);
    m_card->birthdayItem()->setText(birthday);
    m_card->sexItem()->setText(sex);
    LuMessageBoxView seen;
    // The driver is armed just for rows that expect a notice, and before the save, because the
    // notice holds up saveButtonClicked() until it is answered.
    if (!notice.isEmpty())
        LuMessageBoxDriver::pressWhenShown(
            QStringLiteral("wideButton"), [&](LuMessageBox* box) { seen = LuMessageBoxDriver::read(box); });
    // Set up before the save, so the finish signal cannot slip by unseen.
    QSignalSpy saved(LuStudentMineController::instance(), &LuStudentMineController::sigUploadUserInformationFinished);
    m_page->saveButtonClicked();
    if (!notice.isEmpty()) {
        QCOMPARE(seen.text, notice);
        QCOMPARE(seen.wideCaption, QStringLiteral("确认"));
        // Gives a request sent by mistake time to arrive; without the wait, a count of 0 would
        // prove little.
        QTest::qWait(100);
        QCOMPARE(m_service.requestsTo(s_profilePath).size(), 0);
        // The refused date is replaced by the stored one, so the row does not go on showing
        // tomorrow. Rows that already use the stored date would show nothing here.
        if (birthday != QLatin1String("2014.06.01"))
            QCOMPARE(m_card->birthdayItem()->text(), QStringLiteral("2014.06.01"));
        return;
    }
    QVERIFY(saved.wait());
    // first() needs at least one request, which the wait above ensures, and init() has cleared
    // older ones, so this is the body of this very save.
    const QJsonObject body = QJsonDocument::fromJson(m_service.requestsTo(s_profilePath).first().body).object();
    QCOMPARE(body.value(QStringLiteral("sex")).toInt(), sentSex);
    // The row shows dots and the body carries dashes: 2014.06.01 is sent as 2014-06-01.
    QCOMPARE(body.value(QStringLiteral("birDate")).toString(),
        QDate::fromString(birthday, QStringLiteral("yyyy.MM.dd")).toString(QStringLiteral("yyyy-MM-dd")));
    // The picture did not change: no upload, no portrait.
    QVERIFY(!body.contains(QStringLiteral("portrait")));
    QCOMPARE(m_service.requestsTo(s_uploadPath).size(), 0);
}

// Stored names may be longer than the fields can show. A name nobody edited must be sent as stored
// and not as cut by its field; an empty typed column means that no name is edited.
void TestProfilePage::storedNamesAreSentWhole_data()
{
    QTest::addColumn<QString>("cnName");
    QTest::addColumn<QString>("enName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sentCnName");
    QTest::addColumn<QString>("sentEnName");
    QTest::newRow("six Chinese characters") << "欧阳小明明明"
                                            << "Tom" << QString() << "欧阳小明明明"
                                            << "Tom";
    QTest::newRow("eleven letters") << "小明"
                                    << "Christopher" << QString() << "小明"
                                    << "Christopher";
    // The field shows "欧阳小明明", the first 5 of 6 characters. Backspace leaves "欧阳小明", and typing
    // "华" makes "欧阳小明华", which is sent as it stands. The English name was not touched and keeps
    // all 11 letters.
    QTest::newRow("Chinese name edited") << "欧阳小明明明"
                                         << "Christopher"
                                         << "华"
                                         << "欧阳小明华"
                                         << "Christopher";
}

void TestProfilePage::storedNamesAreSentWhole()
{
    QFETCH(QString, cnName);
    QFETCH(QString, enName);
    QFETCH(QString, typed);
    QFETCH(QString, sentCnName);
    QFETCH(QString, sentEnName);
    // Starts from the record of init(), so id, token and birthday stay valid and just the names
    // differ.
    UserData user = LuStudentDataManager::instance()->userData();
    user.cnName = cnName;
    user.enName = enName;
    LuStudentDataManager::instance()->setUserData(user);
    // The fields hold at most 5 and 10 characters.
    QCOMPARE(m_card->chineseNameItem()->text(), cnName.left(5));
    QCOMPARE(m_card->englishNameItem()->text(), enName.left(10));
    if (!typed.isEmpty()) {
        m_card->chineseNameItem()->rightButton()->click();
        QLineEdit* field = m_card->chineseNameItem()->lineEdit();
        // Moves the cursor to the end without selecting, so backspace removes exactly the last
        // character.
        field->end(false);
        field->backspace();
        field->insert(typed);
    }
    // Only the sex changes.
    m_card->sexItem()->setText(QStringLiteral("女"));
    QSignalSpy saved(LuStudentMineController::instance(), &LuStudentMineController::sigUploadUserInformationFinished);
    m_page->saveButtonClicked();
    QVERIFY(saved.wait());
    const QJsonObject body = QJsonDocument::fromJson(m_service.requestsTo(s_profilePath).first().body).object();
    QCOMPARE(body.value(QStringLiteral("sex")).toInt(), 2);
    QCOMPARE(body.value(QStringLiteral("cnName")).toString(), sentCnName);
    QCOMPARE(body.value(QStringLiteral("enName")).toString(), sentEnName);
    // The record stored after the save keeps them too.
    QCOMPARE(LuStudentDataManager::instance()->userData().cnName, sentCnName);
    QCOMPARE(LuStudentDataManager::instance()->userData().enName, sentEnName);
}

// Covers two cases: a record without a birthday leaves the row empty, and a row text that is no
// whole date does not block the save but gives way to the stored date.
void TestProfilePage::unreadableBirthdayIsNeverSent()
{
    UserData user = LuStudentDataManager::instance()->userData();
    user.birDate = QDateTime();
    LuStudentDataManager::instance()->setUserData(user);
    QCOMPARE(m_card->birthdayItem()->text(), QString());
    // Differs from init()'s date, so the value sent below must come from the record stored last.
    user.birDate = QDateTime(QDate(2013, 9, 9), QTime(0, 0));
    LuStudentDataManager::instance()->setUserData(user);
    m_card->birthdayItem()->setText(QStringLiteral("2013.9"));
    QSignalSpy saved(LuStudentMineController::instance(), &LuStudentMineController::sigUploadUserInformationFinished);
    m_page->saveButtonClicked();
    QVERIFY(saved.wait());
    const QJsonObject body = QJsonDocument::fromJson(m_service.requestsTo(s_profilePath).first().body).object();
    QCOMPARE(body.value(QStringLiteral("birDate")).toString(), QStringLiteral("2013-09-09"));
}

// Starts from a record without a birthday, then follows the pop-up through opening, choosing and
// closing.
void TestProfilePage::pickerOpensOnAWholeDate()
{
    UserData user = LuStudentDataManager::instance()->userData();
    user.birDate = QDateTime();
    LuStudentDataManager::instance()->setUserData(user);
    QCOMPARE(m_card->birthdayItem()->text(), QString());
    m_card->birthdayItem()->rightButton()->click();
    QVERIFY(m_picker->isVisible());
    // Opening counts as an edit and leaves a whole date in the row.
    QVERIFY(m_card->isModified());
    QCOMPARE(m_card->birthdayItem()->text(), QStringLiteral("2018.01.01"));
    // Only the month is chosen; year and day come from the start date that the opening wrote into
    // the row.
    choose(m_picker->monthBox(), QStringLiteral("02 月"));
    QCOMPARE(m_card->birthdayItem()->text(), QStringLiteral("2018.02.01"));
    // The sex pop-up closes the birthday pop-up, and the other way round.
    m_card->sexItem()->rightButton()->click();
    QVERIFY(m_card->sexPopup()->isVisible());
    QVERIFY(!m_picker->isVisible());
    m_card->birthdayItem()->rightButton()->click();
    QVERIFY(!m_card->sexPopup()->isVisible());
    QVERIFY(m_picker->isVisible());
    // A second click on the same row closes its own pop-up.
    m_card->birthdayItem()->rightButton()->click();
    QVERIFY(!m_picker->isVisible());
}

// The number picks the box. The expected texts are the parts of init()'s date, 2014.06.01.
void TestProfilePage::pickerListsShowFiveReadableEntries_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("current");
    QTest::newRow("years") << 0 << "2014年";
    QTest::newRow("months") << 1 << "06 月";
    QTest::newRow("days") << 2 << "01 日";
}

void TestProfilePage::pickerListsShowFiveReadableEntries()
{
    QFETCH(int, box);
    QFETCH(QString, current);
    // init() has closed the pop-ups, so this click opens the picker.
    m_card->birthdayItem()->rightButton()->click();
    QVERIFY(m_picker->isVisible());
    QComboBox* combo = box == 0 ? m_picker->yearBox() : box == 1 ? m_picker->monthBox() : m_picker->dayBox();
    QCOMPARE(combo->currentText(), current);
    combo->showPopup();
    // The checks below return from the function when they fail. The guard closes the list on those
    // paths too, so it does not stay open into the next row.
    auto close = qScopeGuard([combo] { combo->hidePopup(); });
    QAbstractItemView* list = combo->view();
    // The list lives in a window of its own and may take a moment to appear, so it is polled. The
    // height is measured on that window as well.
    QTRY_VERIFY(list->window()->isVisible());
    // A short list under the box, not a column over the screen: five entries at most, the current
    // one among them.
    const QRect row = list->visualRect(list->currentIndex());
    // With a height of 0 the limit below would be 0 too, and its failure would say nothing about
    // the number of entries.
    QVERIFY(row.height() > 0);
    // Less than six rows leaves room for five and the list's border: with rows of 40 pixels the
    // window must stay under 240, of which five rows take 200.
    QVERIFY2(list->window()->height() < 6 * row.height(),
        qPrintable(QStringLiteral("%1 for rows of %2").arg(list->window()->height()).arg(row.height())));
    QVERIFY(list->viewport()->rect().contains(row));
    // The current entry reads white on the selection blue.
    const QImage picture = list->viewport()->grab().toImage();
    // The ground must fill more than half of the row. Letters cover far less, so for white just
    // over 2% is enough.
    QVERIFY2(LuPictureCheck::colourShare(picture, row, QColor(87, 165, 231)) > 0.5,
        qPrintable(QString::number(LuPictureCheck::colourShare(picture, row, QColor(87, 165, 231)))));
    QVERIFY(LuPictureCheck::colourShare(picture, row, Qt::white, 30) > 0.02);
}

// Works on a picture of the card, because text() would return the whole date even if the field
// showed a part of it.
void TestProfilePage::birthdayShowsWhole()
{
    QCOMPARE(m_card->birthdayItem()->text(), QStringLiteral("2014.06.01"));
    QLineEdit* field = m_card->birthdayItem()->lineEdit();
    const QImage picture = m_card->grab().toImage();
    // The field's place in the coordinates of the card, since the picture was taken of the card.
    const QRect box(field->mapTo(m_card, QPoint(0, 0)), field->size());
    // One pixel left of the field at half its height: the card's ground, which the text is told
    // apart from.
    const QColor card = picture.pixelColor(box.left() - 1, box.center().y());
    // All ten characters inside the field: a text too wide for it scrolls and loses its first digit
    // at the field's left edge.
    const QRect ink = LuPictureCheck::inkBounds(picture, box, card);
    // A few stray pixels would also lie within the field, so the ink has to span more than half
    // its width.
    QVERIFY(ink.width() > box.width() / 2);
    QString seen;
    // The temporary stream is gone at the end of the statement, so the message is complete when
    // QVERIFY2 uses it.
    QDebug(&seen) << "text" << ink << "in" << box;
    // Shrunk by one pixel on each side: ink that reaches the field's border counts as cut off.
    QVERIFY2(box.adjusted(1, 1, -1, -1).contains(ink), qPrintable(seen));
}

// Chooses a picture, leaves with "放弃" and then saves. The save shows whether the choice was
// dropped entirely or only vanished from view.
void TestProfilePage::discardRestoresTheSavedPicture()
{
    LuImageView* head = m_card->headItem()->imageView();
    const QString picture = pngFile(QStringLiteral("chosen.png"));
    QVERIFY(m_card->loadHeadPicture(picture));
    QCOMPARE(head->imagePath(), picture);
    QVERIFY(m_card->isModified());
    QSignalSpy back(m_page, &LuStudentMineInformationWidget::sigBackClicked);
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("cancelButton"));
    m_page->titleLeftButtonClicked();
    // Exactly one signal: this time the page is left, unlike in nameRules(), where the other
    // button is pressed.
    QCOMPARE(back.size(), 1);
    QVERIFY(head->imagePath() != picture);
    // A later save sends no picture.
    QSignalSpy saved(LuStudentMineController::instance(), &LuStudentMineController::sigUploadUserInformationFinished);
    m_page->saveButtonClicked();
    QVERIFY(saved.wait());
    // A chosen file still waiting behind the restored view would be uploaded here.
    QCOMPARE(m_service.requestsTo(s_uploadPath).size(), 0);
    const QJsonObject body = QJsonDocument::fromJson(m_service.requestsTo(s_profilePath).first().body).object();
    QVERIFY(!body.contains(QStringLiteral("portrait")));
}

// The dialog has to start on the desktop folder by itself: the callback looks for the files there
// without changing folder.
void TestProfilePage::pictureDialogListsPictures()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QVERIFY(QDir().mkpath(folder));
    // QFile::copy() does not overwrite, so the folder must not hold a face.png yet.
    QVERIFY(QFile::copy(pngFile(QStringLiteral("face.png")), folder + QStringLiteral("/face.png")));
    // An empty file will do, as only its name matters: the filter must keep it out of the list.
    QFile(folder + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly);

    // The callback fills these by reference. They are read after the click on the head row
    // returns, when the dialog is closed.
    bool listed = false;
    bool framed = false;
    QStringList filters;
    QString title;
    // Qt's own dialog, read and answered from the event loop while the card waits in exec().
    QTimer::singleShot(0, this, [&] {
        // The dialog may not be up when the timer fires, so the callback runs the event loop for
        // up to 10 seconds until a modal file dialog appears.
        QFileDialog* dialog = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                return dialog != nullptr;
            },
            10000);
        if (!dialog)
            return;
        filters = dialog->nameFilters();
        title = dialog->windowTitle();
        // A dialog of its own look, whose buttons have their frames: the card's sheet would leave
        // only their captions on a transparent ground.
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (buttons && QTest::qWaitForWindowExposed(dialog)) {
            const QImage look = dialog->grab().toImage();
            QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
            const QRect box(cancel->mapTo(dialog, QPoint(0, 0)), cancel->size());
            // Three pixels left of the button, so the dialog's ground is sampled and not the
            // button's edge.
            const QColor ground = look.pixelColor(box.left() - 3, box.center().y());
            // A frame: the button's outermost rows and columns stand out from the ground around it.
            const double edgesOnGround
                = (LuPictureCheck::colourShare(look, QRect(box.left(), box.top(), box.width(), 1), ground)
                      + LuPictureCheck::colourShare(look, QRect(box.left(), box.bottom(), box.width(), 1), ground)
                      + LuPictureCheck::colourShare(look, QRect(box.left(), box.top(), 1, box.height()), ground)
                      + LuPictureCheck::colourShare(look, QRect(box.right(), box.top(), 1, box.height()), ground))
                / 4;
            // The average over the four edges: a bare caption leaves them all in the ground
            // colour, near 1, while a drawn frame brings the value towards 0.
            framed = edgesOnGround < 0.5;
        }
        // These object names belong to Qt's own dialog; a native one has no such children. Its
        // file model fills in the background, so the rows are waited for before they are read.
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        QStringList names;
        if (list) {
            (void)QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) > 0; }, 10000);
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
                names << list->model()->index(row, 0, list->rootIndex()).data().toString();
        }
        // Leaves the names in the log, since the check on listed can only say yes or no.
        qInfo() << "listed:" << names;
        listed = names.contains(QStringLiteral("face.png")) && !names.contains(QStringLiteral("notes.txt"));
        // As the student does: the name typed, then the dialog's open button.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(QStringLiteral("face.png"));
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
            buttons->button(QDialogButtonBox::Open)->click();
    });
    // Blocks until the callback has closed the dialog, which is why the timer is started first.
    m_card->headItem()->rightButton()->click();
    QCOMPARE(title, QStringLiteral("打开图片"));
    QVERIFY(framed);
    QCOMPARE(filters, QStringList { QStringLiteral("Images (*.png *.jpg *.jpeg)") });
    QVERIFY(listed);
    QCOMPARE(m_card->headItem()->imageView()->imagePath(), folder + QStringLiteral("/face.png"));
    QVERIFY(m_card->isModified());
}

// Only the kind is listed here; the test builds the file itself. In each case the loader must show
// its notice and change nothing.
void TestProfilePage::pictureFilesThatAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << "folder";
    QTest::newRow("too large") << "large";
    QTest::newRow("not a picture") << "text";
    QTest::newRow("device") << "device";
}

void TestProfilePage::pictureFilesThatAreRefused()
{
    QFETCH(QString, kind);
    QString path;
    if (kind == QLatin1String("folder")) {
        // A folder whose name ends like a picture, so the ending alone cannot decide.
        path = QDir::temp().filePath(QStringLiteral("pictures.png"));
        QDir().mkpath(path);
    } else if (kind == QLatin1String("large")) {
        path = QDir::temp().filePath(QStringLiteral("huge.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte over the limit. resize() sets the length without writing the content.
        QVERIFY(file.resize(LuPersonalInfoRoundRectWidget::s_maxPictureBytes + 1));
    } else if (kind == QLatin1String("text")) {
        path = QDir::temp().filePath(QStringLiteral("note.png"));
        // Closed at the end of this branch, so the text is on disk before the loader reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    } else {
        // A device that yields zeros without end and reports no size, so a limit on the file size
        // alone would not stop it.
        path = QStringLiteral("/dev/zero");
    }
    const QString shown = m_card->headItem()->imageView()->imagePath();
    LuMessageBoxView seen;
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("wideButton"), [&](LuMessageBox* box) { seen = LuMessageBoxDriver::read(box); });
    QVERIFY(!m_card->loadHeadPicture(path));
    QCOMPARE(seen.text, QStringLiteral("图片加载失败!"));
    QCOMPARE(m_card->headItem()->imageView()->imagePath(), shown);
    // A refused file is no edit, so leaving the page would not raise the question.
    QVERIFY(!m_card->isModified());
}

// Tells a centre cut from a squeeze: the cut of a 300 by 100 picture is the square from x = 100 to
// 199, which is all green.
void TestProfilePage::headPictureIsCutToItsSquare()
{
    // A wide picture: red, green and blue thirds. The head row shows the green middle at its own
    // proportions, so its left and right edges are green too.
    QImage wide(300, 100, QImage::Format_ARGB32);
    wide.fill(Qt::green);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            wide.setPixelColor(x, y, Qt::red);
            wide.setPixelColor(x + 200, y, Qt::blue);
        }
    }
    // PNG keeps colours exactly, so the pixels below can be compared for equality.
    const QString path = QDir::temp().filePath(QStringLiteral("wide-head.png"));
    QVERIFY(wide.save(path));
    QVERIFY(m_card->loadHeadPicture(path));
    const QImage shown = m_card->headItem()->imageView()->pixmap(Qt::ReturnByValue).toImage();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown.width(), shown.height());
    const int middle = shown.height() / 2;
    // One pixel in from each side. Had the whole picture been squeezed into the square, the left
    // would be red and the right blue.
    QCOMPARE(shown.pixelColor(1, middle), QColor(Qt::green));
    QCOMPARE(shown.pixelColor(shown.width() - 2, middle), QColor(Qt::green));
}

void TestProfilePage::pictureDialogSpeaksChinese()
{
    // Qt's own dialog, as the program's start-up leaves Qt: its buttons and labels in Chinese.
    QVERIFY(LuApplication::installQtTranslations());
    QString cancel;
    QString lookIn;
    QTimer::singleShot(0, this, [&] {
        QFileDialog* dialog = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                return dialog != nullptr;
            },
            10000);
        if (!dialog)
            return;
        // A button box or label that is not found leaves its string empty, and the comparisons at
        // the end then fail.
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
            cancel = buttons->button(QDialogButtonBox::Cancel)->text();
        if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel")))
            lookIn = label->text();
        // Ends the dialog without a choice, so the click below can return.
        dialog->reject();
    });
    m_card->headItem()->rightButton()->click();
    QCOMPARE(cancel, QStringLiteral("取消"));
    // Asks for at least one Chinese character and not for a fixed wording, unlike the cancel
    // caption.
    QVERIFY2(lookIn.contains(QRegularExpression(QStringLiteral("\\p{Han}"))), qPrintable(lookIn));
}

// Supplies main() with a QApplication, which widgets need. The class with Q_OBJECT is defined in
// this .cpp, so its moc code is included after it.
QTEST_MAIN(TestProfilePage)
#include "tst_profilepage.moc"
