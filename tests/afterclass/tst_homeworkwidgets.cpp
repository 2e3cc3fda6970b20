/*
 * Drives the homework and microphone widgets through their public calls and checks what can be
 * seen from outside: rendered pixels, child geometry, label text and emitted signals. Qt Test runs
 * the private slots in declaration order in one process, and a slot with a matching _data function
 * runs once per row. Widgets are built fresh inside each test, but the avatar flag belongs to the
 * bubble class and outlives them. Layout checks work in two units: base sizes are unscaled, while
 * child geometry is in pixels after multiplying by the desktop scale and truncating to int.
 */
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTimeLine>
#include <QtTest>

#include <limits>

#include "live/lumicrophoneanimation.h"
#include "homework/luperfromanceitemwidget.h"
#include "homework/luplayerbutton.h"
#include "homework/lustudentworkexamplewidget.h"
#include "homework/lustarscorewidget.h"
#include "homework/luworkanswerwidget.h"
#include "homework/luworkcommunicatewidget.h"
#include "homework/luworkplayerwidget.h"
#include "homework/luworkquestionwidget.h"
#include "homework/luworkrecordwidget.h"
#include "model/lucourserecordinfo.h"
#include "support/messagerecorder.h"
#include "widgets/luimageview.h"

namespace {

// Which star a slot of the star row shows, read from the rendered pixels: the left and right halves
// of a star are each either lit (yellow) or dark (grey).
QString starAt(const QImage& image, int slot, float scale)
{
    // Samples one pixel at a fraction of a star 74 wide, with stars starting 82 apart. Slot 3 at
    // 0.35 gives 246 + 25.9, so x = 271 at scale 1. Grey has nearly equal channels, so it cannot
    // pass both the high red and the low blue test.
    const auto lit = [&](float fraction) {
        const QColor colour = image.pixelColor(int((slot * 82 + 74 * fraction) * scale), int(44 * scale));
        return colour.red() > 200 && colour.blue() < 120;
    };
    // 0.35 and 0.65 lie on either side of the star's middle, away from its edges. A star lit only
    // on the right has no name of its own and reads as dark.
    const bool left = lit(0.35f);
    const bool right = lit(0.65f);
    return left && right ? QStringLiteral("bright") : left ? QStringLiteral("half") : QStringLiteral("dark");
}

// Finds the picture by object name and dereferences it unchecked, so the bubble must own a
// LuImageView called "avatar".
QImage avatarImage(LuWorkBubbleWidget* bubble)
{
    return bubble->findChild<LuImageView*>(QStringLiteral("avatar"))->pixmap(Qt::ReturnByValue).toImage();
}

// Scales the resource the way the avatar is expected to be scaled, because the images are compared
// pixel for pixel. Another side length or transformation mode would make equal pictures differ.
QImage expectedAvatar(const QString& path, int side)
{
    return QPixmap(path).scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).toImage();
}

} // namespace

// Q_OBJECT in a .cpp file needs the generated .moc included at the end, otherwise the slots have
// no meta-object code and the program does not link.
class TestHomeworkWidgets : public QObject {
    Q_OBJECT

private slots:
    // Qt Test does not count a slot ending in _data as a test; it calls it to fill the rows for
    // the slot of the same name.
    void starsShowHalfSteps_data();
    void starsShowHalfSteps();
    void teacherBubbleGrowsWithText();
    void recordBubbleGrowsWithText();
    void dialogueStacksBubbles();
    void avatarsTalkByClass();
    void bubblePlayButtonReportsState();
    void playerButtonRing();
    void workPlayerTime_data();
    void workPlayerTime();
    void workPlayerStateAndSlider();
    void microphoneRingGeometry();
    void recordingLength_data();
    void recordingLength();
    void performanceCardStyleParses();
};

