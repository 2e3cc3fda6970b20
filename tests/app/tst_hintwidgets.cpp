/*
 * Checks the geometry, texts and click signals of the hint panels, of the area pages that embed
 * them, and of the banner. The panels are first tested alone at a fixed size. The pages are then
 * built through factory functions held in data tables, so one test body serves several classes and
 * finds the panel and title inside each page by type. The expected positions are absolute pixels
 * and hold only for the screen size that initTestCase() demands.
 */
#include <QLabel>
#include <QScreen>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "core/globalsignal.h"
#include "widgets/lubannerwidget.h"
#include "widgets/luchartletbutton.h"
#include "widgets/luerrorhintwidget.h"
#include "widgets/lunullhintwidget.h"
#include "widgets/luntitlewidget.h"
#include "homework/lustudentafterclassneterrorwidget.h"
#include "homework/lustudentafterclassnullhintwidget.h"
#include "mine/lustudentmineneterrorwidget.h"
#include "mine/lustudentminenullhintwidget.h"
#include "schedule/lustudentnoticeclassneterrorwidget.h"
#include "schedule/lustudentnoticeclassnullhintwidget.h"

namespace {
// Gives every page class a creator of one common type, which a data table can store; the address
// of a constructor cannot be taken. The caller owns the returned page.
template <typename Page> QWidget* makePage()
{
    return new Page;
}
} // namespace

using PageFactory = QWidget* (*)();
// Lets QVariant hold the function pointer, which addColumn and QFETCH need for a column of this
// type.
Q_DECLARE_METATYPE(PageFactory)

// Runs on a 1920 x 1080 screen: desktop scale 1.0, vertical factor 1.0588.
class TestHintWidgets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void nullHintLayout();
    void nullHintButtonReportsClicks();
    void errorHintLayout();
    void areaPages_data();
    void areaPages();
    void minePagesReportBack_data();
    void minePagesReportBack();
    void bannerClick_data();
    void bannerClick();
};

// A failure here makes Qt Test skip the other tests, so a different screen gives one clear message
// and not a row of geometry mismatches.
void TestHintWidgets::initTestCase()
{
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1920, 1080));
}

// The text spans the whole panel width of 943 and is centred by its alignment, while the button is
// centred by its position: (943 - 244) / 2 gives 349 in whole pixels. The picture is not centred;
// its left edge would then be 328, not 350.
void TestHintWidgets::nullHintLayout()
{
    LuNullHintWidget panel;
    panel.resize(943, 805);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    auto* picture = panel.findChild<QLabel*>(QStringLiteral("pictureLabel"));
    auto* text = panel.findChild<QLabel*>(QStringLiteral("textLabel"));
    QVERIFY(picture && text);
    QCOMPARE(picture->geometry(), QRect(350, 137, 287, 267));
    QVERIFY(!picture->pixmap(Qt::ReturnByValue).isNull());
    // The pixmap has the size of its label, so the picture fills it without a margin or a cut.
    QCOMPARE(picture->pixmap(Qt::ReturnByValue).size(), QSize(287, 267));
    QCOMPARE(text->geometry(), QRect(0, 464, 943, 36));
    QCOMPARE(text->text(), QStringLiteral("没有上课记录哦！"));
    QCOMPARE(text->alignment(), Qt::AlignCenter);
    QVERIFY(text->styleSheet().contains(QStringLiteral("font-size:32px;")));

    LuChartletButton* button = panel.button();
    QVERIFY(button);
    QCOMPARE(button->geometry(), QRect(349, 556, 244, 111));
    QCOMPARE(button->caption(), QStringLiteral("预习新课"));

    panel.setHintText(QStringLiteral("暂无"));
    QCOMPARE(text->text(), QStringLiteral("暂无"));
}

// The panel is never shown, so the report must not depend on painting or on a visible window. Two
// clicks must give two signals.
void TestHintWidgets::nullHintButtonReportsClicks()
{
    LuNullHintWidget panel;
    panel.resize(943, 805);
    QSignalSpy clicked(&panel, &LuNullHintWidget::buttonClicked);
    panel.button()->click();
    panel.button()->click();
    QCOMPARE(clicked.count(), 2);
}

// Picture and text are both centred in the width of 943: (943 - 308) / 2 gives 317 and (943 - 520)
// / 2 gives 211. The label returns its text with the markup, so the comparison covers the two
// colours too.
void TestHintWidgets::errorHintLayout()
{
    LuErrorHintWidget panel;
    panel.resize(943, 805);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    auto* picture = panel.findChild<QLabel*>(QStringLiteral("pictureLabel"));
    auto* text = panel.findChild<QLabel*>(QStringLiteral("textLabel"));
    QVERIFY(picture && text);
    QCOMPARE(picture->geometry(), QRect(317, 246, 308, 210));
    QCOMPARE(picture->pixmap(Qt::ReturnByValue).size(), QSize(308, 210));
    QCOMPARE(text->geometry(), QRect(211, 514, 520, 44));
    QCOMPARE(text->text(),
        QStringLiteral("<font color = #FF484952>网络开小差了，请检查</font>"
                       "<font color = #FFFFB12C>网络设置</font>"));
    QVERIFY(text->styleSheet().contains(QStringLiteral("font-size:37px;")));
}

