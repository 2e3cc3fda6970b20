/*
 * Drives the after-class area of the student application end to end, with a local HTTP service in
 * place of the server, a test sound server for microphone and speaker, and an event filter that
 * answers message boxes. One area widget is built once and reused, and the application's
 * singletons keep their state between tests, so init() resets the service, the boxes and the
 * speech kit while cleanup() stops sound and clears the running flag. Tests usually script the
 * service first, then go through reload() or openHomework(), press real buttons, and compare
 * pages, stored data, received requests and tones.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

#include "afterclassfixture.h"
#include "app/lumainwindow.h"
#include "core/globalsignal.h"
#include "core/lupathmanager.h"
#include "core/luserversettings.h"
#include "homework/luafterclassrecordtitlewidget.h"
#include "homework/luaudioinputcontroller.h"
#include "homework/lumediaplayercontroller.h"
#include "homework/lurecordingfiles.h"
#include "homework/luperfromanceitemwidget.h"
#include "homework/luperfromancelistwidget.h"
#include "homework/luplayerbutton.h"
#include "homework/lustarscorewidget.h"
#include "homework/lustudentafterclasscontroller.h"
#include "homework/lustudentafterclassrecordwidget.h"
#include "homework/lustudentafterclasswidget.h"
#include "homework/lustudentafterclassworkwidget.h"
#include "homework/lustudentworkevaluatewidget.h"
#include "homework/lustudentworkexamplewidget.h"
#include "homework/lustudentworkproblemwidget.h"
#include "homework/lustudentworkresultwidget.h"
#include "homework/lustudentworkstartwidget.h"
#include "homework/luworkcommunicatewidget.h"
#include "homework/luworkplayerwidget.h"
#include "homework/luworkquestionwidget.h"
#include "homework/luworkrecordwidget.h"
#include "homeworkroutes.h"
#include "localservice.h"
#include "model/lustudentdatamanager.h"
#include "platform/speech/luspeechkit.h"
#include "studentroutes.h"
#include "support/fulldisk.h"
#include "support/messageboxdriver.h"
#include "support/testaudio.h"
#include "support/testmp3.h"
#include "support/testqr.h"
#include "widgets/luchartletbutton.h"
#include "widgets/luimageview.h"
#include "widgets/lumessagebox.h"
#include "widgets/lusharedialog.h"

using lutest::HomeworkRoutes;
using lutest::LocalService;
using lutest::RecordedRequest;
using lutest::Script;
using lutest::StudentRoutes;

// Needed because QTest::addColumn<Script>() and QFETCH(Script, ...) carry the value through the
// meta-type system.
Q_DECLARE_METATYPE(Script)

namespace {

// Frequency of the tone played into the test microphone. It differs from the 520, 680, 980 and
// 2200 that wholeHomework() awaits from clips and chime, so hearing it in a playback or an
// uploaded MP3 shows that the sound came in through the microphone.
constexpr double s_answerTone = 1000.0;

// What the recordings' folder holds.
QStringList recordings()
{
    // Hidden and system entries are listed too, so a file left under a dot name also makes the
    // isEmpty() checks fail.
    return QDir(LuRecordingFiles::folder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Remembers the message boxes that were shown and answers each: with the next button listed for its
// text, else with the wide button.
class BoxAnswers : public QObject {
public:
    // In the order shown, with repeats kept: some tests compare the whole list, others count how
    // often one text came up. init() empties it before each test.
    QStringList texts;
    // Button names per box text, used up from the front. A test must fill this before the action
    // that raises the box.
    QMap<QString, QStringList> buttonsFor;

protected:
    // Installed on the application object, so it sees the events of each widget and needs no hook
    // in the code that opens a box. It returns false in all cases: the box still gets its show
    // event and appears as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<LuMessageBox*>(watched)) {
                const LuMessageBoxView view = LuMessageBoxDriver::read(box);
                texts.append(view.text);
                // The reference matters, as takeFirst() has to shorten the stored list. With
                // "cancelButton" and "confirmButton" listed for a text, the first box gets cancel,
                // the second confirm, and a third would get the wide button. An unknown text
                // inserts an empty list, which leads to the wide button as well.
                QStringList& listed = buttonsFor[view.text];
                const QString button = listed.isEmpty() ? QStringLiteral("wideButton") : listed.takeFirst();
                QPointer<LuMessageBox> target(box);
                // The press is put off because the filter runs before the box has handled its own
                // show event. The timer then fires from whatever event loop is running while the
                // box is open. With the box as context object and the guarded pointer, nothing is
                // pressed if the box is gone by then.
                QTimer::singleShot(50, box, [target, button] {
                    if (target)
                        LuMessageBoxDriver::press(target, button);
                });
            }
        }
        return false;
    }
};

} // namespace

// The after-class area in one process against the local service, with real sound: the record page
// and its cards, the pages of the area, and whole homeworks answered into the test microphone.
class TestHomeworkPages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void recordPageShowsLatestLesson();
    void recordTitle_data();
    void recordTitle();
    void areaPages_data();
    void areaPages();
    void reloadDuringHomeworkKeepsPage();
    void cardsShareThePlayer();
    void homeworkNeedsMicrophone();
    void homeworkRecordFailures_data();
    void homeworkRecordFailures();
    void workAudioRefreshFails();
    void wholeHomework();
    void evaluationFailureEndsHomework();
    void backDuringRecordingCancels();
    void missingDevicesAskAgain();
    void microphoneGoneAtTurn();
    void emptyListNeverStarts();
    void workListOnFullDisk();
    void brokenClipsMoveOn();
    void secondStartIgnoredWhileRunning();
    void handedInWorkIsNotRecordedAgain();
    void facesAndStars_data();
    void facesAndStars();
    void shareAddressFollowsOrigin();

private:
    // The inner stack with the pages of one homework. It sits inside the work page, which is
    // itself a page of area->stack(), so a test may have to check both levels.
    QStackedWidget* workStack() const { return area->workPage()->stack(); }
    void reload();
    void openHomework();
    // Waits until the work area shows the page for the question.
    bool waitForPage(LuWorkPageEnum page, int number, int timeoutMs = 30000);
    void answerCurrentQuestion(bool withTone);

    LocalService service;
    HomeworkRoutes* homework = nullptr;
    LuStudentAfterClassWidget* area = nullptr;
    // The application's singleton. Values set by one test are still there in the next, so each
    // test sets the ids, questions and origin it relies on.
    LuStudentDataManager* store = nullptr;
    BoxAnswers boxes;
    // Non-null only while a tone is playing into the microphone. It is a member so that cleanup()
    // can still end the tone when a failed check leaves the test early.
    QProcess* tone = nullptr;
};

// The routes are installed and the service is listening before the application is pointed at it
// and the student signed in. The box filter goes in before the widget exists, so no box can appear
// unanswered and hold up the run.
void TestHomeworkPages::initTestCase()
{
    // A skip in initTestCase() skips all test functions, not just this one.
    if (!LuTestAudio::available())
        QSKIP("no test sound server");
    StudentRoutes::install(service);
    homework = new HomeworkRoutes(service);
    QVERIFY(service.start());
    LuAfterClassFixture::useLocalService(service);
    LuAfterClassFixture::signInSampleStudent(0);
    store = LuStudentDataManager::instance();
    qApp->installEventFilter(&boxes);

    // The window size follows the desktop scale: at 1.5 the area becomes 2017 by 1530. The check
    // that two cards stand in a row is made at this size.
    const float s = LuNWidget::desktopFactors().scale;
    area = new LuStudentAfterClassWidget();
    area->resize(int(1345 * s), int(1020 * s));
    area->show();
    QVERIFY(QTest::qWaitForWindowExposed(area));
    // As the student frame does.
    connect(GlobalSignal::instance(), &GlobalSignal::afterClassPageChange, area,
        &LuStudentAfterClassWidget::setStackCurrentWidget);
}

// Runs before each test function and each data row, so a scripted failure or recorded request
// never reaches the next one. A test that needs other settings, such as wholeHomework() with its
// composition fetches, changes them in its own body afterwards.
void TestHomeworkPages::init()
{
    service.clearScripts();
    service.clearRequests();
    homework->reset();
    homework->setCompositionFetches(1);
    boxes.texts.clear();
    boxes.buttonsFor.clear();
    LuSpeechKit::resetBehaviour();
}

// Runs after failed tests too, so it assumes nothing about how far the test came: tone, capture
// and player may each still be active.
void TestHomeworkPages::cleanup()
{
    if (tone) {
        tone->kill();
        tone->waitForFinished(3000);
        delete tone;
        tone = nullptr;
    }
    LuAudioInputController::instance()->cancelCapture();
    LuMediaPlayerController::instance()->detachAndStop();
    // With the flag left on, the next reload() would stay on the homework page, as
    // reloadDuringHomeworkKeepsPage() shows.
    store->setHomeworkRunning(false);
}

// Asking for the record page makes the area fetch the list again. The spy is created before the
// switch so that the finishing signal cannot slip by, and once this returns the answer has been
// received, whether it was a success or a failure.
void TestHomeworkPages::reload()
{
    QSignalSpy finished(
        LuStudentAfterClassController::instance(), &LuStudentAfterClassController::getPerfromanceInfoListFinished);
    area->setStackCurrentWidget(LuAfterClassRecordPage);
    QVERIFY(finished.wait(10000));
}

void TestHomeworkPages::recordPageShowsLatestLesson()
{
    reload();
    QCOMPARE(area->stack()->currentWidget(), area->recordPage());
    LuAfterClassRecordTitleWidget* header = area->recordPage()->titleWidget();
    QVERIFY(header->imageView()->netUrl().endsWith(QStringLiteral("/group.png")));
    QCOMPARE(header->title(), QStringLiteral("海洋动物 Marine Mammals"));

    const QList<LuPerfromanceItemWidget*> cards = area->recordPage()->listWidget()->items();
    QCOMPARE(cards.size(), 3);
    // The own card first, with the way to the homework.
    QCOMPARE(cards.at(0)->data().stuId, int(StudentRoutes::s_sampleStudentId));
    QVERIFY(cards.at(0)->aheadButton()->isVisible());
    QVERIFY(cards.at(0)->aheadButton()->isEnabled());
    QCOMPARE(cards.at(0)->aheadButton()->text(), QStringLiteral("暂无作品 前往作业"));
    // A classmate's finished work plays; one being composed says so.
    QVERIFY(cards.at(1)->playerButton()->isVisible());
    QVERIFY(cards.at(1)->mediaSlider()->isVisible());
    QVERIFY(!cards.at(1)->aheadButton()->isVisible());
    QCOMPARE(cards.at(2)->aheadButton()->text(), QStringLiteral("作品合成中..."));
    // While a work is being composed the button only serves as a label, so it must not be
    // clickable.
    QVERIFY(!cards.at(2)->aheadButton()->isEnabled());
    // The cards stand two in a row.
    QCOMPARE(cards.at(1)->y(), cards.at(0)->y());
    QVERIFY(cards.at(2)->y() > cards.at(0)->geometry().bottom());
}

void TestHomeworkPages::recordTitle_data()
{
    QTest::addColumn<QString>("cn");
    QTest::addColumn<QString>("en");
    QTest::addColumn<QString>("title");
    // Exactly 30 characters, spaces included, which the row lengths build on.
    const QString thirty = QStringLiteral("Marine Mammals of the Far Seas");
    // 2 Chinese characters, a space and 30 letters make 33, which is still shown whole. The next
    // row has 5 + 1 + 30 = 36, so the English name is cut to 27, which gives 33 again before the
    // dots.
    QTest::newRow("fits") << QStringLiteral("海洋") << thirty << QString(QStringLiteral("海洋 ") + thirty);
    QTest::newRow("cut") << QStringLiteral("海洋哺乳类") << thirty
                         << QString(QStringLiteral("海洋哺乳类 ") + thirty.left(27) + QStringLiteral("..."));
    // 19 + 1 + 5 is only 25 characters, yet dots are expected here: with so long a Chinese name
    // the English one stays whole and the dots follow it.
    const QString long19 = QString(QStringLiteral("海")).repeated(19);
    QTest::newRow("long chinese name") << long19 << QStringLiteral("Whale")
                                       << QString(long19 + QStringLiteral(" Whale..."));
}

void TestHomeworkPages::recordTitle()
{
    QFETCH(QString, cn);
    QFETCH(QString, en);
    QFETCH(QString, title);
    QCOMPARE(LuStudentAfterClassRecordWidget::lessonTitle(cn, en), title);
}

void TestHomeworkPages::areaPages_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<bool>("emptyList");
    QTest::addColumn<int>("page");
    // A failed request and a successful answer without lessons must lead to different pages: the
    // first to the network error page, the second to the hint that there is no class yet.
    Script unreachable;
    unreachable.httpStatus = 500;
    Script empty;
    empty.fixedBody = QByteArray(R"({"errorCode":0,"success":true,"errorMessage":"","total":0,"data":[]})");
    QTest::newRow("records fail") << unreachable << false << int(LuAfterClassNetErrorPage);
    QTest::newRow("no class yet") << empty << true << int(LuAfterClassNullHintPage);
    QTest::newRow("records") << Script() << false << int(LuAfterClassRecordPage);
}

void TestHomeworkPages::areaPages()
{
    QFETCH(Script, script);
    QFETCH(int, page);
    service.script(QStringLiteral("/qm-client/stu-lesson-detail/%1").arg(StudentRoutes::s_sampleStudentId), script);
    // Sets the stack directly, without the area's own page switching, to a page that no row
    // expects. A row therefore cannot pass just because the page from the row before is still
    // showing.
    area->stack()->setCurrentIndex(LuAfterClassHomeworkPage);
    reload();
    QCOMPARE(area->stack()->currentIndex(), page);
}

// The reload really asks for the record page and its fetch completes, but with the running flag
// set the student must not be taken out of the homework.
void TestHomeworkPages::reloadDuringHomeworkKeepsPage()
{
    area->setStackCurrentWidget(LuAfterClassHomeworkPage);
    store->setHomeworkRunning(true);
    reload();
    QCOMPARE(area->stack()->currentWidget(), area->workPage());
}

void TestHomeworkPages::cardsShareThePlayer()
{
    const QString base = service.baseUrl() + QLatin1String(HomeworkRoutes::s_mediaPath);
    // Two made-up cards with status 2 and a clip address each, so both offer the player. The clips
    // sound at 520 and 440, which tells from the speaker alone whose work is playing.
    LuCoursePerformanceInfo first;
    first.stuEnName = QStringLiteral("Lily");
    first.workStatus = 2;
    first.workUrl = base + QStringLiteral("/question1.mp3");
    LuCoursePerformanceInfo second = first;
    second.stuEnName = QStringLiteral("Sam");
    second.workUrl = base + QStringLiteral("/classmate-work.mp3");
    reload();
    LuPerfromanceListWidget* list = area->recordPage()->listWidget();
    // Set only after reload() has seen its answer, else the fetched lesson would replace these two
    // cards.
    list->setItems({ first, second });
    QTRY_COMPARE(list->items().size(), 2);
    LuPerfromanceItemWidget* a = list->items().at(0);
    LuPerfromanceItemWidget* b = list->items().at(1);

    LuMonitorRecorder speaker;
    QVERIFY(speaker.start());
    a->playerButton()->click();
    // Player states as used in this test: 0 stopped, 1 playing, 2 paused.
    QTRY_COMPARE_WITH_TIMEOUT(a->playerState(), 1, 10000);
    QVERIFY(speaker.waitForTone(520, 10000));

    // The second card takes the player over: the first returns to its start.
    b->playerButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(b->playerState(), 1, 10000);
    QCOMPARE(a->playerState(), 0);
    // The cards use one media player between them, so position and length reported for the second
    // clip must not move the first card's slider. It is checked again below, once the second
    // clip's length has arrived.
    QCOMPARE(a->mediaSlider()->value(), 0);
    QCOMPARE(a->mediaSlider()->maximum(), 0);
    speaker.clear();
    QVERIFY(speaker.waitForTone(440, 10000));
    // The slider's maximum is 0 until the length of the clip is known. The seek below needs a real
    // range, because 9/10 of an empty range would still be position 0.
    QTRY_VERIFY_WITH_TIMEOUT(b->mediaSlider()->maximum() > 2000, 10000);
    QCOMPARE(a->mediaSlider()->value(), 0);

    // Its button pauses it and plays it on (before the seek below, which leaves the clip too little
    // time for a pause to find it still playing on a loaded machine).
    b->playerButton()->click();
    QTRY_COMPARE(b->playerState(), 2);
    b->playerButton()->click();
    QTRY_COMPARE(b->playerState(), 1);

    // A click near the slider's end seeks the work there.
    QSignalSpy positions(LuMediaPlayerController::instance(), &LuMediaPlayerController::signalPostionChanged);
    QSlider* slider = b->mediaSlider();
    const QPoint end(slider->width() * 9 / 10, slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, end);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, end);
    // The position is the signal's second argument. Reports keep coming during playback, so the
    // latest one is read until it shows the jump.
    QTRY_VERIFY_WITH_TIMEOUT(!positions.isEmpty() && positions.last().at(1).toLongLong() >= 2400, 5000);

    list->stopPlayer();
    QTRY_COMPARE(b->playerState(), 0);
}

void TestHomeworkPages::homeworkNeedsMicrophone()
{
    reload();
    LuPerfromanceItemWidget* own = area->recordPage()->listWidget()->items().first();
    LuMicrophoneUnplugged microphone;
    QVERIFY(microphone.unplugged());
    // The application learns of the unplugging with a delay. Clicking earlier could still find a
    // microphone and open the homework.
    QTRY_VERIFY(!LuAudioInputController::hasAudioInputDevice());
    own->aheadButton()->click();
    QTRY_COMPARE(boxes.texts, QStringList { QStringLiteral("未检测到麦克风,请插入设备后重试") });
    // No request at all shows that the microphone is checked before the homework record is
    // fetched.
    QCOMPARE(service.requestsTo(QStringLiteral("/qm-client/stu-work-detail/getByStuIdAndClassSchId")).size(), 0);
}

void TestHomeworkPages::homeworkRecordFailures_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("text");
    Script unreachable;
    // An HTTP error counts as a network problem and its text says so. An answer that arrives but
    // reports success as false gets the plain text without the advice on the network.
    unreachable.httpStatus = 500;
    Script refused;
    refused.success = false;
    refused.errorCode = 5;
    QTest::newRow("no answer") << unreachable << QStringLiteral("作业获取失败,请检查网络设置!");
    QTest::newRow("refused") << refused << QStringLiteral("作业获取失败!");
}

// The own card's way to the homework when the homework record cannot be fetched: a box, and the
// record page stays.
void TestHomeworkPages::homeworkRecordFailures()
{
    QFETCH(Script, script);
    QFETCH(QString, text);
    reload();
    service.script(QStringLiteral("/qm-client/stu-work-detail/getByStuIdAndClassSchId"), script);
    QSignalSpy detail(
        LuStudentAfterClassController::instance(), &LuStudentAfterClassController::getHomeworkDetailFinished);
    area->recordPage()->listWidget()->items().first()->aheadButton()->click();
    QVERIFY(detail.wait(10000));
    QCOMPARE(boxes.texts, QStringList { text });
    QCOMPARE(area->stack()->currentWidget(), area->recordPage());
}

// The work audio is asked for again on play; when that fails the student hears of the network.
void TestHomeworkPages::workAudioRefreshFails()
{
    // The evaluate page is reached without running a homework: the record goes into the store
    // first, then showHomeworkResult() builds the page from it.
    LuCourseHomeworkInfo record;
    record.score = 4.0;
    store->setAfterClassCourseHomeworkInfo(record);
    LuStudentAfterClassWorkWidget* work = area->workPage();
    area->setStackCurrentWidget(LuAfterClassHomeworkPage);
    work->setStackCurrentWidget(LuWorkEvaluatePage);
    work->evaluatePage()->showHomeworkResult();
    Script unreachable;
    unreachable.httpStatus = 500;
    service.script(QStringLiteral("/qm-client/stu-work-detail/getByStuIdAndClassSchId"), unreachable);
    work->evaluatePage()->playerWidget()->playButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, QStringList { QStringLiteral("网络不佳,请稍后再试") }, 10000);
    // The failed refresh must leave the player stopped, not waiting for an address that never
    // comes.
    QCOMPARE(work->evaluatePage()->playerWidget()->state(), Luplayer_stopped);
}

// Goes the student's way from the own card, which is first in the list, to the start page. It
// needs a microphone, as the card's button refuses without one. Nothing is played or recorded yet:
// the callers press the start button themselves, after any set-up that has to come in between.
void TestHomeworkPages::openHomework()
{
    reload();
    QSignalSpy detail(
        LuStudentAfterClassController::instance(), &LuStudentAfterClassController::getHomeworkDetailFinished);
    area->recordPage()->listWidget()->items().first()->aheadButton()->click();
    QVERIFY(detail.wait(10000));
    QCOMPARE(area->stack()->currentWidget(), area->workPage());
    QCOMPARE(workStack()->currentIndex(), int(LuWorkStartPage));
    // The start page names the lesson, Chinese and English run together.
    QCOMPARE(area->workPage()->startPage()->title(), QStringLiteral("海洋动物Marine Mammals"));
}

// Checks page and question number together, because each question passes through the same pages:
// the example page of question 1 must not satisfy a wait for question 2. Returning a bool lets
// callers wrap it in QVERIFY and stop in their own body. qWait() keeps events running, without
// which the pages would never advance.
bool TestHomeworkPages::waitForPage(LuWorkPageEnum page, int number, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (workStack()->currentIndex() == page && store->currentSubjectNumber() == number)
            return true;
        QTest::qWait(20);
    }
    // A timeout logs where the homework really stands, which the failed QVERIFY alone would not
    // tell.
    qWarning("page %d of question %d not shown; page %d of question %d is", int(page), number,
        workStack()->currentIndex(), store->currentSubjectNumber());
    return false;
}

void TestHomeworkPages::answerCurrentQuestion(bool withTone)
{
    // Read once at the start, so both waits below concern the same question.
    const int number = store->currentSubjectNumber();
    QVERIFY(waitForPage(LuWorkProblemPage, number));
    if (withTone) {
        // Started as soon as the problem page shows, ahead of the recording itself, and ended only
        // when the result page is up. The whole recording thus falls within the tone.
        tone = LuTestAudio::play(LuTestAudio::sineTone(s_answerTone, 9000), 16000, LuTestAudio::microphoneSink(), this);
        QVERIFY(tone);
    }
    QVERIFY(waitForPage(LuWorkResultPage, number, 30000));
    if (tone) {
        // The tone must be gone before the next question, which may have to be answered with
        // silence. Clearing the pointer keeps cleanup() from deleting the process twice.
        tone->kill();
        tone->waitForFinished(3000);
        delete tone;
        tone = nullptr;
    }
}

void TestHomeworkPages::wholeHomework()
{
    // With two fetches the first play on the evaluate page meets the "still composing" box and the
    // second one plays.
    homework->setCompositionFetches(2);
    openHomework();
    LuStudentAfterClassWorkWidget* work = area->workPage();
    LuMonitorRecorder speaker;
    // Listening begins before the start button is pressed, so the first clip cannot be missed.
    QVERIFY(speaker.start());
    work->startPage()->button()->click();

    // Question 1: the question, then the model answer, each heard on the speaker.
    QVERIFY(waitForPage(LuWorkExamplePage, 1));
    QVERIFY(store->isHomeworkRunning());
    QVERIFY(speaker.waitForTone(520, 10000));
    QVERIFY(speaker.waitForTone(680, 10000));
    // A model answer of 1.0 s gives a recording of 1 s.
    QTRY_COMPARE(store->currentSubjectInfo().recordSeconds, 1);
    // The student's turn is announced by its chime.
    QVERIFY(speaker.waitForTone(2200, 10000));
    answerCurrentQuestion(true);
    LuStudentWorkResultWidget* result = work->resultPage();
    // The face is happy from a score of 3.0 on. The tone scores above 3.5 and so clears that
    // limit.
    QVERIFY(result->showsHappyFace());
    QCOMPARE(result->nextButton()->caption(), QStringLiteral("下一题"));
    QVERIFY(store->currentSubjectInfo().score > 3.5f);
    // Kept here because the second attempt overwrites the path in the store, and the first file
    // has to be looked for afterwards.
    const QString firstAttempt = store->currentSubjectInfo().recordPath;
    QVERIFY(QFile::exists(firstAttempt));
    QVERIFY(firstAttempt.startsWith(LuPathManager::instance()->privateTempDir()));

    // The own recording plays back what went into the microphone.
    speaker.clear();
    result->minePlayerButton()->click();
    QVERIFY(speaker.waitForTone(s_answerTone, 10000));
    QTRY_COMPARE_WITH_TIMEOUT(result->minePlayerButton()->state(), Luplayer_stopped, 10000);

    // Record again: the same question, a new recording that replaces the first.
    result->recordButton()->click();
    QVERIFY(waitForPage(LuWorkExamplePage, 1));
    answerCurrentQuestion(true);
    const QString secondAttempt = store->currentSubjectInfo().recordPath;
    QVERIFY(secondAttempt != firstAttempt);
    QVERIFY(!QFile::exists(firstAttempt));
    result->nextButton()->click();

    // Question 2: a sentence of 2.4 s gives 3 s; answered with silence.
    QVERIFY(waitForPage(LuWorkExamplePage, 2));
    // Moving on writes the current question back into the list, where index 0 is question 1. It
    // must carry the path of the second attempt, since the first file no longer exists at hand-in.
    QCOMPARE(store->subjectInfoList().at(0).recordPath, secondAttempt);
    QVERIFY(store->currentSubjectInfo().sentence);
    QVERIFY(speaker.waitForTone(980, 15000));
    QTRY_COMPARE(store->currentSubjectInfo().recordSeconds, 3);
    answerCurrentQuestion(false);
    QVERIFY(!result->showsHappyFace());
    QCOMPARE(result->nextButton()->caption(), QStringLiteral("完成"));

    // 完成: both recordings go up, the homework is handed in, the award announced.
    const int awards = store->userData().awardCnt;
    result->nextButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(workStack()->currentIndex(), int(LuWorkEvaluatePage), 15000);
    QVERIFY(boxes.texts.contains(QStringLiteral("作业完成啦!")));
    QCOMPARE(store->userData().awardCnt, awards + StudentRoutes::s_homeworkAwardCount);
    QVERIFY(!store->isHomeworkRunning());
    const QJsonObject handIn = homework->lastSubmission();
    QCOMPARE(handIn.value(QStringLiteral("questionCnt")).toInt(), 2);
    // One smile out of two questions: the tone earned the happy face, the silence did not.
    QCOMPARE(handIn.value(QStringLiteral("smileCnt")).toInt(), 1);
    QCOMPARE(handIn.value(QStringLiteral("version")).toInt(), 2);
    QCOMPARE(handIn.value(QStringLiteral("audioUrls")).toArray().size(), 2);

    // The uploaded MP3s last as long as their recordings and hold what the microphone heard.
    const QList<RecordedRequest> uploads = service.requestsTo(QStringLiteral("/file/upload"));
    // Both recordings travel in one request, one part each, in the order of the questions. The
    // loop below relies on that order for lengths and tone.
    QCOMPARE(uploads.size(), 1);
    QCOMPARE(uploads.first().parts.size(), 2);
    QTemporaryDir folder;
    const int seconds[] = { 1, 3 };
    for (int i = 0; i < 2; ++i) {
        const QString path = folder.filePath(QStringLiteral("upload%1.mp3").arg(i));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(uploads.first().parts.at(i).content);
        file.close();
        const LuTestMp3::Decoded decoded = LuTestMp3::decode(path);
        QVERIFY(decoded.ok);
        QCOMPARE(decoded.sampleRate, 16000);
        const double length = double(decoded.frames()) / decoded.sampleRate;
        // The length cannot match to the sample: MP3 at 16000 Hz is made of frames of 576 samples,
        // so 1 s needs at least 28 frames, or 1.008 s, and an encoder may add padding. A quarter
        // of a second allows for this and still tells 1 s from 3 s.
        QVERIFY2(std::abs(length - seconds[i]) < 0.25, qPrintable(QString::number(length)));
        // Only the first upload may hold the tone. In the second it would mean that recordings
        // were swapped or that the microphone was not silent.
        QCOMPARE(LuTestAudio::containsTone(decoded.channel(0), 16000, s_answerTone), i == 0);
    }

    // The evaluate page: 2.5 points are five half stars; the work audio is not composed yet.
    LuStudentWorkEvaluateWidget* evaluate = work->evaluatePage();
    QCOMPARE(evaluate->starWidget()->score(), 5);
    QCOMPARE(evaluate->playerWidget()->timeText(), QStringLiteral("作品合成中"));
    evaluate->playerWidget()->playButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(boxes.texts.contains(QStringLiteral("音频合成中,请稍后再试!")), 10000);
    speaker.clear();
    evaluate->playerWidget()->playButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(evaluate->playerWidget()->state(), Luplayer_playing, 10000);
    QVERIFY(speaker.waitForTone(s_answerTone, 10000));
    // The length is known only some time after playback has begun.
    QTRY_VERIFY_WITH_TIMEOUT(evaluate->playerWidget()->duration() > 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(evaluate->playerWidget()->state(), Luplayer_stopped, 15000);

    // Sharing shows the QR code of the service's share page for this lesson.
    QString shared;
    // Set up before the click because the click does not return while the modal dialog is open;
    // the timer fires inside the dialog's own event loop, reads the code and closes it. If no
    // dialog is up by then, the text stays empty and the comparison below fails.
    QTimer::singleShot(300, this, [&shared] {
        auto* dialog = qobject_cast<LuShareDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shared = LuTestQr::decode(dialog->grab().toImage());
        dialog->reject();
    });
    evaluate->shareButton()->click();
    QCOMPARE(shared,
        LuServerSettings::serverPurchase()
            + QStringLiteral("/pay/share?stuId=%1&classSchId=%2&guide=true")
                  .arg(StudentRoutes::s_sampleStudentId)
                  .arg(StudentRoutes::s_firstRecordId));

    // Done: back to the record page, where the own card now has its work.
    QSignalSpy reloaded(
        LuStudentAfterClassController::instance(), &LuStudentAfterClassController::getPerfromanceInfoListFinished);
    evaluate->doneButton()->click();
    QVERIFY(reloaded.wait(10000));
    QTRY_COMPARE(area->stack()->currentWidget(), area->recordPage());
    // The same card that offered the way to the homework at the start now counts as a finished
    // work.
    QCOMPARE(area->recordPage()->listWidget()->items().first()->data().workStatus, 2);
}

void TestHomeworkPages::evaluationFailureEndsHomework()
{
    // Set before the homework starts, so the first recording already gets the error as its
    // evaluation. init() restores the normal behaviour for the next test.
    LuSpeechKit::setBehaviour(LuSpeechKit::Behaviour::ErrorAnswer);
    openHomework();
    area->workPage()->startPage()->button()->click();
    QVERIFY(waitForPage(LuWorkProblemPage, 1));
    QTRY_VERIFY_WITH_TIMEOUT(boxes.texts.contains(QStringLiteral("语音评测失败")), 30000);
    QVERIFY(!store->isHomeworkRunning());
    // Nothing of the homework is handed in, so none of its recordings stays.
    QVERIFY(recordings().isEmpty());
    // Homework from the after-class area: back to its record page.
    QTRY_COMPARE_WITH_TIMEOUT(area->stack()->currentWidget(), area->recordPage(), 10000);
}

void TestHomeworkPages::backDuringRecordingCancels()
{
    openHomework();
    LuStudentAfterClassWorkWidget* work = area->workPage();
    work->startPage()->button()->click();
    QVERIFY(waitForPage(LuWorkProblemPage, 1));
    // The page comes up before the recording does. Only when the turn prompt is gone and the
    // record widget unmasked is a recording under way that leaving can cancel.
    QTRY_VERIFY_WITH_TIMEOUT(
        !work->problemPage()->turnPrompt()->isVisible() && !work->problemPage()->recordWidget()->isMasked(), 15000);
    // Without this entry the filter would press the wide button instead of confirming the leave.
    boxes.buttonsFor.insert(QStringLiteral("作业还未完成呢,确定离开吗?"), { QStringLiteral("confirmButton") });
    QSignalSpy finished(work->problemPage(), &LuStudentWorkProblemWidget::subjectFinished);
    work->titleLeftButtonClicked();
    QVERIFY(boxes.texts.contains(QStringLiteral("作业还未完成呢,确定离开吗?")));
    QVERIFY(!store->isHomeworkRunning());
    QCOMPARE(area->stack()->currentWidget(), area->recordPage());
    // No score, MP3 or result page follows the cancelled recording.
    QTest::qWait(2500);
    // A check that something does not happen needs time: the wait above is longer than the 1 s
    // recording of question 1, so a result that was not cancelled would have had time to show up.
    QCOMPARE(finished.size(), 0);
    // Leaving switches only the outer stack. The inner one stays where the recording was
    // cancelled, so a late result page would be noticed here.
    QCOMPARE(workStack()->currentIndex(), int(LuWorkProblemPage));
    // Neither the placeholder of the recording nor what its encoder wrote after the leave stays.
    QTRY_VERIFY(recordings().isEmpty());
}

void TestHomeworkPages::missingDevicesAskAgain()
{
    // Opened while the microphone is still plugged in, since the own card would otherwise refuse
    // and the start button, where this check of the devices happens, would never be reached.
    openHomework();
    const QString question = QStringLiteral("无法获取麦克风或者扬声器，请检查设备！");
    LuMicrophoneUnplugged microphone;
    QVERIFY(microphone.unplugged());
    QTRY_VERIFY(!LuAudioInputController::hasAudioInputDevice());
    // A recording of an earlier attempt is still there.
    QVERIFY(!LuRecordingFiles::create(1).isEmpty());
    QCOMPARE(recordings().size(), 1);
    // "继续" asks again at once; the second time the student leaves.
    boxes.buttonsFor.insert(question, { QStringLiteral("cancelButton"), QStringLiteral("confirmButton") });
    area->workPage()->startPage()->button()->click();
    QTRY_VERIFY_WITH_TIMEOUT(boxes.texts.count(question) == 2, 15000);
    QTRY_VERIFY(!store->isHomeworkRunning());
    QCOMPARE(area->stack()->currentWidget(), area->recordPage());
    // Leaving also removes the file of the earlier attempt, not only files of the run that could
    // not start.
    QVERIFY(recordings().isEmpty());
}

void TestHomeworkPages::microphoneGoneAtTurn()
{
    openHomework();
    LuStudentAfterClassWorkWidget* work = area->workPage();
    work->startPage()->button()->click();
    QVERIFY(waitForPage(LuWorkProblemPage, 1));
    // Unplugged while the turn chime and the question play: no recording, and the result page of a
    // question never answered.
    LuMicrophoneUnplugged microphone;
    QVERIFY(microphone.unplugged());
    QTRY_VERIFY(!LuAudioInputController::hasAudioInputDevice());
    QVERIFY(waitForPage(LuWorkResultPage, 1));
    QCOMPARE(boxes.texts, QStringList { QStringLiteral("未检测到麦克风，请插入设备后重试") });
    // -1 marks a question as not scored. It must not turn into 0, which would be a score.
    QCOMPARE(store->currentSubjectInfo().score, -1.0f);
    QVERIFY(store->currentSubjectInfo().recordPath.isEmpty());
    QVERIFY(!work->resultPage()->showsHappyFace());
    // Neither button goes on without a microphone.
    work->resultPage()->nextButton()->click();
    work->resultPage()->recordButton()->click();
    // The comma differs: the box at the student's turn has the full-width "，", the one behind the
    // two buttons a plain ",". They are separate texts for the filter, so the count is 2 for the
    // two clicks and not 3. Changing either text in the application has to be followed here
    // character by character.
    QCOMPARE(boxes.texts.count(QStringLiteral("未检测到麦克风,请插入设备后重试")), 2);
    QCOMPARE(workStack()->currentIndex(), int(LuWorkResultPage));
    QCOMPARE(store->currentSubjectNumber(), 1);
    QVERIFY(store->isHomeworkRunning());
}

void TestHomeworkPages::emptyListNeverStarts()
{
    store->setSubjectInfoList({});
    area->setStackCurrentWidget(LuAfterClassHomeworkPage);
    // Sent directly because the start button is tied to a fetched homework. The box is expected as
    // soon as emit returns, so the start has to be handled within the signal.
    emit GlobalSignal::instance()->startSubject();
    QCOMPARE(boxes.texts, QStringList { QStringLiteral("获取数据失败,请检查网络设置!") });
    QVERIFY(!store->isHomeworkRunning());
}

void TestHomeworkPages::workListOnFullDisk()
{
    // Done before the folder is blocked, so that only the work list, requested by the start
    // button, meets the full disk.
    openHomework();
    {
        // No file can be made for the work list: the disk is named, not the network.
        LuBlockedFolder folder(LuPathManager::instance()->privateTempDir());
        QVERIFY(folder.isBlocked());
        area->workPage()->startPage()->button()->click();
        QTRY_COMPARE(boxes.texts, QStringList { QStringLiteral("本地存储空间不足或不可写") });
    }
    // Checked outside the block, after the folder object is gone. The student stays on the start
    // page and can simply press start again.
    QVERIFY(!store->isHomeworkRunning());
    QCOMPARE(workStack()->currentIndex(), int(LuWorkStartPage));
}

void TestHomeworkPages::brokenClipsMoveOn()
{
    // The question clip is missing on the service and the model answer's address is one the player
    // may not open: neither leaves a page waiting, and the recording still gets its second.
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<works>\n  <work>\n"
                                       "    <image></image>\n"
                                       "    <audioQuestion>%1/homework-media/missing.mp3</audioQuestion>\n"
                                       "    <audioAnswer>file:///etc/hostname</audioAnswer>\n"
                                       "    <question>What is this?</question>\n"
                                       "    <answer>Whale</answer>\n"
                                       "    <sentence>false</sentence>\n"
                                       "  </work>\n</works>\n")
                            .arg(service.baseUrl());
    Script list;
    list.fixedBody = xml.toUtf8();
    // Replaces the list the service would send with one of a single work. That is why the result
    // page already offers "完成" after question 1.
    service.script(QString::fromLatin1(HomeworkRoutes::s_workListPath), list);
    openHomework();
    LuStudentAfterClassWorkWidget* work = area->workPage();
    QSignalSpy recorded(work->problemPage(), &LuStudentWorkProblemWidget::subjectFinished);
    work->startPage()->button()->click();
    QVERIFY(waitForPage(LuWorkProblemPage, 1, 15000));
    QVERIFY(waitForPage(LuWorkResultPage, 1, 30000));
    QCOMPARE(recorded.size(), 1);
    QVERIFY(!service.requestsTo(QStringLiteral("/homework-media/missing.mp3")).isEmpty());
    QCOMPARE(work->resultPage()->nextButton()->caption(), QStringLiteral("完成"));
    const LuTestMp3::Decoded decoded = LuTestMp3::decode(store->currentSubjectInfo().recordPath);
    QVERIFY(decoded.ok);
    const double length = double(decoded.frames()) / decoded.sampleRate;
    // The answer clip has no length to derive a recording time from, so the recording falls back
    // to 1 s.
    QVERIFY2(std::abs(length - 1.0) < 0.25, qPrintable(QString::number(length)));
    // Broken clips are passed over without telling the student.
    QVERIFY(boxes.texts.isEmpty());
}

void TestHomeworkPages::secondStartIgnoredWhileRunning()
{
    // Question 2 of a running homework is on screen when "再试一次" or a start arrives once more.
    LuSubjectInfo first;
    // The state of a running homework is written straight into the store, which saves answering
    // question 1 first. List, current number and current question are separate values and have to
    // agree.
    first.number = 1;
    LuSubjectInfo second;
    second.number = 2;
    store->setSubjectInfoList({ first, second });
    store->setCurrentSubjectNumber(2);
    store->setCurrentSubjectInfo(second);
    store->setHomeworkRunning(true);
    LuStudentAfterClassWorkWidget* work = area->workPage();
    work->setStackCurrentWidget(LuWorkResultPage);
    work->evaluatePage()->tryAgainButton()->click();
    emit GlobalSignal::instance()->startSubject();
    // An accepted start would begin again at question 1 and leave the result page, so both the
    // number and the page are checked.
    QCOMPARE(store->currentSubjectNumber(), 2);
    QCOMPARE(workStack()->currentIndex(), int(LuWorkResultPage));
    QVERIFY(boxes.texts.isEmpty());
}

void TestHomeworkPages::handedInWorkIsNotRecordedAgain()
{
    // The one question answered and its result on view; the hand-in succeeds, the refresh after it fails.
    const QString recording = LuRecordingFiles::create(1);
    // A real file is needed at this path because the hand-in uploads it. Its contents do not
    // matter, as the speech evaluation is already past.
    QFile file(recording);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("ID3 answer");
    file.close();
    LuSubjectInfo question;
    question.number = 1;
    question.question = QStringLiteral("What is this?");
    question.answer = QStringLiteral("Whale");
    question.recordSeconds = 1;
    question.score = 4.0f;
    question.recordPath = recording;
    store->setSubjectInfoList({ question });
    store->setCurrentSubjectNumber(1);
    store->setCurrentSubjectInfo(question);
    store->setHomeworkOrigin(LuUserActionAfterClass);
    store->setAfterClassClassSchId(StudentRoutes::s_firstRecordId);
    store->setHomeworkRunning(true);
    // The controller is a singleton and remembers a finished hand-in. Without the reset, one from
    // an earlier test could make this homework count as handed in already.
    LuStudentAfterClassController::instance()->resetSubmission();
    LuStudentAfterClassWorkWidget* work = area->workPage();
    area->setStackCurrentWidget(LuAfterClassHomeworkPage);
    LuStudentWorkResultWidget* result = work->resultPage();
    result->showSubjectResult();
    work->setStackCurrentWidget(LuWorkResultPage);
    QVERIFY(!result->recordButton()->isHidden());
    QCOMPARE(result->nextButton()->caption(), QStringLiteral("完成"));
    const QString detailPath = QStringLiteral("/qm-client/stu-work-detail/getByStuIdAndClassSchId");
    Script unreachable;
    unreachable.httpStatus = 500;
    // Only the record request fails. Upload and hand-in go to other paths and get their normal
    // answers, which leaves exactly the state between "handed in" and "scored record fetched".
    service.script(detailPath, unreachable);

    result->nextButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(boxes.texts.contains(QStringLiteral("作业信息获取失败,请检查网络设置!")), 15000);
    QCOMPARE(homework->submissionCount(), 1);
    QVERIFY(!QFile::exists(recording));
    // The answer is with the service and its recording gone: "重录" is no longer offered, and "完成"
    // fetches the scored record alone.
    QCOMPARE(workStack()->currentIndex(), int(LuWorkResultPage));
    QVERIFY(result->recordButton()->isHidden());
    // Lets the record request succeed again. The requests recorded so far are kept, so the counts
    // below cover both presses of "完成".
    service.clearScripts();
    result->nextButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(workStack()->currentIndex(), int(LuWorkEvaluatePage), 15000);
    // Still one hand-in and one upload after the second press: a repeat would count the homework
    // twice, and the recording it would send has been deleted.
    QCOMPARE(homework->submissionCount(), 1);
    QCOMPARE(service.requestsTo(QStringLiteral("/file/upload")).size(), 1);
    // The next run of the homework offers it again.
    result->showSubjectResult();
    QVERIFY(!result->recordButton()->isHidden());
}

void TestHomeworkPages::facesAndStars_data()
{
    QTest::addColumn<double>("score");
    QTest::addColumn<bool>("happy");
    QTest::addColumn<int>("stars");
    QTest::newRow("3.0") << 3.0 << true << 6;
    QTest::newRow("2.99") << 2.99 << false << 5;
    QTest::newRow("5.0") << 5.0 << true << 10;
    QTest::newRow("0.4") << 0.4 << false << 0;
    QTest::newRow("2.5") << 2.5 << false << 5;
    QTest::newRow("4.3") << 4.3 << true << 8;
    QTest::newRow("not scored") << -1.0 << false << 0;
    QTest::newRow("huge") << 1e12 << true << 10;
    QTest::newRow("not a number") << std::nan("") << false << 0;
}

void TestHomeworkPages::facesAndStars()
{
    QFETCH(double, score);
    QFETCH(bool, happy);
    QFETCH(int, stars);
    // The face is only checked for real numbers; the not-a-number row is about the stars.
    if (!std::isnan(score)) {
        area->workPage()->resultPage()->setExpression(float(score));
        QCOMPARE(area->workPage()->resultPage()->showsHappyFace(), happy);
    }
    QCOMPARE(LuStudentWorkEvaluateWidget::starsForScore(score), stars);
}

// The store keeps one lesson id for homework opened from the after-class area and another for
// homework opened from the student's own page. The origin decides which one goes into the address,
// and two different ids, 77 and 88, make a mix-up visible. Only the end is compared, as the front
// depends on the configured server.
void TestHomeworkPages::shareAddressFollowsOrigin()
{
    store->setAfterClassClassSchId(77);
    store->setMineSelectedClassSchId(88);
    store->setHomeworkOrigin(LuUserActionMine);
    QVERIFY(LuStudentWorkEvaluateWidget::shareUrl().endsWith(
        QStringLiteral("/pay/share?stuId=%1&classSchId=88&guide=true").arg(StudentRoutes::s_sampleStudentId)));
    store->setHomeworkOrigin(LuUserActionAfterClass);
    QVERIFY(LuStudentWorkEvaluateWidget::shareUrl().endsWith(
        QStringLiteral("/pay/share?stuId=%1&classSchId=77&guide=true").arg(StudentRoutes::s_sampleStudentId)));
}

// Builds a QApplication, which the widgets need, and runs the private slots in the order they are
// declared. The moc file is included below because the Q_OBJECT class lives in this source file
// and not in a header.
QTEST_MAIN(TestHomeworkPages)
#include "tst_homeworkpages.moc"