void TestHomeworkWidgets::starsShowHalfSteps_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<QStringList>("stars");
    const QString b = QStringLiteral("bright"), h = QStringLiteral("half"), d = QStringLiteral("dark");
    QTest::newRow("0") << 0 << QStringList { d, d, d, d, d };
    // The score counts half stars: 7 is three full stars (6), one half star (1) and one dark star.
    QTest::newRow("7") << 7 << QStringList { b, b, b, h, d };
    QTest::newRow("10") << 10 << QStringList { b, b, b, b, b };
    QTest::newRow("11 kept at 10") << 11 << QStringList { b, b, b, b, b };
    // The largest int, where adding even 1 before limiting the value would overflow.
    QTest::newRow("huge kept at 10") << 2147483647 << QStringList { b, b, b, b, b };
    QTest::newRow("negative shows none") << -3 << QStringList { d, d, d, d, d };
}

void TestHomeworkWidgets::starsShowHalfSteps()
{
    QFETCH(int, score);
    QFETCH(QStringList, stars);
    LuStarScoreWidget widget;
    widget.resize(406, 72);
    widget.setScore(score);
    // The stored score has to be limited too, not just the drawing, since score() hands it to
    // callers.
    QVERIFY(widget.score() >= 0 && widget.score() <= 10);
    // grab() paints a widget that was never shown. Five slots need 4 * 82 + 74 = 402 pixels, which
    // fit the width of 406, so scale 1 matches the sample points.
    const QImage image = widget.grab().toImage();
    QStringList shown;
    for (int slot = 0; slot < 5; ++slot)
        shown << starAt(image, slot, 1.0f);
    QCOMPARE(shown, stars);
}

// The width stays at 441, so longer text has to wrap and show up as height.
void TestHomeworkWidgets::teacherBubbleGrowsWithText()
{
    LuWorkQuestionWidget bubble;
    const float s = LuNWidget::desktopFactors().scale;
    bubble.setText(QStringLiteral("Hi"));
    const int shortHeight = bubble.baseSize().height();
    auto* label = bubble.findChild<QLabel*>(QStringLiteral("textLabel"));
    // The label's height is in pixels and is divided by the scale to get back to base units; 236
    // is the height of everything else in the bubble. The cast truncates, so the sum must be
    // formed in float first, as here.
    QCOMPARE(shortHeight, int(float(label->height()) / s + 236.0f));

    bubble.setText(QString(QStringLiteral("What is the name of the big animal that lives in the sea? ")).repeated(4));
    const int longHeight = bubble.baseSize().height();
    QCOMPARE(bubble.baseSize().width(), 441);
    QVERIFY2(longHeight > shortHeight + 40, qPrintable(QString::number(longHeight)));
    QCOMPARE(longHeight, int(float(label->height()) / s + 236.0f));
    // The picture sits under the text.
    bubble.resize(int(441 * s), int(longHeight * s));
    // Just the 47 offset is scaled, because the label's height is already in pixels. Scaling the
    // sum in one go could differ by a pixel through truncation.
    QCOMPARE(bubble.pictureView()->y(), int(47 * s) + label->height());
    QVERIFY(bubble.pictureView()->geometry().bottom() <= bubble.height());
    // Service text is never read as markup.
    bubble.setText(QStringLiteral("<b>bold</b>"));
    // QLabel's default format, AutoText, would detect the tags and draw the word in bold.
    QCOMPARE(label->textFormat(), Qt::PlainText);
}

void TestHomeworkWidgets::recordBubbleGrowsWithText()
{
    LuWorkRecordWidget bubble;
    const float s = LuNWidget::desktopFactors().scale;
    bubble.setText(QStringLiteral("apple"));
    const int shortHeight = bubble.baseSize().height();
    bubble.setText(QString(QStringLiteral("I like to eat apples and bananas. ")).repeated(5));
    QVERIFY(bubble.baseSize().height() > shortHeight);
    bubble.resize(int(335 * s), int(bubble.baseSize().height() * s));
    auto* label = bubble.findChild<QLabel*>(QStringLiteral("textLabel"));
    // The microphone stands under the text and inside the bubble.
    QCOMPARE(bubble.microphoneAnimation()->y(), int(67 * s) + label->height());
    // QRect::bottom() is top + height - 1. The extra pixel leaves room for offsets and heights
    // that are each truncated separately.
    QVERIFY(bubble.microphoneAnimation()->geometry().bottom() <= bubble.height() + 1);
}

