/*
 * Drives one main window and its page host through start-up, page changes, the shade, resizing,
 * the wait overlay, F1, minimising and quitting, on a 1920 by 1080 screen. initTestCase builds
 * both objects, and Qt Test then runs the slots in the order of their declaration on this shared
 * pair, so tests that resize the window or raise the shade undo it before they end. Expected
 * positions come from pageArea(), the window less its title bar. Answers to message boxes are
 * registered before the action that opens the box, because that action returns after the box has
 * closed. The quit tests run the real event loop and tell from its exit code who ended it.
 */
#include <QApplication>
#include <QImage>
#include <QPixmapCache>
#include <QScreen>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

#include <memory>
#include <vector>

#include "app/lumainwindow.h"
#include "app/lustudentcentralwidget.h"
#include "app/lutitlewidget.h"
#include "live/luanimationwidget.h"
#include "core/lustudentsettings.h"
#include "platform/rtc/lurtcengine.h"
#include "platform/rtc/lurtcvideowindow.h"
#include "platform/system/lukeepawake.h"
#include "platform/system/lusystemcalllog.h"
#include "support/messageboxdriver.h"
#include "support/screenshot.h"
#include "widgets/lumessagebox.h"
#include "widgets/lupagewaitwidget.h"

// One main window with its student page host for the whole run, shown as the start-up shows it.
// The quit question answered "是" ends the run's event loop, so it comes last.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fillsTheWorkArea();
    void titleBarButtons();
    void pages_data();
    void pages();
    void shadeCoversOnlyThePageArea();
    void shadeDimsVideoWindows();
    void resizeKeepsOverlaysInStep();
    void waitOverlayCoversAndTurns();
    void waitPictureFollowsWindowHeight_data();
    void waitPictureFollowsWindowHeight();
    void clickOnWaitOverlayReachesNothing();
    void f1TogglesTestMode();
    void minimiseButton();
    void quitAnsweredNoKeepsRunning();
    void quitAnsweredYesEndsEventLoop();

private:
    QRect pageArea() const;

    // Obtained from LuMainWindow::instance() in initTestCase; no test here deletes it.
    LuMainWindow* m_window = nullptr;
    // Created with m_window as its parent, so Qt's parent-child ownership covers it.
    LuStudentCentralWidget* m_central = nullptr;
};

// Qt Test calls this once before the other slots and runs none of them if it fails. It checks the
// start-up in two halves: what exists while the window is hidden, and what is added after it has
// been shown.
void TestMainWindow::initTestCase()
{
    // Later checks use fixed pixels, such as the screenshot size and the 317-pixel spinner, which
    // hold for this screen size alone.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1920, 1080));
    // As the program: native windows do not turn their siblings native.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    // Has to come before the first instance() call: fillsTheWorkArea compares the whole set of
    // flags, so nothing may wipe them once the window exists.
    LuKeepAwake::reset();
    m_window = LuMainWindow::instance();
    QCOMPARE(LuMainWindow::instance(), m_window);
    m_central = new LuStudentCentralWidget(m_window);
    m_window->setCentralWidget(m_central);
    QCOMPARE(m_window->centralWidget(), m_central);
    m_window->hide();

    // The window comes up with the sign-in page alone; the signed-in pages and the real-time engine
    // that the student frame starts follow once the first picture is on the screen.
    auto* stack = m_central->findChild<QStackedWidget*>(QStringLiteral("centralStack"));
    QVERIFY(stack);
    QCOMPARE(stack->count(), 1);
    QVERIFY(!m_central->hasAllPages());
    QVERIFY(!LuRtcEngine::existing());
    // Attached while the window is still hidden, so that an emission that comes too early is
    // counted as well as the expected one.
    QSignalSpy built(m_central, &LuStudentCentralWidget::pagesBuilt);
    // One pass of the event loop without a visible window must not build the pages; this would
    // catch building that is merely queued.
    QCoreApplication::processEvents();
    QCOMPARE(built.count(), 0);

    m_window->showOnWorkArea();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // The signal may already have come while the line above ran the event loop. wait() looks for a
    // new emission only, so without the count test it would then run out its 10 seconds and fail.
    QVERIFY(built.count() == 1 || built.wait(10000));
    QVERIFY(m_central->hasAllPages());
    QCOMPARE(stack->count(), 4);
    // The order here is the page numbering that setCurrentPage() takes and that pages_data()
    // relies on.
    const char* const classes[]
        = { "LuStudentLoginWidget", "LuStudentWidget", "LuLiveContainWidget", "LuPreparePlayerWidget" };
    for (int page = 0; page < 4; ++page)
        QCOMPARE(stack->widget(page)->metaObject()->className(), classes[page]);
    QVERIFY(LuRtcEngine::existing());
    // The sign-in page stayed in front, and nothing is made twice.
    QCOMPARE(m_central->currentPage(), 0);
    // A further call must be without effect: still four pages, and still a single pagesBuilt.
    m_central->buildRemainingPages();
    QCOMPARE(stack->count(), 4);
    QCOMPARE(built.count(), 1);
}

