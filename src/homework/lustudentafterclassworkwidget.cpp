/*
 * Drives a homework question by question through the pages of one stack.
 * getSubjectInfoListFinished opens the run, startCurrentSubject shows the example, and the pages'
 * finished signals lead on to the problem and result pages; nextButtonClicked then moves to the
 * next question or starts the upload. The list, the current question, its number and the running
 * flag live in LuStudentDataManager, where the pages read and change the current question. Leaving
 * passes through the title button or returnByOrigin, and stops the shared player and clears
 * recordings where needed.
 */
#include "homework/lustudentafterclassworkwidget.h"

#include <QStackedWidget>

#include "app/lumainwindow.h"
#include "core/globalsignal.h"
#include "core/lulocalstorage.h"
#include "core/lulogger.h"
#include "homework/luaudioinputcontroller.h"
#include "homework/lumediaplayercontroller.h"
#include "homework/lurecordingfiles.h"
#include "homework/lustudentafterclasscontroller.h"
#include "homework/lustudentworkevaluatewidget.h"
#include "homework/lustudentworkexamplewidget.h"
#include "homework/lustudentworkproblemwidget.h"
#include "homework/lustudentworkresultwidget.h"
#include "homework/lustudentworkstartwidget.h"
#include "homework/lustudentworktryagainwidget.h"
#include "model/lustudentdatamanager.h"
#include "widgets/luchartletbutton.h"
#include "widgets/lumessagebox.h"
#include "widgets/luntitlewidget.h"

LuStudentAfterClassWorkWidget::LuStudentAfterClassWorkWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentAfterClassWorkWidget"));
    setBaseSize(1345, 1020);
    setStyleSheet(QStringLiteral("background:transparent;"));

    m_titleWidget = new LuNTitleWidget(this);
    m_titleWidget->setObjectName(QStringLiteral("titleBar"));
    m_titleWidget->setTitleType(0);
    m_titleWidget->setTitle(QStringLiteral("课后作业"), 30, QColor(32, 200, 242));

    m_stackedWidget = new QStackedWidget(this);
    m_stackedWidget->setObjectName(QStringLiteral("workStack"));
    m_startWidget = new LuStudentWorkStartWidget(m_stackedWidget);
    m_tryAgainWidget = new LuStudentWorkTryAgainWidget(m_stackedWidget);
    m_exampleWidget = new LuStudentWorkExampleWidget(m_stackedWidget);
    m_problemWidget = new LuStudentWorkProblemWidget(m_stackedWidget);
    m_resultWidget = new LuStudentWorkResultWidget(m_stackedWidget);
    m_evaluateWidget = new LuStudentWorkEvaluateWidget(m_stackedWidget);
    // The order of adding must match LuWorkPageEnum, because setStackCurrentWidget uses the enum
    // value directly as the stack index.
    for (QWidget* page : { static_cast<QWidget*>(m_startWidget), static_cast<QWidget*>(m_tryAgainWidget),
             static_cast<QWidget*>(m_exampleWidget), static_cast<QWidget*>(m_problemWidget),
             static_cast<QWidget*>(m_resultWidget), static_cast<QWidget*>(m_evaluateWidget) })
        m_stackedWidget->addWidget(page);
    m_stackedWidget->setCurrentIndex(LuWorkStartPage);

    LuStudentAfterClassController* controller = LuStudentAfterClassController::instance();
    connect(controller, &LuStudentAfterClassController::getSubjectInfoListFinished, this,
        &LuStudentAfterClassWorkWidget::getSubjectInfoListFinished);
    connect(controller, &LuStudentAfterClassController::uploadHomeworkDetailFinished, this,
        &LuStudentAfterClassWorkWidget::uploadHomeworkDetailFinished);
    // Once handed in, the last question is not recorded again: "完成" only fetches the scored record
    // (should that fail), and a new attempt starts with "再试一次" on the evaluate page.
    connect(controller, &LuStudentAfterClassController::homeworkHandedIn, m_resultWidget,
        [this] { m_resultWidget->setRecordOffered(false); });
    // The hub's start signal counts as a successful read: the run uses whatever question list the
    // store holds at that moment.
    connect(GlobalSignal::instance(), &GlobalSignal::startSubject, this, [this] { getSubjectInfoListFinished(true); });
    connect(m_exampleWidget, &LuStudentWorkExampleWidget::subjectFinished, this,
        &LuStudentAfterClassWorkWidget::exampleSubjectFinished);
    connect(m_problemWidget, &LuStudentWorkProblemWidget::subjectFinished, this,
        &LuStudentAfterClassWorkWidget::problemSubjectFinished);
    connect(m_resultWidget, &LuStudentWorkResultWidget::recordButtonClicked, this,
        &LuStudentAfterClassWorkWidget::startCurrentSubject);
    connect(m_resultWidget, &LuStudentWorkResultWidget::nextButtonClicked, this,
        &LuStudentAfterClassWorkWidget::nextButtonClicked);
    // The pages do not know their owner: they ask to go back, the work area knows where to.
    connect(m_problemWidget, &LuStudentWorkProblemWidget::returnRequested, this,
        &LuStudentAfterClassWorkWidget::returnByOrigin);
    connect(m_evaluateWidget, &LuStudentWorkEvaluateWidget::returnRequested, this,
        &LuStudentAfterClassWorkWidget::returnByOrigin);
    // A new attempt works on the list already in the store without fetching it again. It is
    // refused while the running flag is still set.
    connect(m_evaluateWidget->tryAgainButton(), &LuChartletButton::clicked, this,
        [this] { getSubjectInfoListFinished(true); });
    connect(m_titleWidget, &LuNTitleWidget::sigLeftButtonClick, this,
        &LuStudentAfterClassWorkWidget::titleLeftButtonClicked);
}

