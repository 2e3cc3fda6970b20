/*
 * Opens message boxes through their static calls and checks the answer, the layout, the countdown,
 * the parent window and the return of the activation. A static call returns only when its box has
 * closed, so a test first hands LuMessageBoxDriver a callback and then makes the call; the
 * callback runs while the call waits, records what it needs and answers the box. Checks on the
 * result come after the call. Plain calls share a dialog that stays alive, hidden, between them,
 * so a timer left running by one call could disturb the next.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "app/lumainwindow.h"
#include "support/messageboxdriver.h"
#include "support/screenshot.h"
#include "widgets/luchartletbutton.h"
#include "widgets/ludialoghost.h"
#include "widgets/lumessagebox.h"

namespace {

// The nested-call test compares the open dialog's text with this one, so it must differ from the
// text of the nested question.
const QString s_quit = QStringLiteral("是否确定退出？");

// Runs the static function of the kind; the notice answers nothing and reads as false.
bool callKind(int kind, const QString& text, int seconds = 60)
{
    // The data tables give kinds as plain numbers: 0 message, 1 question, 2 reversed, 3 notice, 4
    // countdown. Renumbering the enum would run the rows against the wrong dialogs.
    switch (kind) {
    case LuMessageBox::Message:
        return LuMessageBox::showMessage(text, QStringLiteral("我知道了"));
    case LuMessageBox::Question:
        return LuMessageBox::showQuestion(text, QStringLiteral("是"), QStringLiteral("否"));
    case LuMessageBox::QuestionReversed:
        return LuMessageBox::showQuestionReversed(text, QStringLiteral("确认"), QStringLiteral("取消"));
    case LuMessageBox::Notice:
        // The 3 is what the layout row for the notice expects to read back as "x 3".
        LuMessageBox::showNotice(text, QStringLiteral(":/images/common/back.png"), 3, QStringLiteral("好的"));
        return false;
    case LuMessageBox::CountdownQuestion:
        // Only this kind uses the seconds. The default of 60 leaves ample time to press a button;
        // a count that ran out would answer true and spoil the cancel rows.
        return LuMessageBox::showCountdownQuestion(text, QStringLiteral("重新连接"), QStringLiteral("退出"), seconds);
    }
    // An unknown kind opens no dialog and reads as false, just like a refusal, which is why
    // answers() also checks that something was pressed.
    return false;
}

// Looks through the whole tree of children below the box, so a timer owned by a test does not
// count. The box must not be null; callers check their QPointer first.
bool anyTimerActive(const QObject* box)
{
    const auto timers = box->findChildren<QTimer*>();
    for (const QTimer* timer : timers) {
        if (timer->isActive())
            return true;
    }
    return false;
}

// Records every text the count label shows, with the time since recording began.
struct CountRecorder {
    // Entry i here belongs to entry i of times, so an entry removed from one must be removed from
    // the other.
    QStringList texts;
    QList<qint64> times;
    QElapsedTimer clock;
    // The timer is also the context of its own connection, so the lambda, which holds this, cannot
    // run after the recorder is gone.
    QTimer poller;

    // Meant to be called from a driver callback, once the box is up. The recorder has to live
    // outside that callback, because the count goes on after it returns.
    void start(LuMessageBox* box)
    {
        clock.start();
        const QPointer<LuMessageBox> guarded(box);
        QObject::connect(&poller, &QTimer::timeout, &poller, [this, guarded]() {
            // Nothing is recorded once the box is hidden or deleted, so the list ends with the
            // last value read from the open dialog.
            if (!guarded || !guarded->isVisible())
                return;
            const QString text = LuMessageBoxDriver::read(guarded).countText;
            // Only a change makes an entry: reads of 3, 3, 3, 2, 2 leave "3", "2" with the times
            // at which each was first seen.
            if (texts.isEmpty() || texts.last() != text) {
                texts << text;
                times << clock.elapsed();
            }
        });
        // Polling every 5 ms puts each time slightly after the real change, and a value shown for
        // less than that can be missed.
        poller.start(5);
    }
};

} // namespace

class TestMessageBox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs the slots in declared order and fills each test's table from the slot with the
    // same name plus _data.
    void answers_data();
    void answers();
    void layout_data();
    void layout();
    void countdownConfirmsItselfAtZero_data();
    void countdownConfirmsItselfAtZero();
    void countdownCancelStopsTheCount();
    void escapeLeavesNoRunningTimer();
    void nestedCallLeavesTheOpenDialogAlone();
    void dialogsBelongToTheMainWindow();
    void dialogsFollowTheRegisteredWindow();
    void closingGivesTheActivationBack_data();
    void closingGivesTheActivationBack();
    void screenshots_data();
    void screenshots();
};

void TestMessageBox::initTestCase()
{
    // Comes first because later tests expect this window to be the parent of the dialogs. If the
    // check fails, Qt Test skips the remaining tests.
    QVERIFY(LuMainWindow::instance());
}

void TestMessageBox::answers_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("answer"); // a button's object name, "Escape" or "closeWindow"
    QTest::addColumn<bool>("expected");
    QTest::newRow("message wide") << 0 << "wideButton" << true;
    QTest::newRow("message close") << 0 << "closeButton" << false;
    QTest::newRow("message escape") << 0 << "Escape" << false;
    QTest::newRow("question confirm") << 1 << "confirmButton" << true;
    QTest::newRow("question cancel") << 1 << "cancelButton" << false;
    QTest::newRow("question close") << 1 << "closeButton" << false;
    QTest::newRow("question escape") << 1 << "Escape" << false;
    // This row closes the box through QWidget::close(), with neither a key nor a button, and still
    // has to read as a refusal.
    QTest::newRow("question window closed") << 1 << "closeWindow" << false;
    QTest::newRow("reversed confirm") << 2 << "confirmButton" << true;
    QTest::newRow("reversed cancel") << 2 << "cancelButton" << false;
    QTest::newRow("reversed close") << 2 << "closeButton" << false;
    // False even for the notice's own button, since callKind() has no answer to pass on for this
    // kind.
    QTest::newRow("notice wide") << 3 << "wideButton" << false;
    QTest::newRow("notice escape") << 3 << "Escape" << false;
    QTest::newRow("countdown confirm") << 4 << "confirmButton" << true;
    QTest::newRow("countdown cancel") << 4 << "cancelButton" << false;
    QTest::newRow("countdown close") << 4 << "closeButton" << false;
    QTest::newRow("countdown escape") << 4 << "Escape" << false;
}

void TestMessageBox::answers()
{
    QFETCH(int, kind);
    QFETCH(QString, answer);
    QFETCH(bool, expected);

    // Still set after the call if the dialog was only hidden; it would turn null if the dialog had
    // been deleted.
    QPointer<LuMessageBox> seen;
    // Most rows expect false, which a box closed in some other way would give too. This flag ties
    // the answer to the intended action.
    bool pressed = false;
    LuMessageBoxDriver::whenShown([&](LuMessageBox* box) {
        seen = box;
        // A failing check in the callback leaves only the lambda, not the test, so pressed stays
        // false.
        QCOMPARE(box->kind(), kind);
        if (answer == QLatin1String("Escape")) {
            QTest::keyClick(box, Qt::Key_Escape);
            pressed = true;
        } else if (answer == QLatin1String("closeWindow")) {
            pressed = box->close();
        } else {
            pressed = LuMessageBoxDriver::press(box, answer);
        }
    });
    QCOMPARE(callKind(kind, QStringLiteral("问题 %1").arg(kind)), expected);
    QVERIFY(pressed);
    QVERIFY(seen);
    QVERIFY(!seen->isVisible());
    // Matters most for the countdown rows: a hidden dialog whose timer went on would keep counting
    // into its next use.
    QVERIFY(!anyTimerActive(seen));
}

void TestMessageBox::layout_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QSize>("designSize");
    QTest::addColumn<QString>("countText");
    // The order counts: the list is compared with visibleButtons as a whole, and its first name is
    // the button that layout() presses to close the box.
    const QStringList twoButtons { "confirmButton", "cancelButton", "closeButton" };
    // An empty count text means that the count label must be hidden.
    QTest::newRow("message") << 0 << QStringList { "wideButton", "closeButton" } << QSize(584, 356) << QString();
    QTest::newRow("question") << 1 << twoButtons << QSize(584, 356) << QString();
    QTest::newRow("reversed") << 2 << twoButtons << QSize(584, 356) << QString();
    QTest::newRow("notice") << 3 << QStringList { "wideButton" } << QSize(584, 316) << QStringLiteral("x 3");
    // "60" is the default of callKind(), read as soon as the box is shown and so before the first
    // tick.
    QTest::newRow("countdown") << 4 << twoButtons << QSize(584, 356) << QStringLiteral("60");
}

void TestMessageBox::layout()
{
    QFETCH(int, kind);
    QFETCH(QStringList, buttons);
    QFETCH(QSize, designSize);
    QFETCH(QString, countText);

    const QSize desktop = QGuiApplication::primaryScreen()->geometry().size();
    // The smaller ratio wins so that the card fits both ways. On 1366 x 768 the ratios are about
    // 0.711 and 0.753, so 0.711 is used.
    const float s = std::min(float(desktop.width() / 1920.0), float(desktop.height() / 1020.0));
    // The casts cut the fraction off: at 0.711 a card of 584 x 356 becomes 415 x 253. Rounding, or
    // another float type, could put the expected size a pixel off.
    const QSize expectedSize(int(designSize.width() * s), int(designSize.height() * s));

    LuMessageBoxView view;
    QSize size;
    QPoint position;
    QRect confirm, cancel;
    QStringList confirmPictures, cancelPictures;
    bool countShown = false;
    // Everything is copied out while the box is open and compared after the call, so a failing
    // comparison cannot leave the box waiting for an answer.
    LuMessageBoxDriver::whenShown([&](LuMessageBox* box) {
        view = LuMessageBoxDriver::read(box);
        size = box->size();
        position = box->pos();
        // Read for every kind, even those that do not show these buttons, so both must exist as
        // children in each dialog.
        confirm = box->findChild<QPushButton*>(QStringLiteral("confirmButton"))->geometry();
        cancel = box->findChild<QPushButton*>(QStringLiteral("cancelButton"))->geometry();
        confirmPictures = box->findChild<LuChartletButton*>(QStringLiteral("confirmButton"))->images();
        cancelPictures = box->findChild<LuChartletButton*>(QStringLiteral("cancelButton"))->images();
        // isHidden() tells whether the label itself was hidden, whatever the state of its parents.
        countShown = !box->findChild<QWidget*>(QStringLiteral("countLabel"))->isHidden();
        LuMessageBoxDriver::press(box, buttons.first());
    });
    callKind(kind, QStringLiteral("网络不稳定，请检查您的网络设置！"));

    QCOMPARE(view.kind, kind);
    QCOMPARE(view.text, QStringLiteral("网络不稳定，请检查您的网络设置！"));
    QCOMPARE(view.visibleButtons, buttons);
    QCOMPARE(size, expectedSize);
    // Each half is cut to a whole number by itself. With a desktop 1366 wide and a box of 415, x
    // is 683 - 207 = 476, whereas (1366 - 415) / 2 would give 475.
    QCOMPARE(position, QPoint(desktop.width() / 2 - size.width() / 2, desktop.height() / 2 - size.height() / 2));
    QCOMPARE(countShown, !countText.isEmpty());
    if (!countText.isEmpty())
        QCOMPARE(view.countText, countText);

    if (kind == LuMessageBox::Question || kind == LuMessageBox::CountdownQuestion) {
        QVERIFY(cancel.x() < confirm.x()); // confirm on the right, highlighted
        QCOMPARE(confirmPictures.value(0), QStringLiteral(":/images/button/orange_Buttons244x99_Normal.png"));
        QCOMPARE(cancelPictures.value(0), QStringLiteral(":/images/button/gray_Buttons244x99_Normal.png"));
        // The right-hand place in design units, scaled and cut like the card: at 0.711 it becomes
        // x 207, y 170, 173 wide and 70 high.
        QCOMPARE(confirm, QRect(int(292 * s), int(240 * s), int(244 * s), int(99 * s)));
    }
    // The highlight goes with the right-hand place and not with the meaning: here cancel takes the
    // very rectangle that confirm has in the other questions.
    if (kind == LuMessageBox::QuestionReversed) {
        QVERIFY(confirm.x() < cancel.x()); // cancel on the right, highlighted
        QCOMPARE(confirmPictures.value(0), QStringLiteral(":/images/button/gray_Buttons244x99_Normal.png"));
        QCOMPARE(cancelPictures.value(0), QStringLiteral(":/images/button/orange_Buttons244x99_Normal.png"));
        QCOMPARE(cancel, QRect(int(292 * s), int(240 * s), int(244 * s), int(99 * s)));
    }
    if (kind == LuMessageBox::Question) {
        // Shows that the first caption given to showQuestion() lands on confirm and the second on
        // cancel.
        QCOMPARE(view.confirmCaption, QStringLiteral("是"));
        QCOMPARE(view.cancelCaption, QStringLiteral("否"));
    }
    if (kind == LuMessageBox::Message)
        QCOMPARE(view.wideCaption, QStringLiteral("我知道了"));
}

void TestMessageBox::countdownConfirmsItselfAtZero_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("3 s") << 3 << QStringList { "3", "2", "1" };
    // Starting at zero still shows "0" and waits for one tick before the dialog confirms itself.
    QTest::newRow("0 s") << 0 << QStringList { "0" };
}

void TestMessageBox::countdownConfirmsItselfAtZero()
{
    QFETCH(int, seconds);
    QFETCH(QStringList, shown);

    CountRecorder recorder;
    QPointer<LuMessageBox> seen;
    LuMessageBoxDriver::whenShown([&](LuMessageBox* box) {
        seen = box;
        recorder.start(box);
    });
    QElapsedTimer elapsed;
    // Started before the call, so the total also includes the time the dialog takes to open.
    elapsed.start();
    // Nobody presses anything here; true can only come from the count running out.
    QVERIFY(callKind(LuMessageBox::CountdownQuestion, QStringLiteral("网络断开，是否重新连接？"), seconds));
    const qint64 total = elapsed.elapsed();

    // The label may show the final value (0, or -1 when starting from 0) for an instant before the dialog closes.
    if (recorder.texts.size() > shown.size() && recorder.texts.last().toInt() < shown.last().toInt()) {
        // A recorded 3, 2, 1, 0 becomes 3, 2, 1, and 0, -1 becomes 0. An extra value that is not
        // lower than the last expected one stays and fails the comparison.
        recorder.texts.removeLast();
        recorder.times.removeLast();
    }
    QCOMPARE(recorder.texts, shown);
    // Starts at 1 because a step needs two times; the row with 0 seconds has one entry and skips
    // the loop.
    for (int i = 1; i < recorder.times.size(); ++i) {
        const qint64 step = recorder.times.at(i) - recorder.times.at(i - 1);
        // The lower limit allows for an early tick and the delay of polling, the upper one for a
        // busy machine.
        QVERIFY2(step >= 900 && step < 1600, qPrintable(QString::number(step)));
    }
    // One tick a second (a coarse timer may fire up to 5 % early).
    const int ticks = std::max(seconds, 1);
    // For 3 seconds the total must lie from 2820 up to 4500 ms; for 0 seconds, counted as one
    // tick, from 940 up to 2500 ms.
    QVERIFY2(total >= ticks * 940 && total < ticks * 1000 + 1500, qPrintable(QString::number(total)));
    QVERIFY(seen);
    QVERIFY(!anyTimerActive(seen));
}

void TestMessageBox::countdownCancelStopsTheCount()
{
    // Owns the watcher and deletes it at the end of the test. As a child of the dialog it would be
    // found by anyTimerActive().
    QObject context;
    QPointer<LuMessageBox> seen;
    CountRecorder recorder;
    LuMessageBoxDriver::whenShown([&](LuMessageBox* box) {
        seen = box;
        recorder.start(box);
        // Press cancel once the count shows 2.
        auto* watcher = new QTimer(&context); // not a child of the dialog
        // Box and watcher are captured by value, since this lambda runs after the callback around
        // it has returned. With the box as context, the connection ends if the box is deleted.
        QObject::connect(watcher, &QTimer::timeout, box, [box, watcher]() {
            if (LuMessageBoxDriver::read(box).countText == QLatin1String("2")) {
                // Stopped before the press so that no further timeout can press the button again.
                watcher->stop();
                LuMessageBoxDriver::press(box, QStringLiteral("cancelButton"));
            }
        });
        watcher->start(5);
    });
    QVERIFY(!callKind(LuMessageBox::CountdownQuestion, QStringLiteral("倒计时"), 3));
    // The missing "1" shows that cancel ended the count at 2 and did not let it run on behind the
    // press.
    QCOMPARE(recorder.texts, (QStringList { "3", "2" }));
    QVERIFY(seen);
    QVERIFY(!anyTimerActive(seen));
    // The label of the hidden dialog still holds the value at which it was cancelled.
    QCOMPARE(LuMessageBoxDriver::read(seen).countText, QStringLiteral("2"));
}

void TestMessageBox::escapeLeavesNoRunningTimer()
{
    // Escape at once: the count-down of this question must stop with it.
    QPointer<LuMessageBox> first;
    LuMessageBoxDriver::whenShown([&](LuMessageBox* box) {
        first = box;
        QTest::keyClick(box, Qt::Key_Escape);
    });
    QVERIFY(!callKind(LuMessageBox::CountdownQuestion, QStringLiteral("第一次"), 5));
    QVERIFY(first);
    QVERIFY(!anyTimerActive(first));
    // Checked again after the second countdown: a dialog that made a new timer for each call would
    // have two by then.
    QCOMPARE(first->findChildren<QTimer*>().size(), 1);

    // The next count-down of the same dialog counts at its own pace: no left-over timer speeds it up or
    // confirms it early.
    QObject context;
    CountRecorder recorder;
    LuMessageBoxDriver::whenShown([&](LuMessageBox* box) {
        // The test means something only if the second call gets the same dialog, where a left-over
        // timer could still be at work.
        QCOMPARE(box, first.data());
        recorder.start(box);
        auto* watcher = new QTimer(&context); // not a child of the dialog
        QObject::connect(watcher, &QTimer::timeout, box, [box, watcher]() {
            // Cancels at the last value before zero, so the false answer below also shows that the
            // dialog did not confirm itself first.
            if (LuMessageBoxDriver::read(box).countText == QLatin1String("1")) {
                watcher->stop();
                LuMessageBoxDriver::press(box, QStringLiteral("cancelButton"));
            }
        });
        watcher->start(5);
    });
    QVERIFY(!callKind(LuMessageBox::CountdownQuestion, QStringLiteral("第二次"), 2));
    QCOMPARE(recorder.texts, (QStringList { "2", "1" }));
    // From "2" to "1" must take a full tick. A second timer counting on the same label would
    // shorten the gap.
    QVERIFY2(recorder.times.last() - recorder.times.first() >= 900, qPrintable(QString::number(recorder.times.last())));
    QCOMPARE(first->findChildren<QTimer*>().size(), 1);
    QVERIFY(!anyTimerActive(first));
}

void TestMessageBox::nestedCallLeavesTheOpenDialogAlone()
{
    QPointer<LuMessageBox> outer;
    QPointer<LuMessageBox> inner;
    bool innerAnswer = false;
    QString outerTextWhileInner;
    bool outerOpenAfterInner = false;
    QString outerTextAfterInner;

    // The whole second question runs inside this callback, while the first showQuestion() is still
    // waiting further down the stack. The first call can return only after the nested one has been
    // answered and cancel has been pressed here.
    LuMessageBoxDriver::whenShown([&](LuMessageBox* box) {
        outer = box;
        // A second question of the same kind arrives while the first waits for the user.
        LuMessageBoxDriver::pressWhenShown(
            QStringLiteral("confirmButton"),
            [&](LuMessageBox* nested) {
                inner = nested;
                // Read while both boxes are open: had the nested call reused the shared dialog,
                // its own text would stand here.
                outerTextWhileInner = LuMessageBoxDriver::read(outer).text;
            },
            5000, box);
        innerAnswer
            = LuMessageBox::showQuestion(QStringLiteral("第二个问题"), QStringLiteral("是"), QStringLiteral("否"));
        outerOpenAfterInner = outer && outer->isVisible();
        outerTextAfterInner = outer ? LuMessageBoxDriver::read(outer).text : QString();
        // The two questions get opposite answers, so an answer delivered to the wrong call shows
        // up in both results.
        LuMessageBoxDriver::press(outer, QStringLiteral("cancelButton"));
    });
    const bool outerAnswer = LuMessageBox::showQuestion(s_quit, QStringLiteral("是"), QStringLiteral("否"));

    QVERIFY(!outerAnswer); // the user pressed cancel on the first question
    QVERIFY(innerAnswer); // and confirm on the second
    QVERIFY(outer);
    QVERIFY(outerOpenAfterInner);
    QCOMPARE(outerTextWhileInner, s_quit);
    QCOMPARE(outerTextAfterInner, s_quit);
    QVERIFY(!inner); // the nested call's own dialog is gone

    // The shared dialog is used again for the next plain call.
    QPointer<LuMessageBox> again;
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("confirmButton"), [&](LuMessageBox* box) { again = box; });
    QVERIFY(LuMessageBox::showQuestion(s_quit, QStringLiteral("是"), QStringLiteral("否")));
    // The nested dialog was an extra one; the dialog of the outer call remains the shared one.
    QCOMPARE(again.data(), outer.data());
}

void TestMessageBox::dialogsBelongToTheMainWindow()
{
    // Made on the heap so that it can be deleted halfway through the test.
    auto* caller = new QWidget;
    QPointer<LuMessageBox> first;
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("wideButton"), [&](LuMessageBox* box) { first = box; });
    QVERIFY(LuMessageBox::showMessage(QStringLiteral("一"), QStringLiteral("好"), caller));
    QVERIFY(first);
    // The caller was passed in, yet the parent is the main window. The cast gives both sides the
    // same type, which QCOMPARE needs.
    QCOMPARE(first->parentWidget(), static_cast<QWidget*>(LuMainWindow::instance()));
    delete caller;

    // The first caller is gone; the dialog is not, and the next call from another window reuses it.
    QWidget other;
    QPointer<LuMessageBox> second;
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("wideButton"), [&](LuMessageBox* box) { second = box; });
    QVERIFY(LuMessageBox::showMessage(QStringLiteral("二"), QStringLiteral("好"), &other));
    // Had the dialog been a child of the deleted caller, first would be null by now.
    QCOMPARE(second.data(), first.data());
    QCOMPARE(second->parentWidget(), static_cast<QWidget*>(LuMainWindow::instance()));
}

void TestMessageBox::dialogsFollowTheRegisteredWindow()
{
    // The main window registered itself when it was built.
    QCOMPARE(LuDialogHost::window(), static_cast<QWidget*>(LuMainWindow::instance()));

    // A dialog made while another window is registered belongs to that one: a nested call, which
    // makes a dialog of its own while the shared one is open.
    auto* host = new QWidget;
    // Reaches only dialogs made from here on; the outer message below uses the shared dialog,
    // which already has its parent.
    LuDialogHost::setWindow(host);
    QPointer<LuMessageBox> outer;
    QPointer<QWidget> innerParent;
    // The parent is noted while the nested box is open, because that box does not outlast its
    // call.
    LuMessageBoxDriver::whenShown([&](LuMessageBox* box) {
        outer = box;
        LuMessageBoxDriver::pressWhenShown(
            QStringLiteral("wideButton"), [&](LuMessageBox* nested) { innerParent = nested->parentWidget(); }, 5000,
            box);
        LuMessageBox::showMessage(QStringLiteral("二"), QStringLiteral("好"));
        LuMessageBoxDriver::press(outer, QStringLiteral("wideButton"));
    });
    QVERIFY(LuMessageBox::showMessage(QStringLiteral("一"), QStringLiteral("好")));
    // Has to come before the deletion of host, which would set innerParent to null.
    QCOMPARE(innerParent.data(), host);

    // A deleted window is not handed out: the kit's windows then have no parent.
    delete host;
    QVERIFY(!LuDialogHost::window());
    // The registration is shared by the whole program, so the main window is put back for the
    // tests that follow.
    LuDialogHost::setWindow(LuMainWindow::instance());
}

void TestMessageBox::closingGivesTheActivationBack_data()
{
    QTest::addColumn<QString>("answer"); // a button's object name or "Escape"
    QTest::addColumn<bool>("overQuestion"); // the message opens over an open question
    QTest::newRow("wide button") << "wideButton" << false;
    QTest::newRow("close button") << "closeButton" << false;
    QTest::newRow("escape") << "Escape" << false;
    QTest::newRow("over a question") << "wideButton" << true;
}

// Without a window manager nobody else hands the activation on: a dialog that had it and closes
// would leave no window active, and the keys of the field the student was typing in would go nowhere.
void TestMessageBox::closingGivesTheActivationBack()
{
    QFETCH(QString, answer);
    QFETCH(bool, overQuestion);

    QWidget window;
    auto* field = new QLineEdit(&window);
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    // Activation arrives through events, so the test waits for it; hasFocus() is true only inside
    // the active window.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QVERIFY(field->hasFocus());

    // Runs the event loop until the widget's window is active, for at most five seconds, and
    // returns false if that never happens.
    const auto isActive = [](QWidget* widget) {
        return QTest::qWaitFor([widget] { return QApplication::activeWindow() == widget; }, 5000);
    };
    // Each box is answered once it has the activation: only then is there something to give back.
    bool messageActive = false;
    // Used by both branches below, directly or over an open question. It notes the activation
    // first and only then closes the box.
    const auto answerMessage = [&](LuMessageBox* box) {
        messageActive = isActive(box);
        if (answer == QLatin1String("Escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            LuMessageBoxDriver::press(box, answer);
    };
    if (!overQuestion) {
        LuMessageBoxDriver::whenShown(answerMessage);
        LuMessageBox::showMessage(QStringLiteral("网络不稳定"), QStringLiteral("我知道了"));
    } else {
        bool questionActive = false;
        bool questionActiveAgain = false;
        LuMessageBoxDriver::whenShown([&](LuMessageBox* question) {
            questionActive = isActive(question);
            LuMessageBoxDriver::whenShown(answerMessage, 5000, question);
            LuMessageBox::showMessage(QStringLiteral("网络不稳定"), QStringLiteral("我知道了"));
            // Closing the message must activate the question below it, not the window at the
            // bottom, and this has to be seen before cancel closes the question as well.
            questionActiveAgain = isActive(question);
            LuMessageBoxDriver::press(question, QStringLiteral("cancelButton"));
        });
        LuMessageBox::showQuestion(s_quit, QStringLiteral("是"), QStringLiteral("否"));
        // Checked only after both boxes are closed; a failing check inside the callback would
        // return before the question was answered.
        QVERIFY(questionActive);
        QVERIFY(questionActiveAgain);
    }
    QVERIFY(messageActive);
    // Retries for a while, since the activation may come back only after the call has returned.
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    QVERIFY(field->hasFocus());
}

void TestMessageBox::screenshots_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("answer");
    // The row's name is also the name given to the picture, so every row needs its own.
    QTest::newRow("messagebox-message") << 0 << "wideButton";
    QTest::newRow("messagebox-question") << 1 << "cancelButton";
    QTest::newRow("messagebox-question-reversed") << 2 << "cancelButton";
    QTest::newRow("messagebox-notice") << 3 << "wideButton";
    QTest::newRow("messagebox-countdown") << 4 << "cancelButton";
}

void TestMessageBox::screenshots()
{
    QFETCH(int, kind);
    QFETCH(QString, answer);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QString widgetShot;
    QString screenShot;
    LuMessageBoxDriver::whenShown([&](LuMessageBox* box) {
        // A window that is not yet exposed may be missing from the picture of the screen.
        QVERIFY(QTest::qWaitForWindowExposed(box));
        widgetShot = LuScreenshot::grabWidget(box, name);
        screenShot = LuScreenshot::grabScreen(name + QStringLiteral("-screen"));
        LuMessageBoxDriver::press(box, answer);
    });
    callKind(kind,
        kind == LuMessageBox::Notice ? QStringLiteral("恭喜你获得奖励！")
                                     : QStringLiteral("网络不稳定，请检查您的网络设置！"));
    // A missing or empty file has size 0, and so has a path left empty because the callback failed
    // early.
    QVERIFY(QFileInfo(widgetShot).size() > 0);
    QVERIFY(QFileInfo(screenShot).size() > 0);
    // Loaded back from disk, so the two colour checks apply to the saved picture, including its
    // transparency.
    const QImage image(widgetShot);
    // The panel colour inside the card, the corners transparent.
    QCOMPARE(image.pixelColor(image.width() / 2, 20), QColor(245, 251, 255));
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
}

// Supplies main() with the application object. The moc file is included below because the Q_OBJECT
// class is defined in a source file.
QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
