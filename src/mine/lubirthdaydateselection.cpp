/*
 * Fills three drop-down boxes from a date text and turns each change of choice into a report of
 * one part and its digits. showDate stores the parts and shows the widget, showEvent fills the
 * lists and selects the rows, and hideEvent empties them again. The maps pair each row number with
 * its digits, to find the row of a value. A list is refilled with its box disconnected, so filling
 * reports nothing; setCurrentIndex does run the slot when the row changes. The year and month
 * slots may refill the days and then have to put the day back.
 */
#include "mine/lubirthdaydateselection.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPixmap>

#include "core/luutils.h"

namespace {

const char* const s_boxStyle
    = "QComboBox {background:rgb(255,255,255);border-left:%1px solid rgb(238,238,238);border-right:%2px solid "
      "rgb(238,238,238);border-top:%3px solid rgb(238,238,238);border-bottom:%4px solid "
      "rgb(238,238,238);border-top-left-radius:%5px;border-top-right-radius:%6px;border-bottom-left-radius:%7px;"
      "border-bottom-right-radius:%8px;font-family:Microsoft "
      "YaHei;font-size:%9px;padding-left:%10px;}QComboBox:checked "
      "{background:rgb(255,255,255);border:%11px solid #FFFEB840;border-radius:%12px;font-family:Microsoft "
      "YaHei;font-size:%13px;padding-left:%14px;}QComboBox::down-arrow {width:%15px;height:%16px;image: "
      "url(:/images/common/head.png);}QComboBox::down-arrow:checked {width:%17px;height:%18px;image: "
      "url(:/images/common/down.png);}QComboBox::drop-down {subcontrol-origin: margin;subcontrol-position: top "
      "right;right:%19px;width: %20px;border-left-width: %21px;border-left-color: gray;border-left-style: "
      "solid;border-top-right-radius: %22px;border-bottom-right-radius: %23px;}QComboBox QAbstractItemView "
      "{outline:0px;height: %24px;selection-background-color: #FF57A5E7;selection-color:rgb(255, 255, 255);background: "
      "rgb(255, 255, 255);border-radius:%25px;border:1px solid #d7dde8;}QComboBox QAbstractItemView::item "
      "{min-height: %26px;background:rgba(87,165,231,1);}QComboBox QAbstractItemView::item:hover"
      "{background:rgba(87,165,231,1);}QScrollBar:vertical{width:%27px;height:%28px;border-radius:%29px;border: %30px "
      "solid rgb(255,255,255);background-color:rgb(255,255,255);}QScrollBar::handle:vertical{width:%31px;min-height:"
      "%32px;border-radius:%33px;border:%34px solid #FFB7BCCF;background-color:#FFB7BCCF;}";

// Each box lists its items in a plain list under it rather than in a menu-like pop-up over it: only
// the list keeps to the five visible items and paints the current entry in the sheet's selection
// colours.
const char* const s_listPopupStyle = "QComboBox{combobox-popup:0;}";

QString real(float value)
{
    return QString::number(double(value));
}

QString twoDigits(int n)
{
    return n < 10 ? QStringLiteral("0%1").arg(n) : QString::number(n);
}

} // namespace

