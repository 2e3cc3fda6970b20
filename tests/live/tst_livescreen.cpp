/*
 * Drives the live class screen as a user would see it and checks geometry, painted colours, clicks
 * and state changes. The layout, courseware, mask and network tests share one fixture, started
 * once, with the sample page loaded in its web view. The exit question builds the main window
 * singleton instead and reuses it from row to row, while the tile tests make widgets of their own.
 * Much of the state lives in the LuStudentDataManager singleton, so a value one test sets is still
 * there for the next. Painting and placement finish late, so many checks poll instead of comparing
 * at once.
 */
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include "app/lumainwindow.h"
#include "app/lustudentcentralwidget.h"
#include "live/lucoursewidget.h"
#include "live/lulivecontainwidget.h"
#include "live/lunlivetitlewidget.h"
#include "live/lustudentlivewidget.h"
#include "live/lustudentvideowidget.h"
#include "live/luteachervideowidget.h"
#include "web/luwebengineview.h"
#include "core/lustudentsettings.h"
#include "coursewarefixture.h"
#include "model/lustudentdatamanager.h"
#include "support/messageboxdriver.h"
#include "support/screenshot.h"
#include "widgets/lumessagebox.h"

namespace {
// Reads the pixels from the screen, so content drawn by the web engine and anything lying over the
// widget is included, which QWidget::grab() would not guarantee. The widget has to be visible on
// the primary screen.
QImage grabOnScreen(QWidget* widget)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, widget->mapToGlobal(QPoint(0, 0)).x(), widget->mapToGlobal(QPoint(0, 0)).y(), widget->width(),
            widget->height())
        .toImage();
}

// Share of the pixels of an image that are within 12 of a colour in every channel.
double shareOf(const QImage& image, const QColor& colour)
{
    int hits = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The tolerance absorbs small rendering differences. For the orange (255, 173, 31) it
            // accepts red from 243, green 161 to 185 and blue 19 to 43; blended edge pixels
            // further off are not counted.
            if (qAbs(c.red() - colour.red()) <= 12 && qAbs(c.green() - colour.green()) <= 12
                && qAbs(c.blue() - colour.blue()) <= 12)
                ++hits;
        }
    }
    // A null image has no pixels, so it answers 0 instead of dividing by zero. The cast to double
    // keeps the fraction that an integer division would drop.
    return image.isNull() ? 0 : double(hits) / (image.width() * image.height());
}
} // namespace

// The live screen in its container, its title bar, the tiles and the courseware panel with the
// sample courseware in the real web engine.
class TestLiveScreen : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the slots in the order declared here, and a slot ending in _data supplies the
    // rows for its namesake. The order matters because tests share the fixture and the data
    // manager.
    void initTestCase();
    void cleanupTestCase();
    void containerCentresTheScreen_data();
    void containerCentresTheScreen();
    void layoutAtDesignSize();
    void coursewareShowsInTheViewRectangle();
    void clickMaskSwallowsClicks();
    void networkIcon();
    void exitQuestion_data();
    void exitQuestion();
    void studentTileStates();
    void studentTileStage();
    void stageFollowsAMovedWindow();
    void teacherTileStates();

private:
    // Shared by the tests of this class, so its live widget, page and recorded reports carry over
    // from one test to the next.
    CoursewareFixture m_fixture;
};

void TestLiveScreen::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, which could not work without the page.
    QVERIFY(m_fixture.start());
    QVERIFY(m_fixture.loadPage());
}

void TestLiveScreen::cleanupTestCase()
{
    // Deletes the singleton that exitQuestion creates while the QApplication and the fixture still
    // exist.
    LuMainWindow::deleteInstance();
}

void TestLiveScreen::containerCentresTheScreen_data()
{
    QTest::addColumn<QSize>("containerSize");
    QTest::addColumn<QRect>("content");
    // The content keeps the 1306 by 1020 shape and is centred: (1920 - 1306) / 2 = 307. Doubling
    // the container doubles all the numbers. In the taller row the width limits the scale to 1, so
    // the 60 spare pixels of height become 30 above and 30 below.
    QTest::newRow("design") << QSize(1920, 1020) << QRect(307, 0, 1306, 1020);
    QTest::newRow("double") << QSize(3840, 2040) << QRect(614, 0, 2612, 2040);
    QTest::newRow("taller") << QSize(1920, 1080) << QRect(307, 30, 1306, 1020);
}