// The area below the title bar, in the coordinates of the central widget, which starts at the
// window's own origin. A window of 1000 by 600 gives QRect(0, 20, 1000, 580).
QRect TestMainWindow::pageArea() const
{
    return QRect(0, 20, m_window->width(), m_window->height() - 20);
}

void TestMainWindow::fillsTheWorkArea()
{
    QCOMPARE(m_window->geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Quillmate-student"));
    QCOMPARE(m_window->objectName(), QStringLiteral("LuMainWindow"));
    QVERIFY(m_window->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(m_window->titleHeight(), 20);
    // The central widget reaches under the title bar too, since the title widget is one of its
    // descendants.
    QCOMPARE(m_central->geometry(), QRect(QPoint(0, 0), m_window->size()));

    // The program keeps the display and the system awake for as long as it runs.
    QCOMPARE(
        LuKeepAwake::state(), LuKeepAwake::Continuous | LuKeepAwake::SystemRequired | LuKeepAwake::DisplayRequired);
    QVERIFY(LuSystemCallLog::entries().contains(QStringLiteral("keepAwake continuous system display")));

    const QString shot = LuScreenshot::grabScreen(QStringLiteral("mainwindow"));
    QVERIFY(!shot.isEmpty());
    const QImage image(shot);
    QCOMPARE(image.size(), QSize(1920, 1080));
    // The 20-pixel title bar runs across the top in its light blue; the page area starts below it.
    QCOMPARE(image.pixelColor(10, 10), QColor(217, 244, 255));
    // Rows count from 0, so y = 19 is the last row of the 20-pixel bar; a bar one pixel short
    // would fail here.
    QCOMPARE(image.pixelColor(960, 19), QColor(217, 244, 255));
}

// Checks place and focus of the two buttons without clicking them; minimiseButton() and the first
// quit test do the clicking.
void TestMainWindow::titleBarButtons()
{
    auto* title = m_central->findChild<LuTitleWidget*>();
    QVERIFY(title);
    QCOMPARE(title->geometry(), QRect(0, 0, m_window->width(), 20));
    // With Qt::NoFocus neither a click nor the Tab key moves the keyboard focus here, so keys keep
    // going to the widget that had it.
    QCOMPARE(title->focusPolicy(), Qt::NoFocus);

    auto* minButton = title->findChild<QPushButton*>(QStringLiteral("minButton"));
    auto* quitButton = title->findChild<QPushButton*>(QStringLiteral("quitButton"));
    QVERIFY(minButton && quitButton);
    QVERIFY(minButton->isVisible() && quitButton->isVisible());
    // Both buttons are counted from the right edge: in a window 1920 wide, quit starts at x = 1900
    // and minimise at 1880.
    QCOMPARE(quitButton->geometry(), QRect(m_window->width() - 20, 0, 20, 20));
    QCOMPARE(minButton->geometry(), QRect(m_window->width() - 40, 0, 20, 20));
    QCOMPARE(minButton->focusPolicy(), Qt::NoFocus);
    QCOMPARE(quitButton->focusPolicy(), Qt::NoFocus);

    QSignalSpy minimum(title, &LuTitleWidget::minimumSignnal);
    QSignalSpy quit(title, &LuTitleWidget::quitSignal);
    // The compiler has already checked that these members exist; isValid() adds that Qt could
    // connect to them as signals.
    QVERIFY(minimum.isValid() && quit.isValid());
}

// The rows depend on each other, as they share one window. After "preview player" the page is 3,
// so 5 and -1, both outside 0 to 3, are expected to leave it at 3. Run alone, those two rows would
// find another page in front. The last row leads back to page 0.
void TestMainWindow::pages_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("widgetClass");
    QTest::newRow("sign-in") << 0 << 0 << QStringLiteral("LuStudentLoginWidget");
    QTest::newRow("student frame") << 1 << 1 << QStringLiteral("LuStudentWidget");
    QTest::newRow("live classroom") << 2 << 2 << QStringLiteral("LuLiveContainWidget");
    QTest::newRow("preview player") << 3 << 3 << QStringLiteral("LuPreparePlayerWidget");
    QTest::newRow("5 changes nothing") << 5 << 3 << QStringLiteral("LuPreparePlayerWidget");
    QTest::newRow("-1 changes nothing") << -1 << 3 << QStringLiteral("LuPreparePlayerWidget");
    QTest::newRow("back to sign-in") << 0 << 0 << QStringLiteral("LuStudentLoginWidget");
}

void TestMainWindow::pages()
{
    QFETCH(int, page);
    QFETCH(int, expected);
    QFETCH(QString, widgetClass);

    // The page is set through the window and read back from the central widget, so the forwarding
    // between them is tested too.
    m_window->setCurrentPage(page);
    QCOMPARE(m_central->currentPage(), expected);
    auto* stack = m_central->findChild<QStackedWidget*>(QStringLiteral("centralStack"));
    QVERIFY(stack);
    QCOMPARE(stack->count(), 4);
    QCOMPARE(QString::fromLatin1(stack->currentWidget()->metaObject()->className()), widgetClass);
    QCOMPARE(stack->geometry(), pageArea());
}

void TestMainWindow::shadeCoversOnlyThePageArea()
{
    auto* shade = m_central->findChild<QWidget*>(QStringLiteral("shade"));
    QVERIFY(shade);
    QVERIFY(!shade->isVisible());

    m_window->setShade(true);
    QVERIFY(shade->isVisible());
    QCOMPARE(shade->geometry(), pageArea());
    // Above every sibling: the last child in stacking order.
    QCOMPARE(m_central->children().last(), shade);
    // grab() paints the widgets into a picture. The point (960, 600) lies in the page area and
    // (10, 10) in the title bar, which the shade must leave as it was.
    const QImage dimmed = m_window->grab().toImage();
    // A bound instead of an exact colour, because the result depends on the page beneath. The
    // light blue has lightness (255 + 217) / 2 = 236, so the pixel has to be darker than 196.
    QVERIFY(dimmed.pixelColor(960, 600).lightness() < QColor(217, 244, 255).lightness() - 40);
    QCOMPARE(dimmed.pixelColor(10, 10), QColor(217, 244, 255));

    m_window->setShade(false);
    QVERIFY(!shade->isVisible());
}

// The engine's video windows lie above everything widgets paint: the shade dims them as well, in
// the page area and on the stage (a surface of the main window itself), and lifts with the shade.
void TestMainWindow::shadeDimsVideoWindows()
{
    // pageSurface below is a child of page 0 and can be seen only while that page is in front.
    m_window->setCurrentPage(0);
    // Half of each channel gives the dimmed colour: 230 becomes 115 and 20 becomes 10.
    const QColor red(230, 20, 20);
    // The shade's half-transparent black over that red.
    const QColor dimmedRed(115, 10, 10);
    // A single flat colour, so the centre pixel is red however the 64 by 36 picture is fitted into
    // a 240 by 180 surface.
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(red);
    auto* pageSurface = new QWidget(m_central->page(0));
    pageSurface->setGeometry(200, 300, 240, 180);
    auto* stageSurface = new QWidget(m_window);
    stageSurface->setGeometry(700, 300, 240, 180);
    std::vector<std::unique_ptr<LuRtcVideoWindow>> videos;
    for (QWidget* surface : { pageSurface, stageSurface }) {
        // Gives the surface a native window of its own, whose id is what the video window is
        // attached to.
        surface->setAttribute(Qt::WA_NativeWindow);
        surface->show();
        surface->raise();
        videos.push_back(std::make_unique<LuRtcVideoWindow>(surface->winId(), 1));
        videos.back()->setPicture(picture);
    }
    // Reads one pixel from the screen itself, since painting the widgets into a picture would not
    // include the native video windows. The tolerance of 12 per channel lets 115 range from 103 to
    // 127, far from the undimmed 230, so the two states cannot be confused.
    const auto shownNear = [](QWidget* surface, const QColor& colour) {
        const QPoint centre = surface->mapToGlobal(surface->rect().center());
        const QColor shown
            = QGuiApplication::primaryScreen()->grabWindow(0, centre.x(), centre.y(), 1, 1).toImage().pixelColor(0, 0);
        return qAbs(shown.red() - colour.red()) <= 12 && qAbs(shown.green() - colour.green()) <= 12
            && qAbs(shown.blue() - colour.blue()) <= 12;
    };
    // Plain red must show first, or the dimmed check could pass for another reason. The screen is
    // updated asynchronously, hence the polling instead of a single look.
    QTRY_VERIFY(shownNear(pageSurface, red));
    QTRY_VERIFY(shownNear(stageSurface, red));

    m_window->setShade(true);
    QTRY_VERIFY(shownNear(pageSurface, dimmedRed));
    QTRY_VERIFY(shownNear(stageSurface, dimmedRed));
    LuScreenshot::grabScreen(QStringLiteral("shade-over-video"));

    m_window->setShade(false);
    QTRY_VERIFY(shownNear(pageSurface, red));
    QTRY_VERIFY(shownNear(stageSurface, red));
    // The video windows were made from the surfaces' window ids, so they go before the surfaces
    // are deleted.
    videos.clear();
    delete pageSurface;
    delete stageSurface;
}

// Compares two overlays of different kinds: the animation widget is a child and covers the whole
// window, title bar included, while the wait widget is a window of its own, covers the page area
// and is placed in screen coordinates.
void TestMainWindow::resizeKeepsOverlaysInStep()
{
    LuAnimationWidget* animation = LuAnimationWidget::instance();
    QCOMPARE(animation->parentWidget(), m_window);
    QCOMPARE(animation->geometry(), QRect(QPoint(0, 0), m_window->size()));

    QSignalSpy moved(m_window, &LuMainWindow::moved);
    m_window->resize(1000, 600);
    QTRY_COMPARE(m_window->size(), QSize(1000, 600));
    // A lower bound, because the window system may deliver one resize as several events.
    QVERIFY(moved.count() >= 1);
    QCOMPARE(animation->geometry(), QRect(0, 0, 1000, 600));
    QCOMPARE(m_window->titleHeight(), 20);
    // 600 less the 20-pixel title bar leaves 580, and the top left corner is moved down by the
    // same 20.
    QCOMPARE(LuPageWaitWidget::instance()->geometry(), QRect(m_window->mapToGlobal(QPoint(0, 20)), QSize(1000, 580)));

    // Puts the window back on the work area for the tests that follow.
    m_window->showOnWorkArea();
    QTRY_COMPARE(m_window->geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    QCOMPARE(animation->geometry(), QRect(QPoint(0, 0), m_window->size()));
}

void TestMainWindow::waitOverlayCoversAndTurns()
{
    LuPageWaitWidget* wait = LuPageWaitWidget::instance();
    QCOMPARE(wait->parentWidget(), m_window);
    // It has a parent and yet is a window, through the Qt::Tool flag; this is why its geometry
    // below is compared in screen coordinates.
    QVERIFY(wait->isWindow());
    QVERIFY(wait->windowFlags().testFlag(Qt::Tool));
    QVERIFY(wait->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The limit is in kilobytes and holds for the whole application: at 1, hardly any scaled
    // pixmap stays in Qt's shared cache.
    QCOMPARE(QPixmapCache::cacheLimit(), 1);

    // Taken before showing, so that the check after the second showWait() counts only the scaling
    // done in this test.
    const int scalesBefore = wait->pictureScaleCount();
    m_window->showWait();
    QVERIFY(QTest::qWaitForWindowExposed(wait));
    QCOMPARE(wait->geometry(), QRect(m_window->mapToGlobal(QPoint(0, 20)), pageArea().size()));
    // s = 1080 / 1020: the spinner is int(300 * s) pixels square.
    QCOMPARE(wait->pictureSize(), QSize(317, 317));
    QVERIFY(wait->isAnimating());

    const int firstAngle = wait->rotate();
    // The spinner turns in steps of 6 degrees, so an angle read at whatever moment is a multiple
    // of 6.
    QCOMPARE(firstAngle % 6, 0);
    QTRY_VERIFY(wait->rotate() != firstAngle);
    // 354 is 360 - 6, the last step before the angle wraps to 0; 360 itself must not occur.
    QVERIFY(wait->rotate() >= 0 && wait->rotate() <= 354);

    // Showing it again does not scale the picture a second time.
    m_window->showWait();
    QCOMPARE(wait->pictureScaleCount(), scalesBefore + 1);

    const QString shot = LuScreenshot::grabScreen(QStringLiteral("mainwindow-wait"));
    QVERIFY(!shot.isEmpty());

    m_window->hideWait();
    QVERIFY(!wait->isVisible());
    // Hiding has to stop the turning too, not just take the window off the screen.
    QVERIFY(!wait->isAnimating());
    // Hiding twice just hides.
    m_window->hideWait();
    QVERIFY(!wait->isVisible());
}

// The spinner's side is 300 times the window height over 1020: a height of 1020 gives the factor 1
// and 300 pixels, 510 gives 0.5 and 150.
void TestMainWindow::waitPictureFollowsWindowHeight_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("side");
    QTest::newRow("design height") << 1020 << 300;
    QTest::newRow("half height") << 510 << 150;
}

void TestMainWindow::waitPictureFollowsWindowHeight()
{
    QFETCH(int, height);
    QFETCH(int, side);
    // Resized before the overlay is shown, so the size read below belongs to the new height.
    m_window->resize(1920, height);
    QTRY_COMPARE(m_window->height(), height);
    m_window->showWait();
    QCOMPARE(LuPageWaitWidget::instance()->pictureSize(), QSize(side, side));
    m_window->hideWait();
    m_window->showOnWorkArea();
    QTRY_COMPARE(m_window->geometry(), QGuiApplication::primaryScreen()->availableGeometry());
}

void TestMainWindow::clickOnWaitOverlayReachesNothing()
{
    m_window->setCurrentPage(0);
    QWidget* page = m_central->page(0);
    // Lives on the stack and takes itself off the page when the test returns.
    QPushButton button(page);
    button.setGeometry(100, 100, 200, 80);
    button.show();
    QSignalSpy clicked(&button, &QPushButton::clicked);
    const QPoint target = button.mapToGlobal(button.rect().center());

    // Without the overlay a click there presses the button: the way the click is sent works.
    QTRY_COMPARE(QApplication::topLevelAt(target), m_window);
    // Sent to the native window and not to the button, so that Qt looks up the widget under the
    // point as it does for a real click. A click sent straight to the button would press it even
    // under the overlay.
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier, m_window->mapFromGlobal(target));
    QCOMPARE(clicked.count(), 1);

    m_window->showWait();
    LuPageWaitWidget* wait = LuPageWaitWidget::instance();
    QVERIFY(QTest::qWaitForWindowExposed(wait));
    // The display hands the click to the overlay, which lies over the button...
    QTRY_COMPARE(QApplication::topLevelAt(target), wait);
    // The same screen point, now mapped into the overlay, once as a click and once as a double
    // click.
    QTest::mouseClick(wait->windowHandle(), Qt::LeftButton, Qt::NoModifier, wait->mapFromGlobal(target));
    QTest::mouseDClick(wait->windowHandle(), Qt::LeftButton, Qt::NoModifier, wait->mapFromGlobal(target));
    // ...and the button beneath is not pressed.
    QCOMPARE(clicked.count(), 1);
    QVERIFY(wait->isVisible());
    m_window->hideWait();
}

void TestMainWindow::f1TogglesTestMode()
{
    // The flag must start off, or the two messages below would come in the opposite order.
    QVERIFY(!LuStudentSettings::testMode());
    QList<LuMessageBoxView> shown;
    QList<bool> flagWhileShown;
    // Runs while the box is open and before it is answered, so flagWhileShown proves that the flag
    // has already changed when the message appears.
    const auto inspect = [&](LuMessageBox* box) {
        shown << LuMessageBoxDriver::read(box);
        flagWhileShown << LuStudentSettings::testMode();
    };

    // Registered before the key press, because keyClick() returns only once the box has been
    // answered; the next line already finds its text recorded.
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("wideButton"), inspect);
    QTest::keyClick(m_window, Qt::Key_F1);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, QStringLiteral("test is opened!"));
    QCOMPARE(shown.at(0).wideCaption, QStringLiteral("Ok"));
    QCOMPARE(flagWhileShown.at(0), true);
    QVERIFY(LuStudentSettings::testMode());

    LuMessageBoxDriver::pressWhenShown(QStringLiteral("wideButton"), inspect);
    QTest::keyClick(m_window, Qt::Key_F1);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1).text, QStringLiteral("test is closed!"));
    QCOMPARE(flagWhileShown.at(1), false);
    QVERIFY(!LuStudentSettings::testMode());

    // Other keys leave the flag alone and open nothing.
    QTest::keyClick(m_window, Qt::Key_F2);
    QVERIFY(!LuMessageBoxDriver::openBox());
    QVERIFY(!LuStudentSettings::testMode());
}