LuBirthdayDateSelection::LuBirthdayDateSelection(QWidget* parent)
    : LuNWidget(parent)
    , m_today(QDate::currentDate())
{
    setObjectName(QStringLiteral("LuBirthdayDateSelection"));
    setStyleSheet(QStringLiteral("background-color:transparent;"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(0);
    m_yearBox = new QComboBox(this);
    m_yearBox->setObjectName(QStringLiteral("yearBox"));
    m_monthBox = new QComboBox(this);
    m_monthBox->setObjectName(QStringLiteral("monthBox"));
    m_dayBox = new QComboBox(this);
    m_dayBox->setObjectName(QStringLiteral("dayBox"));
    for (QComboBox* box : { m_yearBox, m_monthBox, m_dayBox }) {
        m_layout->addWidget(box);
        box->setMaxVisibleItems(5);
        QWidget* popup = box->view()->window();
        popup->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
        popup->setAttribute(Qt::WA_TranslucentBackground);
    }
    connectBox(YearBox);
    connectBox(MonthBox);
    connectBox(DayBox);
}

// Adds a connection each time it is called, so a call on a connected box must follow
// disconnectBox, or one choice would run the slot twice.
void LuBirthdayDateSelection::connectBox(Box box)
{
    using Slot = void (LuBirthdayDateSelection::*)(const QString&);
    QComboBox* combo = box == YearBox ? m_yearBox : box == MonthBox ? m_monthBox : m_dayBox;
    const Slot slot = box == YearBox ? &LuBirthdayDateSelection::slotYearsComboBoxChanged
        : box == MonthBox            ? &LuBirthdayDateSelection::slotMonthsComboBoxChanged
                                     : &LuBirthdayDateSelection::slotDaysComboBoxChanged;
    // Clearing a box gives index -1, which has no text to pass on. The third argument, this, makes
    // the widget the receiver, which is what lets disconnectBox find the lambda.
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, combo, slot](int index) {
        if (index >= 0)
            (this->*slot)(combo->itemText(index));
    });
}

void LuBirthdayDateSelection::disconnectBox(Box box)
{
    QComboBox* combo = box == YearBox ? m_yearBox : box == MonthBox ? m_monthBox : m_dayBox;
    disconnect(combo, nullptr, this, nullptr);
}

// For "2015.02.09" the parts are 2015, 02 (the last two of "2015.02") and 09. They are stored
// before show(), because showEvent reads them.
void LuBirthdayDateSelection::showDate(const QString& text)
{
    m_showYear = text.left(4);
    m_showMonth = text.left(7).right(2);
    m_showDay = text.right(2);
    show();
}

bool LuBirthdayDateSelection::isLeapYear(int year)
{
    return LuUtils::isLeapYear(year);
}

int LuBirthdayDateSelection::daysInMonth(const QString& year, const QString& month)
{
    return LuUtils::daysInMonth(year.toInt(), month.toInt());
}

// Silent refill: the first item added becomes the current one and would otherwise run the slot.
// Row and key advance together, so 2015 is at 15; a lastYear before 2000 leaves the list empty.
void LuBirthdayDateSelection::fillYears(int lastYear)
{
    disconnectBox(YearBox);
    m_yearBox->clear();
    m_yearMap.clear();
    QPixmap spacer(1, 44);
    spacer.fill(Qt::transparent);
    for (int year = 2000, i = 0; year <= lastYear; ++year, ++i) {
        m_yearBox->addItem(QIcon(spacer), QStringLiteral("%1年").arg(year), QVariant());
        m_yearMap.insert(i, QString::number(year));
    }
    connectBox(YearBox);
}

void LuBirthdayDateSelection::fillMonths(int count)
{
    disconnectBox(MonthBox);
    m_monthBox->clear();
    m_monthMap.clear();
    QPixmap spacer(1, 44);
    spacer.fill(Qt::transparent);
    for (int month = 1; month <= count; ++month) {
        m_monthBox->addItem(QIcon(spacer), twoDigits(month) + QStringLiteral(" 月"), QVariant());
        m_monthMap.insert(month - 1, twoDigits(month));
    }
    connectBox(MonthBox);
}

// Leaves the box on its first row, without a report, whatever day was chosen before; callers that
// want to keep a day must select it again.
void LuBirthdayDateSelection::fillDays(int count)
{
    disconnectBox(DayBox);
    m_dayBox->clear();
    m_dayMap.clear();
    QPixmap spacer(1, 44);
    spacer.fill(Qt::transparent);
    for (int day = 1; day <= count; ++day) {
        m_dayBox->addItem(QIcon(spacer), twoDigits(day) + QStringLiteral(" 日"), QVariant());
        m_dayMap.insert(day - 1, twoDigits(day));
    }
    connectBox(DayBox);
}