void TestLiveScreen::containerCentresTheScreen()
{
    QFETCH(QSize, containerSize);
    QFETCH(QRect, content);
    LuLiveContainWidget container;
    auto* screen = new QWidget;
    container.setContentWidget(screen);
    // Passing null must leave the content set before in place.
    container.setContentWidget(nullptr);
    QCOMPARE(container.contentWidget(), screen);
    container.resize(containerSize);
    container.show();
    // Polled, because the geometry may settle only after the show and resize events are handled.
    QTRY_COMPARE(screen->geometry(), content);
}

void TestLiveScreen::layoutAtDesignSize()
{
    LuStudentLiveWidget* live = m_fixture.liveWidget();
    QCOMPARE(live->size(), QSize(1306, 1020));
    // The title bar is one pixel wider than the 1306-wide screen; networkIcon counts with the same
    // 1307.
    QCOMPARE(live->titleWidget()->geometry(), QRect(0, 27, 1307, 58));
    QCOMPARE(live->courseWidget()->geometry(), QRect(0, 125, 871, 507));
    // The mask has exactly the rectangle of the courseware panel, so no part of the panel is left
    // clickable around it.
    QCOMPARE(live->clickMask()->geometry(), QRect(0, 125, 871, 507));
    QCOMPARE(LuStudentDataManager::instance()->teacherVideoWidget()->geometry(), QRect(892, 125, 408, 507));
    const QVector<LuStudentVideoWidget*> tiles = LuStudentDataManager::instance()->studentVideoWidgets();
    QCOMPARE(tiles.size(), 4);
    // The step of 329 is a tile's 316 plus a gap of 13. The last tile starts at 987 and ends at
    // 1303, inside the 1306-wide screen.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(tiles.at(i)->geometry(), QRect(i * 329, 672, 316, 319));
    // Relative to the view's parent. The width of 835 plus 18 on either side makes the panel's
    // 871.
    QCOMPARE(m_fixture.view()->geometry(), QRect(18, 17, 835, 469));
    QCOMPARE(LuStudentDataManager::instance()->courseWebView(), m_fixture.view());
    QVERIFY(live->clickMask()->isHidden());
    QCOMPARE(live->titleWidget()->findChild<QPushButton*>(QStringLiteral("liveBackButton"))->geometry(),
        QRect(8, 2, 53, 53));
}

void TestLiveScreen::coursewareShowsInTheViewRectangle()
{
    // The page's blue head bar is drawn inside the view's rectangle on the screen.
    QTest::qWait(300);
    QImage shot;
    // The macro evaluates its expression anew on each try, so the assignment inside it takes a
    // fresh shot until the page has been painted. The last shot stays in the variable for the
    // check below.
    QTRY_VERIFY_WITH_TIMEOUT(
        (shot = grabOnScreen(m_fixture.view())).pixelColor(200, 20) == QColor(0x20, 0xc8, 0xf2), 10000);
    LuScreenshot::grabScreen(QStringLiteral("livescreen"));
    // Looks at the top 40 rows and leaves a fifth of them for whatever else the head bar holds.
    QVERIFY(shareOf(shot.copy(0, 0, shot.width(), 40), QColor(0x20, 0xc8, 0xf2)) > 0.8);
    // Outside the panel the screen's own background shows.
    const QImage screen = grabOnScreen(m_fixture.liveWidget());
    // x = 880 falls in the gap between the courseware panel, which ends at 871, and the teacher's
    // tile, which starts at 892.
    QCOMPARE(screen.pixelColor(880, 400), QColor(217, 244, 255));
}