void TestHomeworkWidgets::dialogueStacksBubbles()
{
    LuWorkCommunicateWidget dialogue;
    const float s = LuNWidget::desktopFactors().scale;
    dialogue.questionWidget()->setText(QStringLiteral("What is this?"));
    dialogue.answerWidget()->setText(QStringLiteral("Whale"));
    // Both texts change the bubble heights, so the stacking is recalculated after the second one
    // and before any size is read.
    dialogue.updateLayout();
    const QSize question = dialogue.questionWidget()->baseSize();
    const QSize answer = dialogue.answerWidget()->baseSize();
    QCOMPARE(dialogue.baseSize(), QSize(533, question.height() + answer.height() + 60));
    QCOMPARE(dialogue.questionWidget()->geometry(),
        QRect(0, int(34 * s), int(question.width() * s), int(question.height() * s)));
    // The question starts at 34 and the answer at 70 plus the question's height, which leaves a
    // gap of 36 base units between them.
    QCOMPARE(dialogue.answerWidget()->y(), int(70 * s) + dialogue.questionWidget()->height());
    // The answer is aligned right: its right edge meets the dialogue's scaled width of 533, while
    // the question starts at x = 0.
    QCOMPARE(dialogue.answerWidget()->x(), int(533 * s) - int(answer.width() * s));
    // Both bubbles of the dialogue carry their play buttons.
    QVERIFY(!dialogue.questionWidget()->playButton()->isHidden());
    QVERIFY(!dialogue.answerWidget()->playButton()->isHidden());
}

void TestHomeworkWidgets::avatarsTalkByClass()
{
    // The avatar is a square of 78 base units, and expectedAvatar needs its size in pixels.
    const int side = int(78 * LuNWidget::desktopFactors().scale);
    const QString teacherSpeak = QStringLiteral(":/images/common/TX_professor_female_speak.png");
    const QString teacherNormal = QStringLiteral(":/images/common/TX_professor_female_normal.png");
    const QString pupilSpeak = QStringLiteral(":/images/common/TX_girl_speak.png");

    LuWorkQuestionWidget teacher;
    LuWorkQuestionWidget otherTeacher;
    LuWorkAnswerWidget pupil;
    // The pictures change on timer ticks, so the checks below use the retrying macros, which keep
    // the event loop running. The flag is shared per class, so a test placed earlier that runs a
    // voice animation could change which picture comes first here.
    teacher.startVoiceAnimation();
    pupil.startVoiceAnimation();
    // The first tick of each class shows the speaking picture.
    QTRY_COMPARE_WITH_TIMEOUT(avatarImage(&teacher), expectedAvatar(teacherSpeak, side), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(avatarImage(&pupil), expectedAvatar(pupilSpeak, side), 2000);
    // Stopped before the other teacher starts, so that two running bubbles do not both advance the
    // one teacher flag.
    teacher.stopVoiceAnimation();
    QVERIFY(!teacher.isVoiceAnimationRunning());
    // The class's flag goes on where it stood: another teacher bubble starts on the normal picture.
    otherTeacher.startVoiceAnimation();
    QTRY_COMPARE_WITH_TIMEOUT(avatarImage(&otherTeacher), expectedAvatar(teacherNormal, side), 2000);
    otherTeacher.stopVoiceAnimation();
    pupil.stopVoiceAnimation();
}

void TestHomeworkWidgets::bubblePlayButtonReportsState()
{
    LuWorkAnswerWidget bubble;
    bubble.setPlayerVisible(1);
    // The signal carries the state at the moment of the click. The clicks do not move the state
    // on; setPlayState does, which is why the three reports are stopped, playing and paused.
    QSignalSpy clicks(&bubble, &LuWorkBubbleWidget::buttonClicked);
    bubble.playButton()->click();
    bubble.setPlayState(Luplayer_playing);
    bubble.playButton()->click();
    bubble.setPlayState(Luplayer_paused);
    bubble.playButton()->click();
    QCOMPARE(clicks.size(), 3);
    QCOMPARE(clicks.at(0).at(0).value<Luplayer_status>(), Luplayer_stopped);
    QCOMPARE(clicks.at(1).at(0).value<Luplayer_status>(), Luplayer_playing);
    QCOMPARE(clicks.at(2).at(0).value<Luplayer_status>(), Luplayer_paused);
    QCOMPARE(bubble.playButton()->iconSize().height(), int(29 * LuNWidget::desktopFactors().scale));
}

void TestHomeworkWidgets::playerButtonRing()
{
    LuPlayerButton button;
    button.resize(56, 56);
    QSignalSpy clicks(&button, &LuPlayerButton::buttonClicked);
    QSignalSpy finished(&button, &LuPlayerButton::playerFinished);

    // Before any clip a click reports stopped and changes nothing.
    button.click();
    QCOMPARE(clicks.takeFirst().at(0).value<Luplayer_status>(), Luplayer_stopped);
    QCOMPARE(button.state(), Luplayer_stopped);

    button.startProgress(3000);
    // Waits until the first run has visibly advanced, otherwise the frame of 0 after the restart
    // would prove nothing.
    QTRY_VERIFY(button.frame() > 0);
    // A restart begins again from a full ring.
    button.startProgress(600);
    // No event loop runs between the restart and this check, so no timer tick can have moved the
    // frame yet.
    QCOMPARE(button.frame(), 0);
    QCOMPARE(button.state(), Luplayer_playing);

    button.pauseProgress();
    QCOMPARE(button.state(), Luplayer_paused);
    const int frame = button.frame();
    // qWait processes events, so a timer still running would advance the ring: 150 ms is a quarter
    // of the 600 ms run.
    QTest::qWait(150);
    QCOMPARE(button.frame(), frame);
    button.resumeProgress();
    QCOMPARE(button.state(), Luplayer_playing);

    // wait() reacts to a new emission only. None can be missed, because no events are processed
    // between resuming and waiting.
    QVERIFY(finished.wait(3000));
    // Finished: stopped, and the next click reports it without a repaint.
    QCOMPARE(button.state(), Luplayer_stopped);
    button.click();
    QCOMPARE(clicks.takeFirst().at(0).value<Luplayer_status>(), Luplayer_stopped);
}

void TestHomeworkWidgets::workPlayerTime_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("duration");
    QTest::addColumn<QString>("text");
    // Without a duration the label shows a message in place of the times, even though a position
    // is set.
    QTest::newRow("no duration") << 5000 << 0 << QStringLiteral("作品合成中");
    QTest::newRow("running") << 7000 << 42000 << QStringLiteral("00:07/00:42");
    // 3723 s is 62 * 60 + 3, so minutes run past 59 and are not carried into hours.
    QTest::newRow("long") << 3723000 << 3725000 << QStringLiteral("62:03/62:05");
}

