/*
 * Builds the attend-class page and drives its count-down. A new schedule, a new server time, a
 * page turn or the page being shown leads to updateData, which works out the seconds to the shown
 * lesson's start and restarts the count clock. updateTimeView then turns that number into the tip
 * text, the state of the two big buttons and the next wake-up of the timer. The difference, the
 * seconds already taken off it and the clock belong together: due seconds must be taken off before
 * the difference is read or a wake-up is set. When a lesson ends, its id is remembered, its card
 * is removed and the card that takes its place is followed.
 */
#include "schedule/lustudentattendclasswidget.h"

#include <climits>

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtDebug>

#include "core/globalsignal.h"
#include "core/lustudentsettings.h"
#include "model/lustudentdatamanager.h"
#include "schedule/luclassbriefwidgetview.h"
#include "schedule/lustudentattendclasscontroller.h"
#include "widgets/luchartletbutton.h"
#include "widgets/luerrorhintwidget.h"
#include "widgets/luntitlewidget.h"
#include "widgets/lunullhintwidget.h"
#include "widgets/lupixmaplibrary.h"

namespace {
// The enter button opens this long before the start; the preview button closes at the start
// itself.
constexpr int EnterWindowSeconds = 600;
constexpr int DaySeconds = 86400;
// The longest the timer sleeps in one go; it sleeps again when it woke early.
constexpr qint64 LongestSleepMs = 3600 * 1000;
const QString kAttendImages = QStringLiteral(":/images/student/attendClass/");

// Builds a page-turning button that starts hidden; updatePageButtons shows it once the pager has a
// card on that side. The parent owns it.
QPushButton* pageButton(QWidget* parent, const QString& name, const QString& picture)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setStyleSheet(
        QStringLiteral("QPushButton{background:transparent;border-image:url(%1%2)}").arg(kAttendImages, picture));
    button->setFocusPolicy(Qt::NoFocus);
    button->hide();
    return button;
}

// Builds a big button from three pictures that share a prefix, such as enterClassEnable.png,
// enterClassPressed.png and enterClassDisable.png. It starts disabled, until updateTimeView has a
// lesson to judge by.
LuChartletButton* bigButton(QWidget* parent, const QString& name, const QString& prefix)
{
    auto* button = new LuChartletButton(parent);
    button->setObjectName(name);
    button->setImages(kAttendImages + prefix + QStringLiteral("Enable.png"),
        kAttendImages + prefix + QStringLiteral("Pressed.png"), kAttendImages + prefix + QStringLiteral("Disable.png"));
    button->setEnabled(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The lesson's start in seconds since 1970, read as local time; -1 when the date or the time
// cannot be read, so that such a lesson counts as ended.
qint64 lessonStart(const LuCourseBriefInfo& info)
{
    // The format has to match in full: a start time such as "14:30" is read, while "14:30:00"
    // gives an invalid date and so -1.
    const QDateTime start
        = QDateTime::fromString(info.classDate + QLatin1Char(' ') + info.startTime, QStringLiteral("yyyy-MM-dd HH:mm"));
    return start.isValid() ? start.toSecsSinceEpoch() : -1;
}

// The day number in local time, 1 to 31, without month or year; a caller that compares two of them
// must also limit how far apart the moments are.
int dayOfMonth(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("dd")).toInt();
}

// Seconds of the clock from `now` until the day word before a lesson's start time can change: the
// next midnight, or the start coming within three, two or one days.
qint64 secondsToDayWordChange(qint64 start, qint64 now)
{
    // Midnight is taken from the calendar, not by adding DaySeconds, so a day of 23 or 25 hours at
    // a clock change comes out right.
    qint64 seconds = QDateTime::fromSecsSinceEpoch(now).date().addDays(1).startOfDay().toSecsSinceEpoch() - now;
    // At 20:00, with a start 49 hours away, midnight is 4 hours off and the two-day mark 1 hour
    // off, so the answer is 3600. Marks already passed give zero or less and are skipped.
    for (const qint64 days : { 1, 2, 3 }) {
        const qint64 beyond = start - now - days * DaySeconds;
        if (beyond > 0)
            seconds = qMin(seconds, beyond);
    }
    return qMax<qint64>(1, seconds);
}
} // namespace

