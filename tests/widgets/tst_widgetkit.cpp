/*
 * Checks the scaling, painting and style sheets of the base widget, the rounded panel, the title
 * bar and two kinds of button. Small subclasses expose protected factors and child buttons, so
 * that the tests can compare internal state as well as pixels. The base widget takes its factors
 * either from the primary screen or from its own size against a base size, and the tests for the
 * derived widgets build on that. Tests that depend on layout or on a resize show the widget first
 * and retry the comparison until the event has been handled. Painted results are read back through
 * grab().
 */
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "core/luutils.h"
#include "support/screenshot.h"
#include "widgets/luchartletbutton.h"
#include "widgets/lunroundrectwidget.h"
#include "widgets/luntitlewidget.h"
#include "widgets/lunwidget.h"
#include "widgets/luroundbutton.h"

namespace {

// Opens the protected factors of the kit's widgets to the test.
template <typename Base> class Probe : public Base {
public:
    using Base::Base;
    // This hides QWidget::x(), as y() does for its namesake: on a probe both return scale factors
    // and not the position. The this-> is needed because the base class depends on the template
    // parameter.
    float x() const { return this->m_xScale; }
    float y() const { return this->m_yScale; }
    float s() const { return this->m_scale; }
};

using WidgetProbe = Probe<LuNWidget>;

// left() and right() return null until the title bar has created the button in question.
class TitleProbe : public LuNTitleWidget {
public:
    using LuNTitleWidget::LuNTitleWidget;
    QPushButton* left() const { return m_leftButton; }
    QPushButton* right() const { return m_rightButton; }
    float s() const { return m_scale; }
};

class RoundButtonProbe : public LuRoundButton {
public:
    using LuRoundButton::LuRoundButton;
    float s() const { return m_scale; }
};

// Four vertical stripes of equal width: black, red, blue, green.
QPixmap stripes(const QSize& size, Qt::Orientation orientation)
{
    // The image starts with undefined pixels and the stripes alone cover it, so the length across
    // them must divide by four. Both callers use 100, which gives stripes of 25.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const QColor colors[] = { Qt::black, Qt::red, Qt::blue, Qt::green };
    for (int i = 0; i < 4; ++i) {
        if (orientation == Qt::Horizontal)
            painter.fillRect(i * size.width() / 4, 0, size.width() / 4, size.height(), colors[i]);
        else
            painter.fillRect(0, i * size.height() / 4, size.width(), size.height() / 4, colors[i]);
    }
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

class TestWidgetKit : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls a slot ending in _data before the test of the same name and then runs that test
    // once for each row; it is not counted as a test itself.
    void scaleFactors_data();
    void scaleFactors();
    void desktopFactorsFollowThePrimaryScreen();
    void ownSizeFactors();
    void designSizeWithZeroKeepsFactors();
    void backgroundIsCutEvenly_data();
    void backgroundIsCutEvenly();
    void roundRectStyleSheet();
    void titleTypes();
    void titleButtonIsCreatedOnce();
    void titleLayoutFollowsOwnSize();
    void chartletButton();
    void chartletButtonPaints_data();
    void chartletButtonPaints();
    void roundButtonStyleSheet();
    void roundButtonRadioDot();
};

void TestWidgetKit::scaleFactors_data()
{
    QTest::addColumn<QSize>("desktop");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("scale");
    // The height is divided by 1020 and not by 1080, so even this screen has a vertical factor of
    // about 1.059. The common scale is the smaller of the two factors, here 1.
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 1.0f << float(1080.0 / 1020.0) << 1.0f;
    QTest::newRow("2560x1440") << QSize(2560, 1440) << float(2560.0 / 1920.0) << float(1440.0 / 1020.0)
                               << float(2560.0 / 1920.0);
    QTest::newRow("1366x768") << QSize(1366, 768) << float(1366.0 / 1920.0) << float(768.0 / 1020.0)
                              << float(1366.0 / 1920.0);
    QTest::newRow("3840x2160") << QSize(3840, 2160) << 2.0f << float(2160.0 / 1020.0) << 2.0f;
    // The factors lie far apart here, 0.5625 against about 1.88, so a scale taken from the larger
    // one or from their mean would fail clearly.
    QTest::newRow("tall 1080x1920") << QSize(1080, 1920) << float(1080.0 / 1920.0) << float(1920.0 / 1020.0)
                                    << float(1080.0 / 1920.0);
}

void TestWidgetKit::scaleFactors()
{
    QFETCH(QSize, desktop);
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(float, scale);
    // The function gets both sizes as arguments, so these rows do not depend on the display the
    // test runs on.
    const auto f = LuNWidget::scaleFactors(desktop, QSize(LuNWidget::s_designWidth, LuNWidget::s_designHeight));
    QCOMPARE(f.x, x);
    QCOMPARE(f.y, y);
    QCOMPARE(f.scale, scale);
}

void TestWidgetKit::desktopFactorsFollowThePrimaryScreen()
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const auto f = LuNWidget::scaleFactors(screen, QSize(1920, 1020));
    QCOMPARE(LuNWidget::desktopXScale(), f.x);
    QCOMPARE(LuNWidget::desktopYScale(), f.y);