void TestHomeworkWidgets::workPlayerTime()
{
    QFETCH(int, position);
    QFETCH(int, duration);
    QFETCH(QString, text);
    LuWorkPlayerWidget bar;
    bar.resize(404, 112);
    bar.setDuration(duration);
    bar.setPosition(position);
    // Forces layout and painting of a bar that was never shown, so the label is read after a
    // complete paint.
    bar.grab();
    QCOMPARE(bar.findChild<QLabel*>(QStringLiteral("timeLabel"))->text(), text);
}

void TestHomeworkWidgets::workPlayerStateAndSlider()
{
    LuWorkPlayerWidget bar;
    bar.resize(404, 112);
    bar.show();
    // The mouse events below need a slider with its final geometry, so the test waits for the
    // window to be on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy clicks(&bar, &LuWorkPlayerWidget::buttonClicked);
    QSignalSpy released(&bar, &LuWorkPlayerWidget::sliderReleased);

    bar.setDuration(40000);
    bar.setState(Luplayer_playing);
    bar.setPosition(10000);
    bar.playButton()->click();
    QCOMPARE(clicks.takeFirst().at(0).value<Luplayer_status>(), Luplayer_playing);

    // Paused keeps the place; stopped goes back to the start.
    bar.setState(Luplayer_paused);
    QCOMPARE(bar.slider()->value(), 10000);
    bar.setState(Luplayer_stopped);
    // Stopping must reset both the slider and the stored position; if one kept 10000 they would
    // disagree.
    QCOMPARE(bar.slider()->value(), 0);
    QCOMPARE(bar.position(), 0);

    // A click on the slider moves it to the point and reports the place when it is let go.
    QSlider* slider = bar.slider();
    const QPoint point(slider->width() * 3 / 4, slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, point);
    // A press alone must stay silent, so that one click yields exactly one report.
    QVERIFY(released.isEmpty());
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, point);
    QCOMPARE(released.size(), 1);
    // Worked out from the truncated x rather than from 3/4. With a slider 200 wide, x is 150 and
    // the expected place is 30000 ms.
    const int expected = int(40000 * (double(point.x()) / slider->width()));
    // One pixel covers 40000 / width ms, 200 ms at a width of 200. The tolerance is that step plus
    // 1 for rounding.
    QVERIFY2(qAbs(released.first().at(0).toInt() - expected) <= 40000 / slider->width() + 1,
        qPrintable(QString::number(released.first().at(0).toInt())));
}