void TestLiveScreen::clickMaskSwallowsClicks()
{
    LuStudentLiveWidget* live = m_fixture.liveWidget();
    // Asks the page itself where the choice is, so the test does not depend on the page's layout.
    // The rectangle is relative to the viewport, and its centre is used below as a position in the
    // view.
    const QVariant centre = m_fixture.evaluate(
        QStringLiteral("(function(){var r=document.getElementById('choiceA').getBoundingClientRect();"
                       "return [r.left + r.width / 2, r.top + r.height / 2];})()"));
    const QPoint inView(centre.toList().value(0).toInt(), centre.toList().value(1).toInt());
    const QPoint global = m_fixture.view()->mapToGlobal(inView);
    // Looks up the topmost widget at the point first, as a real click would. Sending the click
    // straight to the view would bypass the mask.
    const auto clickAt = [&]() {
        QWidget* target = QApplication::widgetAt(global);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFromGlobal(global));
    };

    live->setCoursewareClickable(false);
    QVERIFY(live->clickMask()->isVisible());
    QCOMPARE(QApplication::widgetAt(global), live->clickMask());
    // Drops reports from earlier page activity, so that one found after the click can only be
    // newer.
    m_fixture.courseware().clearReports();
    clickAt();
    // That nothing arrives cannot be polled for, so the page gets a fixed time to report.
    QTest::qWait(500);
    QVERIFY(m_fixture.courseware().reportsOf(QStringLiteral("posted")).isEmpty());

    // The same point is clicked again with the mask hidden. The report it now brings shows that
    // the silence before was due to the mask and not to a click beside the choice.
    live->setCoursewareClickable(true);
    QVERIFY(live->clickMask()->isHidden());
    clickAt();
    QCOMPARE(m_fixture.waitForReports(QStringLiteral("posted")).value(0),
        QStringLiteral("{\"msgTag\":\"choice\",\"select\":1}"));
}

void TestLiveScreen::networkIcon()
{
    LuNLiveTitleWidget* title = m_fixture.liveWidget()->titleWidget();
    auto* label = title->findChild<QLabel*>(QStringLiteral("signalLabel"));
    QVERIFY(label);
    QCOMPARE(title->networkQuality(), 1);
    // repaint() paints at once instead of queuing an update, so the pixmap is read after the title
    // has painted its current level.
    const auto shown = [&]() {
        title->repaint();
        return label->pixmap(Qt::ReturnByValue).toImage();
    };
    // Scales the resource with the same size and mode as the label is expected to use, since the
    // images are compared pixel by pixel.
    const auto expected = [](int level) {
        return QPixmap(QStringLiteral(":/images/common/signal_L%1.png").arg(level))
            .scaled(58, 37, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .toImage();
    };
    // 82 from the right edge of the 1307-wide bar, vertically centred.
    QCOMPARE(label->geometry(), QRect(1307 - 82, 10, 58, 37));
    // Level 3 comes twice to cover setting a level that is already shown, and the last step
    // returns to the starting level.
    for (int level : { 2, 3, 3, 1 }) {
        m_fixture.liveWidget()->setTitleNetworkQuality(level);
        QCOMPARE(title->networkQuality(), level);
        QCOMPARE(shown(), expected(level));
    }
    // 7 is outside the levels used above; the title ends up reporting and showing level 1.
    title->setNetworkQuality(7);
    QCOMPARE(title->networkQuality(), 1);
    QCOMPARE(shown(), expected(1));
}

void TestLiveScreen::exitQuestion_data()
{
    QTest::addColumn<int>("classTime");
    QTest::addColumn<bool>("teacherOnline");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("confirmText");
    QTest::addColumn<QString>("cancelText");
    // The text depends on the class time, the lesson's duration of 1500 and the teacher. A time of
    // exactly 1500 still counts as not over, even with the teacher offline. At 1600 the lesson is
    // not over while the teacher is online; once the teacher is gone, the plain question is asked,
    // as before the start.
    const QString notBegun = QStringLiteral("是否退出教室?");
    const QString notOver = QStringLiteral("还没下课哦,确定要离开教室吗?");
    QTest::newRow("before the start, confirmed") << -10 << true << true << notBegun << "是"
                                                 << "否";
    QTest::newRow("at the end, cancelled") << 1500 << false << false << notOver << "离开"
                                           << "留下";
    QTest::newRow("late, teacher online") << 1600 << true << true << notOver << "离开"
                                          << "留下";
    QTest::newRow("late, teacher gone") << 1600 << false << false << notBegun << "是"
                                        << "否";
}

void TestLiveScreen::exitQuestion()
{
    QFETCH(int, classTime);
    QFETCH(bool, teacherOnline);
    QFETCH(bool, confirm);
    QFETCH(QString, text);
    QFETCH(QString, confirmText);
    QFETCH(QString, cancelText);

    // A main window with its page host, showing the live page.
    LuMainWindow* window = LuMainWindow::instance();
    auto* central = qobject_cast<LuStudentCentralWidget*>(window->centralWidget());
    // True for the first row only, as the window is a singleton and keeps its central widget for
    // the later rows.
    if (!central) {
        central = new LuStudentCentralWidget(window);
        window->setCentralWidget(central);
        window->show();
    }
    window->setCurrentPage(2);
    LuStudentDataManager* store = LuStudentDataManager::instance();
    // Set again for each row, because a confirmed exit in an earlier row clears it.
    store->setInLiveRoom(true);
    store->setClassTime(classTime);
    LuCourseBriefInfo lesson;
    lesson.id = 3001;
    lesson.duration = 1500;
    store->setCurrentCourseBriefInfo(lesson);
    // Changes the teacher's state in a local copy and hands it back, leaving the rest of the login
    // data as it was.
    LuWebSocketLoginData data = store->webSocketLoginData();
    data.teacher.online = teacherOnline;
    store->setWebSocketLoginData(data, false);

    auto* live = qobject_cast<LuStudentLiveWidget*>(
        qobject_cast<LuLiveContainWidget*>(central->page(LuStudentCentralWidget::LivePage))->contentWidget());
    QVERIFY(live);
    LuMessageBoxView seen;
    bool shadeWhileAsked = false;
    // Has to be armed before the click. The checks read the result as soon as click() returns, so
    // the box must be read and answered while click() is still running.
    LuMessageBoxDriver::pressWhenShown(
        confirm ? QStringLiteral("confirmButton") : QStringLiteral("cancelButton"), [&](LuMessageBox* box) {
            seen = LuMessageBoxDriver::read(box);
            shadeWhileAsked = central->isShadeOn();
        });
    live->findChild<QPushButton*>(QStringLiteral("liveBackButton"))->click();
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.confirmCaption, confirmText);
    QCOMPARE(seen.cancelCaption, cancelText);
    QVERIFY(shadeWhileAsked);
    QVERIFY(!central->isShadeOn());
    // Confirming leads to page 1 and leaves the live room; cancelling stays on page 2, where the
    // row began.
    QCOMPARE(central->currentPage(), confirm ? 1 : 2);
    QCOMPARE(store->isInLiveRoom(), !confirm);
}