LuStudentAttendClassWidget::LuStudentAttendClassWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentAttendClassWidget"));
    setBaseSize(1345, 1020);
    setStyleSheet(QStringLiteral("QWidget{background:rgb(217,244,255);}"));

    // Children created later lie above earlier ones, so the error and empty pages made further
    // down cover the pager; the warning bars are raised when they are shown.
    m_pager = new LuClassBriefWidgetView(this);
    m_previousPageButton
        = pageButton(this, QStringLiteral("previousPageButton"), QStringLiteral("attendClassPreviousPage.png"));
    m_nextPageButton = pageButton(this, QStringLiteral("nextPageButton"), QStringLiteral("attendClassNextPage.png"));
    m_prepareButton = bigButton(this, QStringLiteral("prepareButton"), QStringLiteral("prepareClass"));
    m_enterButton = bigButton(this, QStringLiteral("enterButton"), QStringLiteral("enterClass"));
    m_tipLabel = new QLabel(this);
    m_tipLabel->setObjectName(QStringLiteral("mTipLabel"));
    m_tipLabel->setAlignment(Qt::AlignCenter);

    m_deviceTestWarningWidget = new LuNTitleWidget(this);
    m_deviceTestWarningWidget->setObjectName(QStringLiteral("deviceTestWarningWidget"));
    m_deviceTestWarningWidget->setTitleType(2);
    m_deviceTestWarningWidget->setTitle(QStringLiteral("检测未通过"), 25, QColor(239, 147, 148));
    m_deviceTestWarningWidget->setRightText(QStringLiteral("前往检查"), 20, Qt::black);
    m_deviceTestWarningWidget->setRightButtonPixmap(
        LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/head.png")));
    m_deviceTestWarningWidget->hide();

    m_periodWarningWidget = new LuNTitleWidget(this);
    m_periodWarningWidget->setObjectName(QStringLiteral("periodWarningWidget"));
    m_periodWarningWidget->setTitleType(1);
    m_periodWarningWidget->setLeftButtonPixmap(
        LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/TK_cancel icon_normal.png")));
    m_periodWarningWidget->setRightButtonPixmap(LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/head.png")));
    m_periodWarningWidget->setTitle(QStringLiteral("剩余课时不足两节"), 25, QColor(239, 147, 148));
    m_periodWarningWidget->setRightText(QStringLiteral("前往购课"), 20, Qt::black);
    m_periodWarningWidget->hide();

    // The count-down lowers the difference once a second, but the page shows it in whole minutes
    // until the last minute, and as a start time before the last ten: the timer wakes only for
    // the seconds at which the text or the buttons change, and the seconds between count all the
    // same (currentDiffTimeSec).
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("countDownTimer"));
    // A coarse timer may fire some percent off its time, which over a sleep of up to an hour would
    // be minutes.
    m_timer->setTimerType(Qt::PreciseTimer);
    // Each wake-up has to set the next one through wakeIn or countDown; a path that does neither
    // ends the count-down.
    m_timer->setSingleShot(true);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &LuStudentAttendClassWidget::countDown);

    m_errorPage = new LuErrorHintWidget(this);
    m_errorPage->setObjectName(QStringLiteral("errorPage"));
    m_errorPage->hide();
    m_nullHintPage = new LuNullHintWidget(this);
    m_nullHintPage->setObjectName(QStringLiteral("nullHintPage"));
    m_nullHintPage->button()->hide();
    m_nullHintPage->setHintText(QStringLiteral("没有课程信息哦!"));
    m_nullHintPage->hide();

    // Closing the bar lasts until the next updateData, which shows it again while the shown lesson
    // has fewer than two lessons remaining.
    connect(m_periodWarningWidget, &LuNTitleWidget::sigLeftButtonClick, m_periodWarningWidget, &QWidget::hide);
    connect(m_periodWarningWidget, &LuNTitleWidget::sigRightButtonClick, this,
        &LuStudentAttendClassWidget::periodWarningWidgetRightButtonClick);
    connect(m_deviceTestWarningWidget, &LuNTitleWidget::sigRightButtonClick, this,
        &LuStudentAttendClassWidget::deviceTestWarningWidgetRightButtonClick);
    // The clicks are passed on signal to signal; the page itself does nothing with them.
    connect(m_prepareButton, &QPushButton::clicked, this, &LuStudentAttendClassWidget::preapreClassButtonClicked);
    connect(m_enterButton, &QPushButton::clicked, this, &LuStudentAttendClassWidget::enterClassButtonClicked);
    connect(m_previousPageButton, &QPushButton::clicked, this, &LuStudentAttendClassWidget::previousPageButtonClicekd);
    connect(m_nextPageButton, &QPushButton::clicked, this, &LuStudentAttendClassWidget::nextPageButtonClicked);
    LuStudentDataManager* store = LuStudentDataManager::instance();
    connect(store, &LuStudentDataManager::courseBriefInfoListChanged, this,
        &LuStudentAttendClassWidget::courseBriefInfoListChanged);
    // A new server time recomputes the difference from scratch, so any drift of the local count is
    // dropped here.
    connect(store, &LuStudentDataManager::serverTimeUpdate, this, &LuStudentAttendClassWidget::updateData);
    connect(LuStudentAttendClassController::instance(), &LuStudentAttendClassController::getCourseBriefDataListFinished,
        this, &LuStudentAttendClassWidget::getCourseBriefDataListFinished);
}