    // A shown widget must arrive at the same factors as the static functions, although its own
    // size of 300 x 200 is far from the design size.
    WidgetProbe widget;
    widget.resize(300, 200);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QCOMPARE(widget.x(), f.x);
    QCOMPARE(widget.y(), f.y);
    QCOMPARE(widget.s(), f.scale);

    // The checks above hold for any screen size; the fixed numbers below need this one.
    if (screen != QSize(1920, 1080))
        QSKIP("the display is not 1920 x 1080");
    QCOMPARE(widget.x(), 1.0f);
    QCOMPARE(widget.y(), float(1080.0 / 1020.0));
    QCOMPARE(widget.s(), 1.0f);
}

void TestWidgetKit::ownSizeFactors()
{
    WidgetProbe widget;
    // Against this base size a width of 1065 gives 1065 / 710 = 1.5 and a height of 60 gives 1.
    widget.setBaseSize(710, 60);
    widget.resize(1065, 60);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // The flag is still on: the size does not count.
    QCOMPARE(widget.s(), LuNWidget::desktopFactors().scale);

    widget.setUseDesktopScale(false);
    QCOMPARE(widget.s(), LuNWidget::desktopFactors().scale); // not recomputed until a resize
    // One pixel more is enough to cause a resize event; setting the same size again would cause
    // none. The factors become 1.5 and 61 / 60, and the smaller one, about 1.017, is the scale.
    widget.resize(1065, 61);
    QTRY_COMPARE(widget.y(), float(61.0 / 60.0));
    QCOMPARE(widget.x(), 1.5f);
    QCOMPARE(widget.s(), float(61.0 / 60.0));
    widget.resize(1065, 60);
    QTRY_COMPARE(widget.y(), 1.0f);
    QCOMPARE(widget.s(), 1.0f);

    // Factors set by hand take effect at once, without a resize, and the scale is again the
    // smaller one.
    widget.setScale(0.8f, 0.5f);
    QCOMPARE(widget.s(), 0.5f);
}

void TestWidgetKit::designSizeWithZeroKeepsFactors()
{
    WidgetProbe widget;
    widget.setUseDesktopScale(false);
    widget.setScale(0.75f, 0.5f);
    // A base width of 0 cannot be divided by, and it blocks the vertical factor too: 120 / 60
    // would give 2, yet 0.5 stays.
    widget.setBaseSize(0, 60);
    widget.resize(400, 120);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QCOMPARE(widget.x(), 0.75f);
    QCOMPARE(widget.y(), 0.5f);
    QCOMPARE(widget.s(), 0.5f);
}

void TestWidgetKit::backgroundIsCutEvenly_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("orientation");
    // 100 x 50 becomes 400 x 200 in a 200 x 200 widget; the middle half (red, blue) is shown.
    QTest::newRow("wide") << QSize(100, 50) << int(Qt::Horizontal);
    QTest::newRow("tall") << QSize(50, 100) << int(Qt::Vertical);
}

