/*
 * Drives the one shared overlay widget through its public start methods and checks what a user
 * would see and hear: frames, geometry, timing, pixels and tones. initTestCase() creates the audio
 * engine and the overlay, the tests reuse them, and cleanup() stops the effects between tests.
 * Timing checks poll with generous upper limits and allow a little slack below the nominal
 * duration. The sound tests record the output and look for the frequency that belongs to the
 * effect, and are skipped where there is no test sound server.
 */
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include "engine/agoraobject.h"
#include "live/luanimationwidget.h"
#include "live/lumicrophoneanimation.h"
#include "live/lupngsanimation.h"
#include "live/luvolumeanimation.h"
#include "support/testaudio.h"

// The classroom animation overlay: each effect with its frames, duration, prompt and end.
class TestAnimationOverlay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    // Qt Test runs a _data() slot first and then the slot of the same name once for each row.
    void effectsLoadTheirFrames_data();
    void effectsLoadTheirFrames();
    void awardsPlayToTheirEndAndGo();
    void countDownShowsItsPromptAfterThreeSeconds_data();
    void countDownShowsItsPromptAfterThreeSeconds();
    void pageTurnStopsCountDownWithoutEnd();
    void burstRestartsFromTheFirstFrame();
    void volumeBarsLightByLevel_data();
    void volumeBarsLightByLevel();
    void microphoneRingGeometryAndEnd();
    void effectsAreHeard_data();
    void effectsAreHeard();
    void countDownEndsWithItsPromptSound_data();
    void countDownEndsWithItsPromptSound();

private:
    // The shared instance, set in initTestCase() and released through destroyInstance(), so it
    // must not be deleted here.
    LuAnimationWidget* m_overlay = nullptr;
};

void TestAnimationOverlay::initTestCase()
{
    // The effects' sounds play through the engine: each effect file is a tone of its own.
    QVERIFY(AgoraObject::Instance(AgoraObject::SelectAppId()));
    m_overlay = LuAnimationWidget::instance();
    m_overlay->setGeometry(0, 0, 1280, 800);
    m_overlay->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_overlay));
    // The attribute lets mouse events pass within the program's own widgets; the window flag makes
    // the whole window transparent for input, so clicks reach what lies beneath it.
    QVERIFY(m_overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(m_overlay->windowFlags().testFlag(Qt::WindowTransparentForInput));
}

// The overlay goes before the engine, because its effects play their sounds through the engine.
void TestAnimationOverlay::cleanupTestCase()
{
    LuAnimationWidget::destroyInstance();
    AgoraObject::destroyInstance();
}

// This does not end running awards, which play on until their own end.
void TestAnimationOverlay::cleanup()
{
    m_overlay->stopAllAnimations();
}

// The duration covers the whole sequence: 69 frames in 3000 ms is about 43 ms a frame, 26 frames
// in 2000 ms about 77 ms.
void TestAnimationOverlay::effectsLoadTheirFrames_data()
{
    QTest::addColumn<QString>("effect");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("durationMs");
    QTest::newRow("count-down") << "countDown" << 69 << 3000;
    QTest::newRow("good job") << "goodJob" << 26 << 2000;
    QTest::newRow("nice try") << "niceTry" << 26 << 2000;
    QTest::newRow("right choice") << "choiceWin" << 26 << 2000;
}