void LuStudentAfterClassWorkWidget::setStackCurrentWidget(LuWorkPageEnum page)
{
    // A value outside the enum's range leaves the current page showing.
    if (page < LuWorkStartPage || page > LuWorkEvaluatePage)
        return;
    m_stackedWidget->setCurrentIndex(page);
}

void LuStudentAfterClassWorkWidget::getSubjectInfoListFinished(bool ok)
{
    LuStudentDataManager* store = LuStudentDataManager::instance();
    // One run at a time: a second press of "再试一次" (or a second start) while a homework runs
    // would restart it under the student's feet.
    if (ok && store->isHomeworkRunning()) {
        LuLogger::instance()->debugLog(QStringLiteral("LuStudentAfterClassWorkWidget 作业进行中,不再开始"));
        return;
    }
    const LuSubjectInfoList list = store->subjectInfoList();
    // A list without a question cannot be worked: the same as one that could not be read.
    if (!ok || list.isEmpty()) {
        // The disk is only blamed when the read itself failed. A list that was read but is empty
        // gets the network text.
        const bool diskFailed = !ok && LuStudentAfterClassController::instance()->workListWriteFailed();
        LuMessageBox::showMessage(
            diskFailed ? LuLocalStorage::writeFailedMessage() : QStringLiteral("获取数据失败,请检查网络设置!"),
            QStringLiteral("确定"), LuMainWindow::instance());
        return;
    }
    // Question numbers count from 1 while the list counts from 0, so number 1 goes with
    // list.first(). Number and question must be set together, as nextButtonClicked writes the
    // current question back by its number.
    store->setCurrentSubjectNumber(1);
    store->setCurrentSubjectInfo(list.first());
    // Set before the loop starts, since the device question in startCurrentSubject may end the run
    // again and clears this flag.
    store->setHomeworkRunning(true);
    // The controller's state from an earlier hand-in is reset before the first question of this
    // run.
    LuStudentAfterClassController::instance()->resetSubmission();
    startCurrentSubject();
}

// Serves the first start, the next question and recording the same question again. The question is
// taken from the store, so the caller sets it there beforehand.
void LuStudentAfterClassWorkWidget::startCurrentSubject()
{
    // Both devices are checked again after each "继续", so the student can plug one in and go on.
    // The loop ends when both are found or the student leaves.
    for (;;) {
        setStackCurrentWidget(LuWorkExamplePage);
        if (LuAudioInputController::hasAudioInputDevice() && LuMediaPlayerController::hasAudioOutputDevice()) {
            m_exampleWidget->startExample();
            return;
        }
        // True means the first button, "离开"; false goes round the loop again.
        if (LuMessageBox::showQuestion(QStringLiteral("无法获取麦克风或者扬声器，请检查设备！"), QStringLiteral("离开"),
                QStringLiteral("继续"), LuMainWindow::instance())) {
            // Without clearing the flag, the next start would be refused as a homework already
            // under way.
            LuStudentDataManager::instance()->setHomeworkRunning(false);
            LuRecordingFiles::removeAll();
            emit backButtonClicked();
            return;
        }
    }
}

void LuStudentAfterClassWorkWidget::exampleSubjectFinished()
{
    setStackCurrentWidget(LuWorkProblemPage);
    m_problemWidget->startProblem();
}

void LuStudentAfterClassWorkWidget::problemSubjectFinished()
{
    // The result page is filled before it is shown, so the previous question's result does not
    // flash up.
    m_resultWidget->showSubjectResult();
    setStackCurrentWidget(LuWorkResultPage);
}