// With a length of 0 the lesson counts as running for the single second at which the difference is
// 0, and as ended at -1.
int LuStudentAttendClassWidget::lessonDuration(const LuCourseBriefInfo& info)
{
    return info.duration >= 0 && info.duration <= DaySeconds ? info.duration : 0;
}

qint64 LuStudentAttendClassWidget::clockNow()
{
    const LuStudentDataManager* store = LuStudentDataManager::instance();
    return store->hasServerTime() ? qint64(store->serverTime()) : QDateTime::currentSecsSinceEpoch();
}

void LuStudentAttendClassWidget::courseBriefInfoListChanged(LuCourseBriefInfoList& list)
{
    applyCourseBriefInfoList(list);
}

// Fills the pager with the schedule minus the lessons that have ended here. Ids that the schedule
// no longer lists are forgotten: with 7 and 9 ended and a list of 7 and 8, the pager gets 8 and
// the set keeps 7, so it cannot grow beyond the schedule.
void LuStudentAttendClassWidget::applyCourseBriefInfoList(const LuCourseBriefInfoList& list)
{
    QSet<int> stillListed;
    LuCourseBriefInfoList lessons;
    for (const LuCourseBriefInfo& lesson : list) {
        if (!m_endedLessonIds.contains(lesson.id)) {
            lessons.append(lesson);
            continue;
        }
        stillListed.insert(lesson.id);
    }
    m_endedLessonIds = stillListed;
    m_pager->setCourseBriefInfoList(lessons);
    updatePageButtons();
    updateData();
}

// Chooses between the cards, the error page and the empty page after a schedule request. It asks
// the store's list, not the pager's, so a schedule whose lessons have all ended here still counts
// as filled. The timer is not stopped in the two hint cases; its next wake-up does that in
// updateTimeView.
void LuStudentAttendClassWidget::getCourseBriefDataListFinished(bool ok, int code, const QString& message)
{
    Q_UNUSED(code)
    Q_UNUSED(message)
    if (!ok) {
        m_pager->hide();
        m_previousPageButton->hide();
        m_nextPageButton->hide();
        m_nullHintPage->hide();
        m_errorPage->show();
        disableButtons();
    } else if (!LuStudentDataManager::instance()->courseBriefInfoList().isEmpty()) {
        // The hint pages have to be hidden before the two updates below, since both read their
        // state and would keep the buttons off.
        m_pager->show();
        m_errorPage->hide();
        m_nullHintPage->hide();
        // The list arrived while an error or empty page may still have been up.
        updatePageButtons();
        updateData();
    } else {
        m_pager->hide();
        m_previousPageButton->hide();
        m_nextPageButton->hide();
        m_errorPage->hide();
        m_nullHintPage->show();
        disableButtons();
    }
}