// Only February needs the year, so mSelectYear has to be set before a call for it; the other
// months pass an empty year. A count of 0 or less keeps the present list.
void LuBirthdayDateSelection::fillDaysForMonth(const QString& month)
{
    const int days = month.toInt() == 2 ? daysInMonth(mSelectYear, month) : daysInMonth(QString(), month);
    if (days > 0)
        fillDays(days);
}

void LuBirthdayDateSelection::resetBoxes()
{
    for (Box box : { YearBox, MonthBox, DayBox })
        disconnectBox(box);
    m_yearBox->clear();
    m_monthBox->clear();
    m_dayBox->clear();
    m_yearMap.clear();
    m_monthMap.clear();
    m_dayMap.clear();
    for (Box box : { YearBox, MonthBox, DayBox })
        connectBox(box);
}

// A value that is not in the map gives 0, the same as the first row: 1998 among the years selects
// 2000.
int LuBirthdayDateSelection::keyOf(const QMap<int, QString>& map, const QString& value)
{
    return map.key(value, 0);
}

// Stored before the signal, so a receiver that asks lastReport() gets this report.
void LuBirthdayDateSelection::report(LuPersonalInfoBirthdayDateSelectionNum part, const QString& text)
{
    m_report = Report(part, text);
    emit signBirthdayDateSelection(m_report);
}

void LuBirthdayDateSelection::showEvent(QShowEvent* event)
{
    LuNWidget::showEvent(event);
    m_today = QDate::currentDate();
    // Both lists are filled before a row is chosen: the year slot, if it runs, finds month 01 in
    // the box and returns before it touches the days.
    fillYears(m_today.year());
    fillMonths(12);
    m_yearBox->setCurrentIndex(keyOf(m_yearMap, m_showYear));
    // The February of this opening follows the year of the date shown, also when the box stayed on
    // its first item and so reported nothing: an earlier opening's year must not decide it. A year
    // outside the list stays in the card's text, so it is that year's February that counts.
    mSelectYear = m_showYear;
    m_monthBox->setCurrentIndex(keyOf(m_monthMap, m_showMonth));
    // Needed although the month slot fills the days too: for January the row stays 0 and that slot
    // does not run.
    fillDaysForMonth(m_showMonth);
    const int dayKey = keyOf(m_dayMap, m_showDay);
    // A fresh day list already stands on row 0, so selecting it sends no signal and 01 is reported
    // by hand. That covers 01 itself and a day not in the list: 2015.02.30 finds 28 rows and
    // becomes 01. For 09 the key is 8, and the day slot reports it.
    if (dayKey == 0) {
        mSelectDay = QStringLiteral("01");
        report(LuBirthdayDay, QStringLiteral("01"));
    }
    m_dayBox->setCurrentIndex(dayKey);
}

void LuBirthdayDateSelection::hideEvent(QHideEvent* event)
{
    LuNWidget::hideEvent(event);
    resetBoxes();
}

void LuBirthdayDateSelection::slotYearsComboBoxChanged(const QString& text)
{
    mSelectYear = text.left(4);
    report(LuBirthdayYear, mSelectYear);
    const QString dayBefore = m_dayBox->currentText().left(2);
    // The other months have the same length in every year.
    if (m_monthBox->currentText().left(2) != QLatin1String("02"))
        return;
    if (isLeapYear(mSelectYear.toInt())) {
        // From 2015 to 2016 the list grows from 28 to 29 rows. With day 17 the row is put back to
        // 16, which runs the day slot, and the report after it sends 17 once more; with 01 the row
        // does not change, and that report is the only one.
        if (m_dayBox->count() == 28)
            fillDays(29);
        m_dayBox->setCurrentIndex(keyOf(m_dayMap, dayBefore));
        report(LuBirthdayDay, mSelectDay);
        return;
    }
    if (m_dayBox->count() == 29)
        fillDays(28);
    // A 29 has no row in a common year and falls back to 01, set by hand because the refilled box
    // already stands there. An empty day box gives 0 and reports nothing.
    const int day = dayBefore.toInt();
    if (day == 29) {
        m_dayBox->setCurrentIndex(0);
        mSelectDay = QStringLiteral("01");
        report(LuBirthdayDay, QStringLiteral("01"));
    } else if (day >= 1 && day <= 28) {
        m_dayBox->setCurrentIndex(keyOf(m_dayMap, dayBefore));
        report(LuBirthdayDay, mSelectDay);
    }
}

