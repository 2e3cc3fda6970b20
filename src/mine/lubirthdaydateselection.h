#pragma once

#include <QDate>
#include <QMap>
#include <QPair>
#include <QString>

#include "widgets/lunwidget.h"

class QComboBox;
class QHBoxLayout;

// The part of a birthday that the picker reports.
enum LuPersonalInfoBirthdayDateSelectionNum : int {
    LuBirthdayYear = 0,
    LuBirthdayMonth = 1,
    LuBirthdayDay = 2,
};

// The birthday pop-up of the profile card: three joined drop-down boxes for year (2000 to this
// year), month and day. Every choice is reported at once as (part, text); the day box always
// holds the days of the chosen month and year, and a day that no longer exists becomes "01".
class LuBirthdayDateSelection : public LuNWidget {
    Q_OBJECT

public:
    using Report = QPair<LuPersonalInfoBirthdayDateSelectionNum, QString>;

    explicit LuBirthdayDateSelection(QWidget* parent = nullptr);

    // Opens the pop-up on a text "yyyy.MM.dd".
    void showDate(const QString& text);

    // Days of a month; February by the leap-year rule. Texts that are not numbers count as 0.
    static int daysInMonth(const QString& year, const QString& month);
    static bool isLeapYear(int year);

    QComboBox* yearBox() const { return m_yearBox; }
    QComboBox* monthBox() const { return m_monthBox; }
    QComboBox* dayBox() const { return m_dayBox; }
    Report lastReport() const { return m_report; }

signals:
    void signBirthdayDateSelection(const QPair<LuPersonalInfoBirthdayDateSelectionNum, QString>& report);

public slots:
    void slotYearsComboBoxChanged(const QString& text);
    void slotMonthsComboBoxChanged(const QString& text);
    void slotDaysComboBoxChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum Box { YearBox, MonthBox, DayBox };

    void fillYears(int lastYear);
    void fillMonths(int count);
    void fillDays(int count);
    void fillDaysForMonth(const QString& month);
    void resetBoxes();
    void connectBox(Box box);
    void disconnectBox(Box box);
    void report(LuPersonalInfoBirthdayDateSelectionNum part, const QString& text);
    static int keyOf(const QMap<int, QString>& map, const QString& value);

    QHBoxLayout* m_layout = nullptr;
    QComboBox* m_yearBox = nullptr;
    QComboBox* m_monthBox = nullptr;
    QComboBox* m_dayBox = nullptr;
    QDate m_today;
    QString m_showYear;
    QString m_showMonth;
    QString m_showDay;
    QString mSelectYear;
    QString mSelectMonth;
    QString mSelectDay;
    Report m_report;
    QMap<int, QString> m_yearMap;
    QMap<int, QString> m_monthMap;
    QMap<int, QString> m_dayMap;
};