void TestMainWindow::minimiseButton()
{
    auto* minButton = m_central->findChild<QPushButton*>(QStringLiteral("minButton"));
    QVERIFY(minButton);
    minButton->click();
    QTRY_VERIFY(m_window->isMinimized());
    // showNormal() ends the minimised state, and showOnWorkArea() then restores the size and place
    // that the other tests count on.
    m_window->showNormal();
    m_window->showOnWorkArea();
    QTRY_VERIFY(!m_window->isMinimized());
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestMainWindow::quitAnsweredNoKeepsRunning()
{
    auto* quitButton = m_central->findChild<QPushButton*>(QStringLiteral("quitButton"));
    QVERIFY(quitButton);
    LuMessageBoxView view;
    bool shadeWhileAsked = false;
    // Answers "否" and, 100 ms later, ends the loop with 5. Had the answer quit the program, exec()
    // would have returned 0 before that, as it does for "是".
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("cancelButton"), [&](LuMessageBox* box) {
        view = LuMessageBoxDriver::read(box);
        shadeWhileAsked = m_central->isShadeOn();
        // Ends the loop with a code of our own, unless the answer ends it first.
        QTimer::singleShot(100, [] { QCoreApplication::exit(5); });
    });
    // Fires once exec() is running. A direct click would ask the question before there is a loop
    // for the answer to end.
    QTimer::singleShot(0, quitButton, &QPushButton::click);
    QCOMPARE(QCoreApplication::exec(), 5);

    QCOMPARE(view.text, QStringLiteral("是否确定退出？"));
    QCOMPARE(view.confirmCaption, QStringLiteral("是"));
    QCOMPARE(view.cancelCaption, QStringLiteral("否"));
    // The shade is up while the question is open and gone after the answer, also when the program
    // keeps running.
    QVERIFY(shadeWhileAsked);
    QVERIFY(!m_central->isShadeOn());
    QVERIFY(m_window->isVisible());
}

void TestMainWindow::quitAnsweredYesEndsEventLoop()
{
    LuMessageBoxView view;
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("confirmButton"), [&](LuMessageBox* box) { view = LuMessageBoxDriver::read(box); });
    // If quitting does not end the loop, this does so after 20 seconds with 7, so the comparison
    // with 0 fails instead of the run hanging.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [] { QCoreApplication::exit(7); });
    guard.start(20000);
    // Calls the slot itself, not the button, which quitAnsweredNoKeepsRunning() has already tried.
    QTimer::singleShot(0, m_window, &LuMainWindow::quitSlot);
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(view.text, QStringLiteral("是否确定退出？"));
    QVERIFY(!m_central->isShadeOn());
}

// Sets up a QApplication, which the widgets need.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