void TestLiveScreen::studentTileStates()
{
    LuStudentVideoWidget tile;
    tile.resize(316, 319);
    tile.setStudentName(QStringLiteral("Amy"));
    tile.setAwardCount(12);
    // The anchor is still the origin before the tile is shown, although size and count are already
    // set.
    QCOMPARE(tile.awardAnchor(), QPoint(0, 0));
    tile.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tile));
    QTRY_COMPARE(tile.awardAnchor(), QPoint(189, 23));

    // State 0 paints the picture only; the orange name, count and the diamond appear from state 2.
    const QColor orange(255, 173, 31);
    // Name and count were set above, so a share of exactly 0 shows that state 0 holds them back.
    QCOMPARE(shareOf(tile.grab().toImage().copy(0, 0, 316, 80), orange), 0.0);
    QCOMPARE(tile.videoState(), 0);
    QVERIFY(tile.videoSurface()->isHidden());
    tile.setVideoState(2);
    // The cut-out has 60 * 26 = 1560 pixels, so more than 78 of them must be orange.
    QVERIFY(shareOf(tile.grab().toImage().copy(254, 34, 60, 26), orange) > 0.05);
    QVERIFY(tile.videoSurface()->isHidden());
    tile.setVideoState(4);
    QVERIFY(tile.videoSurface()->isVisible());
    // 288 by 216 is a 4:3 picture, with 14 pixels on either side of it in the 316-wide tile.
    QCOMPARE(tile.videoSurface()->geometry(), QRect(14, 90, 288, 216));
    // Until the engine's picture lies over it, the surface itself shows the camera waiting.
    QVERIFY(shareOf(tile.videoSurface()->grab().toImage(), QColor(127, 200, 238)) > 0.03);

    tile.reset();
    QCOMPARE(tile.videoState(), 0);
    QCOMPARE(tile.userId(), -1);
    QCOMPARE(tile.awardCount(), 0);
    QVERIFY(tile.studentName().isEmpty());
    QVERIFY(tile.videoSurface()->isHidden());
}