// The refill does not touch mSelectDay, which still holds the day chosen before: from 31 March to
// April, 30 < 31 gives 01, while 15 is selected again at row 14.
void LuBirthdayDateSelection::slotMonthsComboBoxChanged(const QString& text)
{
    mSelectMonth = text.left(2);
    fillDaysForMonth(mSelectMonth);
    report(LuBirthdayMonth, mSelectMonth);
    if (daysInMonth(mSelectYear, mSelectMonth) < mSelectDay.toInt()) {
        m_dayBox->setCurrentIndex(0);
        mSelectDay = QStringLiteral("01");
        report(LuBirthdayDay, QStringLiteral("01"));
    } else {
        m_dayBox->setCurrentIndex(keyOf(m_dayMap, mSelectDay));
        report(LuBirthdayDay, mSelectDay);
    }
}

void LuBirthdayDateSelection::slotDaysComboBoxChanged(const QString& text)
{
    mSelectDay = text.left(2);
    report(LuBirthdayDay, mSelectDay);
}

void LuBirthdayDateSelection::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
}

void LuBirthdayDateSelection::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    const float s = m_scale;
    struct Borders {
        float left, right, topLeft, topRight, bottomLeft, bottomRight;
    };
    // Only the outer sides have side borders and rounded corners, so the three boxes look like one
    // frame.
    const Borders borders[] = { { 2, 0, 10, 0, 10, 0 }, { 0, 0, 0, 0, 0, 0 }, { 0, 2, 0, 10, 0, 10 } };
    const QComboBox* boxes[] = { m_yearBox, m_monthBox, m_dayBox };
    for (int i = 0; i < 3; ++i) {
        auto* box = const_cast<QComboBox*>(boxes[i]);
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        box->setFixedHeight(int(68 * s));
        const int w = box->width();
        const int h = box->height();
        const Borders& b = borders[i];
        // The first call fills %1 to %8 together, and each later one the lowest number left, up to
        // %34, so the order of the calls is what ties a value to its place. The scroll bar follows
        // the box: 180 wide gives a bar of 10 and a radius of 5.
        box->setStyleSheet(QString::fromLatin1(s_boxStyle)
                               .arg(real(b.left * s), real(b.right * s), real(2 * s), real(2 * s), real(b.topLeft * s),
                                   real(b.topRight * s), real(b.bottomLeft * s), real(b.bottomRight * s))
                               .arg(QString::number(int(20 * s)))
                               .arg(real(30 * s))
                               .arg(real(1 * s))
                               .arg(real(10 * s))
                               .arg(QString::number(int(20 * s)))
                               .arg(real(30 * s))
                               .arg(real(25 * s))
                               .arg(real(25 * s))
                               .arg(real(25 * s))
                               .arg(real(25 * s))
                               .arg(real(20 * s))
                               .arg(real(30 * s))
                               .arg(QStringLiteral("0"))
                               .arg(real(3 * s))
                               .arg(real(3 * s))
                               .arg(real(25 * s))
                               .arg(real(10 * s))
                               .arg(real(44 * s))
                               .arg(QString::number(w / 18))
                               .arg(QString::number(h))
                               .arg(QString::number(w / 36))
                               .arg(QStringLiteral("0"))
                               .arg(QString::number(w / 18))
                               .arg(real(50 * s))
                               .arg(QString::number(w / 36))
                               .arg(real(1 * s))
            + QLatin1String(s_listPopupStyle));
        box->setIconSize(QSize(int(1 * s), int(44 * s)));
        QFont font(QStringLiteral("Microsoft Yahei"));
        font.setPixelSize(std::max(1, int(20 * s)));
        font.setBold(false);
        box->setFont(font);
    }
}