void LuStudentAfterClassWorkWidget::nextButtonClicked()
{
    LuStudentDataManager* store = LuStudentDataManager::instance();
    const int number = store->currentSubjectNumber();
    LuSubjectInfoList list = store->subjectInfoList();
    // A number that does not fit the list, such as 0 before a run or one left from a longer list,
    // does nothing.
    if (number < 1 || number > list.size())
        return;
    // The current question is a separate copy that the pages change, for example its
    // recordSeconds. It has to go back into the list before the store moves on, or those changes
    // are lost. With three questions and number 2, index 1 is replaced and list.at(2) becomes
    // question 3.
    list.replace(number - 1, store->currentSubjectInfo());
    store->setSubjectInfoList(list);
    // After the last question the result page stays up until uploadHomeworkDetailFinished switches
    // to the evaluation.
    if (list.size() == number) {
        LuStudentAfterClassController::instance()->uploadHomeworkAudio();
        return;
    }
    store->setCurrentSubjectNumber(number + 1);
    store->setCurrentSubjectInfo(list.at(number));
    startCurrentSubject();
}

// Shows the evaluation whatever the outcome; the page takes its score from the stored homework
// record, not from these arguments.
void LuStudentAfterClassWorkWidget::uploadHomeworkDetailFinished(bool ok, int code, const QString& message)
{
    Q_UNUSED(ok)
    Q_UNUSED(code)
    Q_UNUSED(message)
    setStackCurrentWidget(LuWorkEvaluatePage);
    m_evaluateWidget->showHomeworkResult();
}

bool LuStudentAfterClassWorkWidget::confirmLeavingHomework()
{
    LuStudentDataManager* store = LuStudentDataManager::instance();
    if (!store->isHomeworkRunning())
        return true;
    // Nothing is stopped while the question is open, so "继续" returns to a homework that is still
    // running.
    if (!LuMessageBox::showQuestion(QStringLiteral("作业还未完成呢,确定离开吗?"), QStringLiteral("离开"),
            QStringLiteral("继续"), LuMainWindow::instance()))
        return false;
    abandonHomework();
    return true;
}

// Works only on the shared controllers and the store, so it needs no instance and leaves the
// visible page to the caller. forgetStudent, for one, resets the pages itself.
void LuStudentAfterClassWorkWidget::abandonHomework()
{
    LuAudioInputController::instance()->cancelCapture();
    // The example page takes a stop of its clip as the step to the next clip or page, so the clip
    // is detached from its owner as it is stopped.
    LuMediaPlayerController::instance()->detachAndStop();
    LuStudentDataManager::instance()->setHomeworkRunning(false);
    // Nothing of the homework is handed in now. A recording that was under way goes as its
    // encoder finishes (the capture drops it).
    LuRecordingFiles::removeAll();
}

// The origin is read from the store at the moment of leaving. An origin other than these two keeps
// the current page.
void LuStudentAfterClassWorkWidget::returnByOrigin()
{
    switch (LuStudentDataManager::instance()->homeworkOrigin()) {
    case LuUserActionAfterClass:
        emit GlobalSignal::instance()->afterClassPageChange(LuAfterClassRecordPage);
        break;
    case LuUserActionMine:
        // The personal centre is brought up first, then its class detail page is selected.
        emit GlobalSignal::instance()->userActionButtonClick(LuUserActionMine);
        emit GlobalSignal::instance()->mineMenuButtonClick(LuMineClassDetailPage);
        break;
    default:
        break;
    }
}

void LuStudentAfterClassWorkWidget::titleLeftButtonClicked()
{
    if (LuStudentDataManager::instance()->isHomeworkRunning()) {
        if (!confirmLeavingHomework())
            return;
    } else {
        // With no homework running there is nothing to confirm, but the evaluate page may still be
        // playing the work audio and recordings may remain.
        LuMediaPlayerController::instance()->detachAndStop();
        LuRecordingFiles::removeAll();
    }
    emit backButtonClicked();
}

void LuStudentAfterClassWorkWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    // Both parts are placed from the vertical middle, so spare height is shared above and below.
    // At height 1020 and scale 1 the half is 510: the title starts at 74 and ends at 154, and the
    // stack runs from 194 to 975.
    const float halfHeight = float(height() / 2);
    m_titleWidget->setGeometry(scaled(61), int(halfHeight - 436 * m_scale), scaled(943), scaled(80));
    m_stackedWidget->setGeometry(scaled(61), int(halfHeight - 316 * m_scale), scaled(943), scaled(781));
}