void TestLiveScreen::studentTileStage()
{
    QWidget stage;
    stage.resize(800, 600);
    auto* tile = new LuStudentVideoWidget(&stage);
    tile->setGeometry(0, 200, 316, 319);
    stage.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stage));

    // A tile that is not on the stage ignores leaveStage(), so state 3 must survive it.
    tile->setVideoState(3);
    tile->leaveStage();
    QCOMPARE(tile->videoState(), 3);

    auto* animation = tile->findChild<QPropertyAnimation*>();
    QVERIFY(animation);
    // The spy can store the signal's state arguments only once their type is registered.
    qRegisterMetaType<QAbstractAnimation::State>();
    QSignalSpy started(animation, &QAbstractAnimation::stateChanged);
    tile->goOnStage(&stage, QRect(400, 40, 240, 180));
    // A second call with the same target must not restart the animation. One change, from stopped
    // to running, is expected; the count is read at once, before the animation's end adds another.
    tile->goOnStage(&stage, QRect(400, 40, 240, 180));
    QCOMPARE(started.count(), 1);
    QCOMPARE(tile->videoState(), 1);
    QCOMPARE(tile->videoSurface()->parentWidget(), &stage);
    // The surface now belongs to the stage, so its start is the tile's position plus its place in
    // the tile: 0 + 14 and 200 + 90.
    QCOMPARE(animation->startValue().toRect(), QRect(14, 290, 288, 216));
    QTRY_COMPARE(tile->videoSurface()->geometry(), QRect(400, 40, 240, 180));

    tile->leaveStage();
    QCOMPARE(tile->videoState(), 4);
    QCOMPARE(tile->videoSurface()->parentWidget(), tile);
    QCOMPARE(tile->videoSurface()->geometry(), QRect(14, 90, 288, 216));
    // QWidget::setParent() hides a widget, so the surface has to be shown again after it moves
    // back into the tile.
    QVERIFY(tile->videoSurface()->isVisible());
}

void TestLiveScreen::stageFollowsAMovedWindow()
{
    // A window away from the screen's origin: the move starts where the surface really is, in the
    // window's own coordinates.
    QWidget window;
    window.setGeometry(300, 200, 900, 700);
    auto* tile = new LuStudentVideoWidget(&window);
    tile->setGeometry(50, 350, 316, 319);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window system may place the window late, and at the origin global and window coordinates
    // would be the same and the test would prove nothing.
    QTRY_VERIFY(window.mapToGlobal(QPoint(0, 0)) != QPoint(0, 0));
    tile->goOnStage(&window, QRect(500, 60, 240, 180));
    auto* animation = tile->findChild<QPropertyAnimation*>();
    // 50 + 14 = 64 and 350 + 90 = 440. Screen coordinates taken by mistake would add the window's
    // offset of about 300 and 200.
    QCOMPARE(animation->startValue().toRect(), QRect(64, 440, 288, 216));
    QTRY_COMPARE(tile->videoSurface()->geometry(), QRect(500, 60, 240, 180));
}

void TestLiveScreen::teacherTileStates()
{
    LuTeacherVideoWidget tile;
    tile.resize(408, 507);
    tile.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tile));
    QVERIFY(tile.videoSurface()->isHidden());
    QCOMPARE(tile.videoSurface()->geometry(), QRect(15, 14, 380, 285));
    tile.setVideoState(4);
    QVERIFY(tile.videoSurface()->isVisible());
    // Without the engine's picture over it, the surface shows the teacher waited for.
    QVERIFY(shareOf(tile.videoSurface()->grab().toImage(), QColor(127, 200, 238)) > 0.03);
    // Unlike state 4, state 2 hides the surface again.
    tile.setVideoState(2);
    QVERIFY(tile.videoSurface()->isHidden());

    tile.setTeacherName(QStringLiteral("Miss Lee"));
    QCOMPARE(tile.teacherName(), QStringLiteral("Miss Lee"));
    // The name is written in dark grey under the picture.
    const QImage image = tile.grab().toImage().copy(0, 386, 400, 45);
    // The strip has 400 * 45 = 18000 pixels, so more than 360 must have the colour of the text.
    QVERIFY(shareOf(image, QColor(47, 51, 63)) > 0.02);
}

// Creates the QApplication that the widgets need. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestLiveScreen)
#include "tst_livescreen.moc"