// The two flags tell areaPages() which geometry to expect and which kind of panel to search for.
void TestHintWidgets::areaPages_data()
{
    QTest::addColumn<PageFactory>("factory");
    QTest::addColumn<bool>("hasTitle");
    QTest::addColumn<bool>("isNullHint");

    QTest::newRow("mine net error") << &makePage<LuStudentMineNetErrorWidget> << true << false;
    QTest::newRow("mine null hint") << &makePage<LuStudentMineNullHintWidget> << true << true;
    QTest::newRow("notice net error") << &makePage<LuStudentNoticeClassNetErrorWidget> << false << false;
    QTest::newRow("after-class net error") << &makePage<LuStudentAfterClassNetErrorWidget> << false << false;
    QTest::newRow("after-class null hint") << &makePage<LuStudentAfterClassNullHintWidget> << false << true;
    QTest::newRow("notice null hint") << &makePage<LuStudentNoticeClassNullHintWidget> << false << true;
}

void TestHintWidgets::areaPages()
{
    QFETCH(PageFactory, factory);
    QFETCH(bool, hasTitle);
    QFETCH(bool, isNullHint);

    QScopedPointer<QWidget> page(factory());
    QCOMPARE(page->baseSize(), QSize(1345, 1020));
    // Lets show() run without putting a window on the screen. The page is shown before the resize
    // because a hidden widget gets its resize event only when it is shown.
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    page->resize(1345, 1020);

    // The casts give both branches one type, as the two panel classes do not convert to each
    // other. A page with the wrong kind of panel yields null and fails the next check.
    QWidget* panel = isNullHint ? static_cast<QWidget*>(page->findChild<LuNullHintWidget*>())
                                : static_cast<QWidget*>(page->findChild<LuErrorHintWidget*>());
    QVERIFY(panel);
    auto* title = page->findChild<LuNTitleWidget*>();
    QCOMPARE(title != nullptr, hasTitle);
    if (hasTitle) {
        QCOMPARE(title->geometry(), QRect(61, 74, 943, 80));
        // The title ends at 74 + 80 = 154, which leaves 21 pixels above the panel. Without a title
        // the panel starts at 74 and is higher by 100, so its lower edge is almost the same: 975
        // against 976.
        QCOMPARE(panel->geometry(), QRect(61, 175, 943, 801));
        QCOMPARE(page->styleSheet(), QStringLiteral("background:transparent;"));
    } else {
        QCOMPARE(panel->geometry(), QRect(61, 74, 943, 901));
    }

    if (isNullHint) {
        // The request goes through the shared hub, so the page needs no signal of its own for it.
        QSignalSpy toArea(GlobalSignal::instance(), &GlobalSignal::userActionButtonClick);
        static_cast<LuNullHintWidget*>(panel)->button()->click();
        QCOMPARE(toArea.count(), 1);
        QCOMPARE(toArea.at(0).at(0).value<LuUserActionButtonEnum>(), LuUserActionAttendClass);
    }
}

void TestHintWidgets::minePagesReportBack_data()
{
    QTest::addColumn<PageFactory>("factory");
    QTest::newRow("mine net error") << &makePage<LuStudentMineNetErrorWidget>;
    QTest::newRow("mine null hint") << &makePage<LuStudentMineNullHintWidget>;
}

// Uses a really exposed window, unlike areaPages(), because the back button gets its place only
// during painting.
void TestHintWidgets::minePagesReportBack()
{
    QFETCH(PageFactory, factory);
    QScopedPointer<QWidget> page(factory());
    page->resize(1345, 1020);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.data()));

    auto* title = page->findChild<LuNTitleWidget*>();
    QVERIFY(title);
    // The title bar places its back button while it paints.
    QTRY_VERIFY(title->findChild<QPushButton*>() && title->findChild<QPushButton*>()->isVisible());
    // The page is known here only as a QWidget, which has no such signal, so the spy is connected
    // by name. A wrong name would show only at run time, hence the check of isValid().
    QSignalSpy back(page.data(), SIGNAL(sigBackClicked()));
    QVERIFY(back.isValid());
    title->findChild<QPushButton*>()->click();
    QCOMPARE(back.count(), 1);
}

// A click counts only when press and release hit the very same point: from (40, 30) to (41, 30) is
// already none. All points lie inside the 200 x 100 banner, so leaving the widget is not what
// cancels the click.
void TestHintWidgets::bannerClick_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("clicks");
    QTest::newRow("same point") << QPoint(40, 30) << QPoint(40, 30) << 1;
    QTest::newRow("moved by one pixel") << QPoint(40, 30) << QPoint(41, 30) << 0;
    QTest::newRow("moved away") << QPoint(10, 10) << QPoint(150, 90) << 0;
}

void TestHintWidgets::bannerClick()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(int, clicks);

    LuBannerWidget banner;
    banner.resize(200, 100);
    auto* caption = banner.findChild<QLabel*>(QStringLiteral("captionLabel"));
    QVERIFY(caption);
    QCOMPARE(caption->text(), QStringLiteral("Hello world"));
    QVERIFY(caption->isHidden());

    QSignalSpy clicked(&banner, &LuBannerWidget::sigBannerClicked);
    QTest::mousePress(&banner, Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseRelease(&banner, Qt::LeftButton, Qt::NoModifier, release);
    QCOMPARE(clicked.count(), clicks);
}

QTEST_MAIN(TestHintWidgets)
#include "tst_hintwidgets.moc"