void TestWidgetKit::backgroundIsCutEvenly()
{
    QFETCH(QSize, picture);
    QFETCH(int, orientation);
    LuNWidget widget;
    widget.resize(200, 200);
    // The picture is enlarged until it covers the widget, and the surplus is cut off in equal
    // parts at both ends: 100 pixels of the 400 on each side.
    widget.setBackgroundPixmap(stripes(picture, Qt::Orientation(orientation)));
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    const QImage image = widget.grab().toImage();
    QCOMPARE(image.size(), QSize(200, 200));
    const bool horizontal = orientation == Qt::Horizontal;
    // The probes lie 5 pixels from the ends of the visible part. They fall on 105 and 295 of the
    // enlarged picture, so a cut shifted by more than a few pixels would show black or green
    // instead.
    const QPoint first = horizontal ? QPoint(5, 100) : QPoint(100, 5);
    const QPoint second = horizontal ? QPoint(195, 100) : QPoint(100, 195);
    QCOMPARE(QColor(image.pixel(first)), QColor(Qt::red));
    QCOMPARE(QColor(image.pixel(second)), QColor(Qt::blue));
}

void TestWidgetKit::roundRectStyleSheet()
{
    LuNRoundRectWidget panel;
    const QString format
        = QStringLiteral("QWidget{background:%1;border-radius:%2;border-style:%3;border-width:%4;border-color:%5;}");
    QCOMPARE(panel.styleSheet(), format.arg("rgba(255,255,255,1)", "20", "dotted", "0", "rgba(255,255,255,1)"));
    QVERIFY(panel.windowFlags() & Qt::FramelessWindowHint);

    // Each setter leaves the style sheet up to date without the panel being shown. Alpha is
    // written as a fraction: 255 becomes 1 and 128 becomes 0.5.
    panel.setBackgroundColor(QColor(245, 251, 255, 128));
    panel.setBorder(QStringLiteral("solid"), 2, QColor(255, 0, 0));
    panel.setRadius(12);
    QCOMPARE(panel.styleSheet(), format.arg("rgba(245,251,255,0.5)", "12", "solid", "2", "rgba(255,0,0,1)"));
}

void TestWidgetKit::titleTypes()
{
    TitleProbe title;
    QCOMPARE(title.baseSize(), QSize(710, 60));
    QVERIFY(!title.left());
    QVERIFY(!title.right());
    QVERIFY(title.styleSheet().contains(QLatin1String("border-radius:20;")));

    // Type 3 keeps the base size of a new title bar and adds no button, just like type 0.
    title.setTitleType(3);
    QCOMPARE(title.baseSize(), QSize(710, 60));
    QVERIFY(!title.left());
    QVERIFY(!title.right());

    // Type 1 brings both buttons and the lower, wider base size; type 2 further down has the same
    // size but the right button alone.
    title.setTitleType(1);
    QCOMPARE(title.baseSize(), QSize(814, 47));
    QVERIFY(title.left());
    QVERIFY(title.right());

    title.setTitleType(0);
    QCOMPARE(title.baseSize(), QSize(710, 60));
    QVERIFY(title.right()); // buttons are never removed

    // A fresh title bar is needed, because the first one already owns a left button that would
    // hide a mistake in type 2.
    TitleProbe right;
    right.setTitleType(2);
    QCOMPARE(right.baseSize(), QSize(814, 47));
    QVERIFY(!right.left());
    QVERIFY(right.right());
}