void LuStudentAttendClassWidget::disableButtons()
{
    m_prepareButton->setEnabled(false);
    m_enterButton->setEnabled(false);
    setTipText(QString());
}

void LuStudentAttendClassWidget::previousPageButtonClicekd()
{
    // The button is hidden when there is no earlier card, but the slot is public and can be called
    // without it.
    if (!m_pager->hasPrevious())
        return;
    m_pager->showPrevious();
    updatePageButtons();
    updateData();
}

void LuStudentAttendClassWidget::nextPageButtonClicked()
{
    if (!m_pager->hasNext())
        return;
    m_pager->showNext();
    updatePageButtons();
    updateData();
}

void LuStudentAttendClassWidget::updatePageButtons()
{
    // Showing an error or empty page must keep the arrows away even when the pager still holds
    // cards behind it.
    const bool pageShown = !isErrorPageVisible() && !isNullHintPageVisible();
    m_nextPageButton->setVisible(pageShown && m_pager->hasNext());
    m_previousPageButton->setVisible(pageShown && m_pager->hasPrevious());
}

void LuStudentAttendClassWidget::periodWarningWidgetRightButtonClick()
{
    // The area is switched first and the page inside it chosen second; the device-test bar below
    // keeps the same order.
    emit GlobalSignal::instance()->userActionButtonClick(LuUserActionMine);
    emit GlobalSignal::instance()->mineMenuButtonClick(LuMineLessonHoursPage);
}

void LuStudentAttendClassWidget::deviceTestWarningWidgetRightButtonClick()
{
    emit GlobalSignal::instance()->userActionButtonClick(LuUserActionMine);
    emit GlobalSignal::instance()->mineMenuButtonClick(LuMineDeviceTestPage);
}

// Moves the count one second further than the clock has: with a difference of 100 and 3 seconds
// due it becomes 96. m_secondsTakenOff does not include the extra second, so the clock will not
// make up for it. The page's own timer goes to countDown instead.
void LuStudentAttendClassWidget::timeout()
{
    takeOffDueSeconds();
    m_currentDiffTimeSec = int(qMax<qint64>(INT_MIN, qint64(m_currentDiffTimeSec) - 1));
    updateTimeView();
}

int LuStudentAttendClassWidget::currentDiffTimeSec() const
{
    // Computed without changing any state, so it is right between wake-ups too. The sum is done in
    // 64 bits and held at INT_MIN, because the stored difference can already lie at that limit.
    return int(qMax<qint64>(INT_MIN, qint64(m_currentDiffTimeSec) - secondsDue()));
}

qint64 LuStudentAttendClassWidget::secondsDue() const
{
    // At 5400 ms with 3 seconds taken off, 2 are due; the 400 ms stay on the clock for the next
    // second. A clock that has not been started has no meaningful elapsed time, hence the 0.
    return m_countClock.isValid() ? m_countClock.elapsed() / 1000 - m_secondsTakenOff : 0;
}

// Lowers the difference and raises the count of seconds taken off by the same amount, so a second
// is not counted twice. Calling it again within the same second changes nothing.
void LuStudentAttendClassWidget::takeOffDueSeconds()
{
    const qint64 due = secondsDue();
    m_currentDiffTimeSec = int(qMax<qint64>(INT_MIN, qint64(m_currentDiffTimeSec) - due));
    m_secondsTakenOff += due;
}