void TestAnimationOverlay::effectsLoadTheirFrames()
{
    QFETCH(QString, effect);
    QFETCH(int, frames);
    QFETCH(int, durationMs);
    const QRect rect(100, 80, 256, 220);
    LuPngsAnimation* player = nullptr;
    if (effect == QLatin1String("countDown")) {
        m_overlay->startCountDownAnimation(rect, QRect(), QString());
        player = m_overlay->countDownAnimation();
    } else if (effect == QLatin1String("goodJob")) {
        m_overlay->startGoodJobAnimation(rect);
        player = m_overlay->goodJobAnimation();
    } else if (effect == QLatin1String("niceTry")) {
        m_overlay->startNiceTryAnimation(rect);
        player = m_overlay->niceTryAnimation();
    } else {
        // The second rectangle differs from the first on purpose: the geometry check below then
        // shows that the player is placed by the first one.
        m_overlay->startChoiceWinAnimation(rect, QRect(1, 2, 3, 4), 2000);
        player = m_overlay->choiceWinAnimation();
    }
    // The clock starts just after the effect does, so it can read slightly less than the full
    // duration. That is why the last check allows 100 ms less, for example 2900 ms for the
    // count-down.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(player);
    QCOMPARE(player->frameCount(), frames);
    QCOMPARE(player->geometry(), rect);
    QVERIFY(player->isVisible());
    QVERIFY(player->isRunning());
    QVERIFY(player->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The last frame is reached at the end of the duration, and the player hides itself.
    QTRY_COMPARE_WITH_TIMEOUT(player->currentFrame(), frames - 1, durationMs + 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!player->isVisible(), 2000);
    QVERIFY2(clock.elapsed() >= durationMs - 100, qPrintable(QString::number(clock.elapsed())));
}

void TestAnimationOverlay::awardsPlayToTheirEndAndGo()
{
    m_overlay->startAwardAnimation(QRect(10, 10, 220, 330), false, 1);
    // The half second between the two awards keeps their ends apart, so that the count can be seen
    // going from 2 to 1 and then to 0.
    QTest::qWait(500);
    m_overlay->startAwardAnimation(QRect(300, 10, 220, 330), true, 1);
    QCOMPARE(m_overlay->runningAwardCount(), 2);
    const QList<LuPngsAnimation*> players = m_overlay->findChildren<LuPngsAnimation*>(QStringLiteral("awardAnimation"));
    QCOMPARE(players.size(), 2);
    for (LuPngsAnimation* player : players)
        QCOMPARE(player->frameCount(), 19);
    // Stopping every other effect leaves the awards running.
    m_overlay->stopAllAnimations();
    QCOMPARE(m_overlay->runningAwardCount(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(m_overlay->runningAwardCount(), 1, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(m_overlay->runningAwardCount(), 0, 2000);
    // A finished award must also disappear from the overlay's children, not just hide, or players
    // would pile up over a lesson. The check polls because the removal may come after the count
    // has dropped.
    QTRY_COMPARE(m_overlay->findChildren<LuPngsAnimation*>(QStringLiteral("awardAnimation")).size(), 0);
}

// The prompt text decides which picture the label shows.
void TestAnimationOverlay::countDownShowsItsPromptAfterThreeSeconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("picture");
    QTest::newRow("choose") << QStringLiteral("请选择")
                            << QStringLiteral(":/images/animation/countDown/pleaseSelect.png");
    QTest::newRow("speak") << QStringLiteral("大声说")
                           << QStringLiteral(":/images/animation/countDown/pleaseSpeech.png");
}

void TestAnimationOverlay::countDownShowsItsPromptAfterThreeSeconds()
{
    QFETCH(QString, text);
    QFETCH(QString, picture);
    const QRect promptRect(200, 300, 480, 240);
    QElapsedTimer clock;
    clock.start();
    m_overlay->startCountDownAnimation(QRect(300, 100, 149, 192), promptRect, text);
    QLabel* label = m_overlay->countDownLabel();
    QVERIFY(label);
    QVERIFY(!label->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(label->isVisible(), 5000);
    const qint64 shownAt = clock.elapsed();
    // The prompt is due at 3 s; the check allows 100 ms less for timer inaccuracy. By then the
    // count-down player must have hidden, so the two are not seen together.
    QVERIFY2(shownAt >= 2900, qPrintable(QString::number(shownAt)));
    QVERIFY(!m_overlay->countDownAnimation()->isVisible());
    QCOMPARE(label->geometry(), promptRect);
    // The picture is fitted into the prompt rectangle with its proportions kept, so it may be
    // smaller than the label. The expected image is scaled with the same options, as any other
    // mode would give different pixels.
    QCOMPARE(label->pixmap(Qt::ReturnByValue).toImage(),
        QPixmap(picture).scaled(promptRect.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation).toImage());
    // The prompt stays for about a second: at least 900 ms by the clock, and gone within 2 s.
    QTRY_VERIFY_WITH_TIMEOUT(!label->isVisible(), 2000);
    QVERIFY2(clock.elapsed() - shownAt >= 900, qPrintable(QString::number(clock.elapsed() - shownAt)));
}

void TestAnimationOverlay::pageTurnStopsCountDownWithoutEnd()
{
    m_overlay->startCountDownAnimation(QRect(300, 100, 149, 192), QRect(200, 300, 480, 240), QStringLiteral("请选择"));
    QTest::qWait(1000);
    // The spy is attached before the stop, so an end signal sent by stopAllAnimations() itself
    // would be counted too.
    QSignalSpy ended(m_overlay->countDownAnimation(), &LuPngsAnimation::onFinishedSignal);
    m_overlay->stopAllAnimations();
    QVERIFY(!m_overlay->countDownAnimation()->isVisible());
    QVERIFY(!m_overlay->countDownAnimation()->isRunning());
    // With the first second this makes 3.5 s, past the 3 s mark at which an unstopped count-down
    // would have ended and shown its prompt.
    QTest::qWait(2500);
    QCOMPARE(ended.count(), 0);
    QVERIFY(!m_overlay->countDownLabel()->isVisible());
}

void TestAnimationOverlay::burstRestartsFromTheFirstFrame()
{
    const QRect rect(100, 100, 256, 220);
    m_overlay->startGoodJobAnimation(rect);
    LuPngsAnimation* player = m_overlay->goodJobAnimation();
    // Waiting until the player is past frame 5 makes the drop below 3 proof of a restart.
    QTRY_VERIFY(player->currentFrame() > 5);
    m_overlay->startGoodJobAnimation(rect);
    // A second start reuses the same player rather than laying another over it. Below 3 is
    // accepted instead of exactly 0, as a frame may pass before the check.
    QCOMPARE(m_overlay->goodJobAnimation(), player);
    QVERIFY(player->currentFrame() < 3);
    QVERIFY(player->isRunning());
}

// The rows fit one bar for each full 36 levels, up to five: 35 gives 0, 100 gives 2, 179 gives 4
// and 180 gives 5. 255 would give 7 and stays at 5.
void TestAnimationOverlay::volumeBarsLightByLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("lit");
    QTest::newRow("silent") << 0 << 0;
    QTest::newRow("35") << 35 << 0;
    QTest::newRow("36") << 36 << 1;
    QTest::newRow("100") << 100 << 2;
    QTest::newRow("179") << 179 << 4;
    QTest::newRow("180") << 180 << 5;
    QTest::newRow("255") << 255 << 5;
}

void TestAnimationOverlay::volumeBarsLightByLevel()
{
    QFETCH(int, level);
    QFETCH(int, lit);
    m_overlay->startVolumeAnimation(5000, QRect(100, 100, 90, 60));
    LuVolumeAnimation* bars = m_overlay->volumeAnimation();
    QVERIFY(bars->isVisible());
    bars->onVolumeChanged(level);
    const QImage image = bars->grab().toImage();
    // Five bars and four gaps of equal width share the 90 pixels, so each is 10 wide. The samples
    // below are at x = 5, 25, 45, 65 and 85, the middle of each bar, and at y = 50.
    const double w = 90 / 9.0;
    int yellow = 0;
    int grey = 0;
    for (int k = 0; k < 5; ++k) {
        // The bottom of bar k, where every bar is drawn.
        const QColor c = image.pixelColor(int(w / 2 + 2 * w * k), 60 - int(w));
        if (c == QColor(Qt::yellow))
            ++yellow;
        else if (c == QColor(122, 122, 122))
            ++grey;
    }
    QCOMPARE(yellow, lit);
    // Together the two counts must make 5, so a sample that is neither yellow nor grey fails the
    // test. Which bars are lit is not checked, only how many.
    QCOMPARE(grey, 5 - lit);
}

void TestAnimationOverlay::microphoneRingGeometryAndEnd()
{
    m_overlay->startMicrophoneAnimation(600, 400, 300, 40);
    LuMicrophoneAnimation* ring = m_overlay->microphoneAnimation();
    QVERIFY(ring->isVisible());
    // The ring is centred on the second and third arguments, 400 and 300. Half its size is 40 for
    // the icon plus 20 for the band, so the corner is at 400 - 60 = 340 and 300 - 60 = 240.
    QCOMPARE(ring->geometry(), QRect(340, 240, 120, 120));
    // The ring sweeps to a full turn in a band 20 pixels wide around the 80-pixel icon, and hides at
    // the end.
    QTRY_VERIFY_WITH_TIMEOUT(ring->frame() > 300, 2000);
    const QImage image = ring->grab().toImage();
    const QColor ringColour(QStringLiteral("#5CACEE"));
    // The centre is (60, 60), so the band covers distances 40 to 60 from it. The points at 57 and
    // 43 above the centre and 57 to its left must have the ring's colour; the one at 36 lies
    // inside the icon and must not.
    QCOMPARE(image.pixelColor(60, 3), ringColour);
    QCOMPARE(image.pixelColor(60, 17), ringColour);
    QCOMPARE(image.pixelColor(3, 60), ringColour);
    QVERIFY(image.pixelColor(60, 24) != ringColour);
    QTRY_VERIFY_WITH_TIMEOUT(!ring->isVisible(), 2000);
}

// Good job and right choice share the 1050 Hz tone, so this test cannot tell those two sounds
// apart.
void TestAnimationOverlay::effectsAreHeard_data()
{
    QTest::addColumn<QString>("effect");
    QTest::addColumn<double>("hz");
    QTest::newRow("award: diamonds") << "award" << 1650.0;
    QTest::newRow("count-down") << "countDown" << 900.0;
    QTest::newRow("good job") << "goodJob" << 1050.0;
    QTest::newRow("nice try") << "niceTry" << 1200.0;
    QTest::newRow("right choice") << "choiceWin" << 1050.0;
}

void TestAnimationOverlay::effectsAreHeard()
{
    QFETCH(QString, effect);
    QFETCH(double, hz);
    if (!LuTestAudio::available())
        QSKIP("no test sound server");
    // Recording starts before the effect, or the beginning of a short sound could be missed.
    LuMonitorRecorder speaker;
    QVERIFY(speaker.start());
    const QRect rect(100, 100, 256, 220);
    if (effect == QLatin1String("award"))
        m_overlay->startAwardAnimation(rect, false, 1);
    else if (effect == QLatin1String("countDown"))
        m_overlay->startCountDownAnimation(rect, QRect(), QString());
    else if (effect == QLatin1String("goodJob"))
        m_overlay->startGoodJobAnimation(rect);
    else if (effect == QLatin1String("niceTry"))
        m_overlay->startNiceTryAnimation(rect);
    else
        m_overlay->startChoiceWinAnimation(rect, QRect(), 2000);
    QVERIFY(speaker.waitForTone(hz, 5000));
}

// In the last row the frequency is the one that must stay silent, since the count-down is stopped
// before its prompt.
void TestAnimationOverlay::countDownEndsWithItsPromptSound_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("hz");
    QTest::addColumn<bool>("turnPage");
    QTest::newRow("choose") << QStringLiteral("请选择") << 1950.0 << false;
    QTest::newRow("speak") << QStringLiteral("大声说") << 1800.0 << false;
    QTest::newRow("page turned meanwhile") << QStringLiteral("请选择") << 1950.0 << true;
}

void TestAnimationOverlay::countDownEndsWithItsPromptSound()
{
    QFETCH(QString, text);
    QFETCH(double, hz);
    QFETCH(bool, turnPage);
    if (!LuTestAudio::available())
        QSKIP("no test sound server");
    LuMonitorRecorder speaker;
    QVERIFY(speaker.start());
    QElapsedTimer clock;
    clock.start();
    m_overlay->startCountDownAnimation(QRect(300, 100, 149, 192), QRect(200, 300, 480, 240), text);
    if (turnPage) {
        QTest::qWait(1000);
        m_overlay->stopAllAnimations();
        // Listening from 1 s to about 4.5 s covers the 3 s mark where the prompt sound would have
        // come.
        QVERIFY(!speaker.heardToneWithin(hz, 3500));
        return;
    }
    QVERIFY(speaker.waitForTone(hz, 6000));
    // Hearing the tone is not enough: it must not come before the count-down is nearly over, so a
    // prompt played at the start would fail here.
    QVERIFY2(clock.elapsed() > 2800, qPrintable(QString::number(clock.elapsed())));
}

// The overlay is made of widgets, so the test needs the full application object that QTEST_MAIN
// creates. The moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAnimationOverlay)
#include "tst_animationoverlay.moc"