void TestHomeworkWidgets::microphoneRingGeometry()
{
    LuMicrophoneAnimation ring;
    ring.resize(120, 120);
    QSignalSpy finished(&ring, &LuMicrophoneAnimation::onFinished);
    ring.startAnimation(300, 40);
    QCOMPARE(ring.frame(), 0);
    QVERIFY(finished.wait(3000));
    // The frame runs from 0 to 360 whatever duration is passed in; here the run takes 300 ms.
    QCOMPARE(ring.frame(), 360);
    // Icon 80 x 80 in the middle; the ring around it 20 pixels wide.
    const QImage image = ring.grab().toImage();
    // The icon leaves (120 - 80) / 2 = 20 pixels on each side, so y = 10 is the middle of the
    // ring's band, clear of both edges.
    const QColor ringColour = image.pixelColor(60, 10);
    QCOMPARE(ringColour.name(), QStringLiteral("#5cacee"));
    QVERIFY(image.pixelColor(60, 60) != ringColour);
}

// Supplies main() with the application object that widgets need. The tests defined below it still
// run, because slots are found through the class declaration.
QTEST_MAIN(TestHomeworkWidgets)
void TestHomeworkWidgets::recordingLength_data()
{
    // QFETCH requires exactly the column's type, hence the explicit qlonglong casts in the rows.
    QTest::addColumn<qlonglong>("answerMs");
    QTest::addColumn<int>("seconds");
    // 2400 * 1.5 is 3600 ms, cut down to 3 whole seconds. The next row gives 900 ms, which cuts to
    // 0 and is raised to 1.
    QTest::newRow("2.4 s answer") << qlonglong(2400) << 3;
    QTest::newRow("0.6 s answer") << qlonglong(600) << 1;
    QTest::newRow("no duration") << qlonglong(0) << 1;
    QTest::newRow("negative") << qlonglong(-5000) << 1;
    // 40000 * 1.5 is 60000 ms, exactly the upper limit, so longer answers stay at 60.
    QTest::newRow("40 s answer") << qlonglong(40000) << 60;
    QTest::newRow("hour-long answer") << qlonglong(3600000) << 60;
    // Multiplying this value by 1.5 in 64-bit integers would overflow, and the result must still
    // be 60.
    QTest::newRow("absurd duration") << std::numeric_limits<qlonglong>::max() << 60;
}

// The recording time follows the model answer (1.5 times, whole seconds), from one second up to a
// minute: a clip reporting a huge duration never keeps the microphone open for hours.
void TestHomeworkWidgets::recordingLength()
{
    QFETCH(qlonglong, answerMs);
    QFETCH(int, seconds);
    QCOMPARE(LuStudentWorkExampleWidget::recordSecondsFor(answerMs), seconds);
}

void TestHomeworkWidgets::performanceCardStyleParses()
{
    // The own card, whose work button has a transparent background, laid out and drawn.
    LuMessageRecorder messages;
    LuPerfromanceItemWidget card;
    LuCoursePerformanceInfo own;
    own.stuEnName = QStringLiteral("Tom");
    own.isCurrentStudent = true;
    card.setData(own);
    card.resize(444, 319);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    // About 1.5 times the first size, so the card is laid out and drawn at a second scale as well.
    card.resize(666, 478);
    card.grab();
    // Qt's style sheet parser names its QCss classes in its warnings. Comparing with an empty list
    // makes a failure point to the offending message.
    QCOMPARE(messages.containing(QStringLiteral("QCss")), QStringList());
}

#include "tst_homeworkwidgets.moc"