void LuStudentAttendClassWidget::wakeIn(qint64 seconds)
{
    // Covers a wake-up asked for before updateData has started the clock.
    if (!m_countClock.isValid()) {
        m_countClock.start();
        m_secondsTakenOff = 0;
    }
    // The goal is a fixed second on the count clock, not a delay from now, so late wake-ups do not
    // add up. With 10 seconds taken off and 6 asked for, the goal is second 16; at 10400 ms the
    // timer sleeps 5600 ms. A goal already passed gives 0 and fires at once.
    m_wakeSecond = m_secondsTakenOff + seconds;
    m_timer->start(int(qBound<qint64>(0, m_wakeSecond * 1000 - m_countClock.elapsed(), LongestSleepMs)));
}

void LuStudentAttendClassWidget::countDown()
{
    // Woken before its second (a long sleep is taken in parts): sleep on.
    if (m_countClock.elapsed() < m_wakeSecond * 1000) {
        m_timer->start(int(qMin(m_wakeSecond * 1000 - m_countClock.elapsed(), LongestSleepMs)));
        return;
    }
    updateTimeView();
}

int LuStudentAttendClassWidget::shownLessonId() const
{
    // For an empty pager the index is not below the size, which gives the -1.
    const int i = m_pager->currentIndex();
    const LuCourseBriefInfoList& lessons = m_pager->courseBriefInfoList();
    return i < lessons.size() ? lessons.at(i).id : -1;
}

bool LuStudentAttendClassWidget::isErrorPageVisible() const
{
    // isHidden tells whether the page itself was hidden; isVisible would also be false while the
    // whole area is off screen.
    return !m_errorPage->isHidden();
}

bool LuStudentAttendClassWidget::isNullHintPageVisible() const
{
    return !m_nullHintPage->isHidden();
}

void LuStudentAttendClassWidget::setTipText(const QString& text)
{
    m_tipLabel->setText(text);
}

void LuStudentAttendClassWidget::updateData()
{
    // The count-down follows the card on view: the pager's list, which loses ended lessons at once,
    // rather than the stored schedule at the pager's index.
    const int i = m_pager->currentIndex();
    const LuCourseBriefInfoList& lessons = m_pager->courseBriefInfoList();
    if (i >= lessons.size()) {
        // This also clears the tip, so the word for ended lessons has to be set after it.
        disableButtons();
        // Only lessons that have ended were left: their word stays under the last card.
        if (!m_endedLessonIds.isEmpty())
            setTipText(QStringLiteral("课程已结束"));
        // The timer may still be running; its next wake-up finds no card in updateTimeView and
        // stops it.
        return;
    }
    const LuCourseBriefInfo lesson = lessons.at(i);
    // The shown card is the lesson that entry and preview act on. While the page is away (the
    // student is in that class or its preview) the lesson stays the current one even when its card
    // goes at its end; the page takes the shown card again when it comes back.
    if (isVisible())
        LuStudentDataManager::instance()->setCurrentCourseBriefInfo(lesson);
    const qint64 start = lessonStart(lesson);
    const qint64 now = clockNow();
    // Held within the int range before narrowing. An unreadable start of -1 gives a large negative
    // number here, which updateTimeView treats as a lesson that has ended.
    m_currentDiffTimeSec = int(qBound<qint64>(INT_MIN, start - now, INT_MAX));
    qDebug() << "classTime:" << start << "serverTime:" << now << "mCurrentDiffTimeSec:" << m_currentDiffTimeSec;
    // The count starts again from here; updateTimeView sets the timer.
    m_countClock.start();
    // Has to be zeroed together with the clock: with 50 left over, secondsDue would return -50 and
    // the count-down would be 50 seconds too long.
    m_secondsTakenOff = 0;
    if (lesson.remainLessonCnt >= 2)
        m_periodWarningWidget->hide();
    else
        placePeriodWarning(!m_deviceTestWarningWidget->isHidden());
    updateTimeView();
}