void TestWidgetKit::titleButtonIsCreatedOnce()
{
    TitleProbe title;
    title.setLeftButtonPixmap(QPixmap(QStringLiteral(":/images/common/back.png")));
    // The first picture creates the button and the second must reuse it, since a new one would
    // lose the connections and leave two children. The pointer and the child count check both.
    QPushButton* first = title.left();
    title.setLeftButtonPixmap(QPixmap(QStringLiteral(":/images/common/TK_cancel icon_normal.png")));
    QCOMPARE(title.left(), first);
    QCOMPARE(title.findChildren<QPushButton*>().size(), 1);

    QSignalSpy left(&title, &LuNTitleWidget::sigLeftButtonClick);
    QSignalSpy right(&title, &LuNTitleWidget::sigRightButtonClick);
    // click() emits directly, so the spies can be read without waiting. The right spy shows that
    // the two signals are not mixed up.
    first->click();
    QCOMPARE(left.count(), 1);
    QCOMPARE(right.count(), 0);
}

void TestWidgetKit::titleLayoutFollowsOwnSize()
{
    TitleProbe title;
    title.setTitleType(1);
    title.setTitle(QStringLiteral("课程回顾"), 30, QColor(81, 82, 89));
    title.setRightText(QStringLiteral("共 3 节"), 22, QColor(255, 182, 53));
    title.resize(1221, 47); // 1.5 x 814 wide, design height: scale 1.0
    title.show();
    QVERIFY(QTest::qWaitForWindowExposed(&title));
    QTRY_COMPARE(title.left()->geometry(), QRect(12, 3, 40, 40)); // y = 47/2 - 20 = 3
    QCOMPARE(title.s(), 1.0f);
    // The right button starts 50 pixels before the right edge: 40 for its width and 10 for the
    // gap, giving x = 1171.
    QCOMPARE(title.right()->geometry(), QRect(1221 - 50, 3, 40, 40));
    QCOMPARE(title.left()->iconSize(), QSize(40, 40));

    // Integer division makes this 407 x 23, so the height decides with 23 / 47, about 0.489. The
    // button is then int(19.57) = 19 wide.
    title.resize(814 / 2, 47 / 2); // scale 0.5 (y 23/47 is smaller than x 0.5)
    const float s = float(double(23) / 47.0);
    QTRY_COMPARE(title.left()->geometry().width(), int(40 * s));
    // The half height is cut to 11 before the subtraction: 11 - 9.79 = 1.21 gives y = 1, and 12 *
    // 0.489 = 5.87 gives x = 5.
    QCOMPARE(title.left()->geometry().topLeft(), QPoint(int(12 * s), int(float(23 / 2) - 20 * s)));
    QVERIFY(!LuScreenshot::grabWidget(&title, QStringLiteral("titlewidget")).isEmpty());
}

void TestWidgetKit::chartletButton()
{
    LuChartletButton button;
    QVERIFY(button.testAttribute(Qt::WA_TranslucentBackground));
    // The order is normal, pressed, disabled. Names of pictures that do not exist will do here,
    // because nothing is painted.
    button.setImages(QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png"));
    QCOMPARE(button.images(), QStringList({ "a.png", "b.png", "c.png" }));
    // The pictures are painted by the button itself: no style sheet for Qt to decode them again.
    QVERIFY(button.styleSheet().isEmpty());
    button.setText(QStringLiteral("确认"));
    QCOMPARE(button.caption(), QStringLiteral("确认"));
    // The caption is kept apart from QPushButton's own text, which stays empty, so code that needs
    // the label must ask caption() and not text().
    QVERIFY(button.text().isEmpty());
}

void TestWidgetKit::chartletButtonPaints_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("picture"); // empty: the button has no pictures, only a style sheet
    const QString button = QStringLiteral(":/images/button/");
    QTest::newRow("normal") << "normal" << button + "orange_Buttons244x99_Normal.png";
    QTest::newRow("pressed") << "pressed" << button + "orange_Buttons244x99_Pressing.png";
    QTest::newRow("disabled") << "disabled" << button + "gray_Buttons244x99_Normal.png";
    // When both states are asked for, the disabled picture is expected.
    QTest::newRow("disabled and pressed") << "disabled pressed" << button + "gray_Buttons244x99_Normal.png";
    QTest::newRow("no pictures: its style sheet") << "normal" << QString();
}