// Shows the state for the current difference and sets the timer for the next change. Ranges, with
// d the seconds to the start: from 0 down to minus the length the lesson runs, below that it has
// ended, 1 to 600 is the entry window, and above 600 the start time is shown.
void LuStudentAttendClassWidget::updateTimeView()
{
    // Has to come first: the branches below read the difference, and wakeIn counts from the last
    // second taken off.
    takeOffDueSeconds();
    // Nothing the timer could change until the page is filled anew (updateData).
    if (isErrorPageVisible() || isNullHintPageVisible()) {
        disableButtons();
        m_timer->stop();
        return;
    }
    const int i = m_pager->currentIndex();
    const LuCourseBriefInfoList& lessons = m_pager->courseBriefInfoList();
    if (i >= lessons.size()) {
        m_timer->stop();
        return;
    }
    // A copy, because the ended branch removes this lesson from the list and goes on using the
    // pager.
    const LuCourseBriefInfo lesson = lessons.at(i);
    const int d = m_currentDiffTimeSec;
    const int duration = lessonDuration(lesson);
    if (d <= 0 && d >= -duration) {
        m_prepareButton->setEnabled(false);
        m_enterButton->setEnabled(true);
        setTipText(QStringLiteral("正在上课中"));
        // Until the lesson is over.
        wakeIn(qint64(d) + duration + 1);
    } else if (d < -duration) {
        m_prepareButton->setEnabled(false);
        m_enterButton->setEnabled(false);
        setTipText(QStringLiteral("课程已结束"));
        // Remembered so that applyCourseBriefInfoList filters the lesson out when the schedule,
        // which still holds it, arrives again.
        m_endedLessonIds.insert(lesson.id);
        m_pager->removeCourseBriefInfo(lesson);
        updatePageButtons();
        // Follow the card that moved into view at once.
        if (m_pager->currentIndex() < m_pager->count())
            updateData();
        else
            m_timer->stop();
    } else if (d <= EnterWindowSeconds) {
        m_prepareButton->setEnabled(true);
        m_enterButton->setEnabled(true);
        // At 185 the tip says 3 minutes and the wake-up comes after 6 seconds, at 179, where it
        // becomes 2. At 119 it says 1 minute and the wake-up comes after 59, at 60, where the
        // seconds take over. From there the timer wakes each second.
        if (d > 60) {
            setTipText(QStringLiteral("距离上课%1分钟").arg(d / 60));
            // Until the minute shown goes down, or the last minute shows its seconds.
            wakeIn(d >= 120 ? d - (d / 60 * 60 - 1) : d - 60);
        } else {
            setTipText(QStringLiteral("距离上课%1秒").arg(d));
            wakeIn(1);
        }
    } else {
        m_prepareButton->setEnabled(true);
        m_enterButton->setEnabled(false);
        // The day word depends on calendar days, which the difference alone cannot tell, so both
        // moments are read again.
        const qint64 start = lessonStart(lesson);
        const qint64 now = clockNow();
        const int c = dayOfMonth(start);
        const int v = dayOfMonth(now);
        // The limits on g keep an equal day number in another month from matching: a lesson on the
        // 5th of next month is not "今天" on the 5th of this one. When no case fits, the tip has the
        // time without a day word.
        const qint64 g = start - now;
        QString day;
        if (c == v && g <= DaySeconds)
            day = QStringLiteral("今天");
        else if (c - 1 == v && g <= 2 * DaySeconds)
            day = QStringLiteral("明天");
        else if (c - 2 == v && g <= 3 * DaySeconds)
            day = QStringLiteral("后天");
        setTipText(QStringLiteral("上课时间: ") + day + lesson.startTime);
        // Until the last ten minutes, or until the day word can change. That clock is read now,
        // between two seconds of the count-down, and may turn its second before the next one:
        // the timer wakes one second early, and again when nothing changed yet.
        wakeIn(qMin<qint64>(qint64(d) - EnterWindowSeconds, qMax<qint64>(1, secondsToDayWordChange(start, now) - 1)));
    }
}

// Puts the bar in the upper place and, if the lesson-hours bar is up as well, moves that one below
// it.
void LuStudentAttendClassWidget::showDeviceTestWarning()
{
    const float s = m_scale;
    m_deviceTestWarningWidget->setGeometry(int(60 * s), height() / 2 - int(436 * s), int(943 * s), int(80 * s));
    m_deviceTestWarningWidget->show();
    m_deviceTestWarningWidget->raise();
    if (!m_periodWarningWidget->isHidden())
        placePeriodWarning(true);
}