void TestWidgetKit::chartletButtonPaints()
{
    QFETCH(QString, state);
    QFETCH(QString, picture);

    LuChartletButton button;
    button.resize(244, 99); // the pictures' own size: no scaling between picture and button
    if (picture.isEmpty()) {
        button.setStyleSheet(QStringLiteral("background:rgb(63,207,248);border:0px"));
    } else {
        button.setImages(QStringLiteral(":/images/button/orange_Buttons244x99_Normal.png"),
            QStringLiteral(":/images/button/orange_Buttons244x99_Pressing.png"),
            QStringLiteral(":/images/button/gray_Buttons244x99_Normal.png"));
    }
    // The state is a list of words, so "disabled pressed" matches both this line and the next.
    button.setDown(state.contains(QLatin1String("pressed")));
    button.setEnabled(!state.contains(QLatin1String("disabled")));

    const QImage painted = button.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(painted.size(), QSize(244, 99));
    if (picture.isEmpty()) {
        QCOMPARE(painted.pixelColor(122, 50), QColor(63, 207, 248));
        return;
    }
    // QImage's comparison also takes the format into account, so both sides are converted to the
    // same one before every pixel is compared.
    const QImage expected = QImage(picture).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(painted == expected);
}

void TestWidgetKit::roundButtonStyleSheet()
{
    RoundButtonProbe button;
    QCOMPARE(button.focusPolicy(), Qt::NoFocus);
    QCOMPARE(button.font().pixelSize(), int(24 * LuNWidget::desktopYScale()));
    // Before a base size is set, the button takes the vertical desktop factor as its scale, not
    // the smaller of the two.
    QCOMPARE(button.s(), LuNWidget::desktopYScale());

    button.setBaseSize(200, 40);
    button.setFontSize(20);
    button.setBold(true);
    button.setDisabledColor(QColor(10, 20, 30, 40));
    button.resize(200, 61);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // The scale follows the height alone: the width factor is 200 / 200 = 1, yet 61 / 40 = 1.525
    // is expected.
    QTRY_COMPARE(button.s(), float(61.0 / 40.0));
    // The font size is 20 * 1.525 = 30.5, cut to 30, and the radius is half the height, 61 / 2 =
    // 30. The disabled colour is written as hex, 10, 20, 30 becoming 0a141e, and its alpha of 40
    // is dropped.
    QCOMPARE(button.styleSheet(),
        QStringLiteral("QPushButton{background:rgba(247,144,137,1);color:rgba(254,254,254,1);"
                       "font-family:Microsoft YaHei;font-Size:30px;border-radius:30;"
                       "border:0px solid rgba(0,0,0,0);font-weight:bold}"
                       "QPushButton:pressed{background:rgba(247,174,167,1);}"
                       "QPushButton:!enabled{background:#0a141e;}"));
}

void TestWidgetKit::roundButtonRadioDot()
{
    LuRoundButton button;
    // This has to come first, since setChecked() does nothing on a button that is not checkable.
    button.setCheckable(true);
    button.setChecked(true);
    button.resize(200, 60);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    const QImage image = button.grab().toImage();
    // Centre (W - H, H / 2) = (140, 30); green disc radius 10 inside a white one of radius 15.
    QCOMPARE(QColor(image.pixel(140, 30)), QColor(Qt::green));
    // An offset of 12 falls in the white ring between the radii 10 and 15; the offset of 20 below
    // is past both discs and must show the button's own background.
    QCOMPARE(QColor(image.pixel(140 + 12, 30)), QColor(Qt::white));
    QCOMPARE(QColor(image.pixel(140, 30 - 12)), QColor(Qt::white));
    QVERIFY(QColor(image.pixel(140 + 20, 30)) != QColor(Qt::white));

    // Unchecking removes the green disc alone: the centre turns white because the larger disc is
    // still painted.
    button.setChecked(false);
    const QImage unchecked = button.grab().toImage();
    QCOMPARE(QColor(unchecked.pixel(140, 30)), QColor(Qt::white));
}

QTEST_MAIN(TestWidgetKit)
#include "tst_widgetkit.moc"