void LuStudentAttendClassWidget::placePeriodWarning(bool deviceBarVisible)
{
    const float s = m_scale;
    // At scale 1 and height 1020 the device bar covers 74 to 154; the lesson-hours bar then starts
    // at 164, or at 74 when it is alone.
    const int y = height() / 2 - int((deviceBarVisible ? 346 : 436) * s);
    m_periodWarningWidget->setGeometry(int(60 * s), y, int(943 * s), int(80 * s));
    m_periodWarningWidget->show();
    m_periodWarningWidget->raise();
}

// Asks for the schedule again from the fifth card before the end onwards: with 20 cards that is
// index 15. Nothing is sent once the pager holds as many cards as the store's total.
void LuStudentAttendClassWidget::loadMoreIfNearEnd()
{
    if (m_pager->currentIndex() >= m_pager->count() - 5
        && m_pager->count() < LuStudentDataManager::instance()->courseBriefInfoTotal())
        LuStudentAttendClassController::instance()->requestCourseBriefDataList();
}

void LuStudentAttendClassWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The widget already counts as visible here, so updateData also makes the shown card the
    // current lesson again. With no card it is skipped, which leaves the tip and buttons as they
    // were.
    if (m_pager->currentIndex() < m_pager->count())
        updateData();
    if (LuStudentSettings::deviceTestSuccess())
        m_deviceTestWarningWidget->hide();
    else
        showDeviceTestWarning();
}

// Places the children by the inherited m_scale, most of them measured from the middle of the
// height. The warning bars are not placed here; they get their geometry when they are shown.
void LuStudentAttendClassWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    const float s = m_scale;
    const int half = height() / 2;
    m_pager->setGeometry(int(87 * s), half - int(436 * s), int(890 * s), int(715 * s));
    m_previousPageButton->setGeometry(m_pager->x() - int(84 * s), half - int(147 * s), int(80 * s), int(194 * s));
    m_nextPageButton->setGeometry(
        m_pager->x() + m_pager->width() + int(4 * s), half - int(147 * s), int(80 * s), int(194 * s));
    m_prepareButton->setGeometry(int(94 * s), half + int(355 * s), int(356 * s), int(117 * s));
    m_enterButton->setGeometry(int(614 * s), half + int(355 * s), int(356 * s), int(117 * s));

    QFont captionFont(QStringLiteral("Microsoft YaHei"));
    // A font's pixel size must be above 0, which a very small scale would otherwise break; the tip
    // font below has the same floor.
    captionFont.setPixelSize(qMax(1, int(28 * s)));
    m_prepareButton->setTextAndRect(
        QStringLiteral("预  习"), QRect(int(138 * s), int(34 * s), int(85 * s), int(30 * s)));
    m_prepareButton->setTextStyle(captionFont, Qt::white);
    m_enterButton->setTextAndRect(
        QStringLiteral("进入教室"), QRect(int(130 * s), int(34 * s), int(129 * s), int(30 * s)));
    m_enterButton->setTextStyle(captionFont, Qt::white);

    QFont tipFont(QStringLiteral("Microsoft Yahei"));
    tipFont.setPixelSize(qMax(1, int(24 * s)));
    tipFont.setBold(false);
    m_tipLabel->setFont(tipFont);
    m_tipLabel->setGeometry(int(671 * s), half + int(327 * s), int(242 * s), int(25 * s));
    m_tipLabel->setStyleSheet(QStringLiteral("QLabel{background:transparent;color:rgb(237,149,149);}"));

    // The same size as the pager, but measured from the top: at scale 1 and height 1020 both start
    // at 74, at other proportions they can differ.
    const QRect hintRect(int(87 * s), int(74 * s), int(890 * s), int(715 * s));
    m_errorPage->setGeometry(hintRect);
    m_nullHintPage->setGeometry(hintRect);
}
