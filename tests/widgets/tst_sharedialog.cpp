/*
 * Shows a real share dialog under QtTest and checks its size, its close button, how it ends, where
 * it places its picture and whether a QR code on it can still be scanned. Expected sizes are
 * design pixels multiplied by the desktop scale and cut to int. Two of the tests take their rows
 * from a data slot of the same name, which QtTest runs first. The last test chains drawing,
 * display, screenshot and decoding, so each step works on the result of the one before.
 */
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "core/luutils.h"
#include "support/screenshot.h"
#include "widgets/lunwidget.h"
#include "widgets/lusharedialog.h"

namespace {

float desktopScale()
{
    return LuNWidget::desktopFactors().scale;
}

// The dialog over a white ground with a margin, so that the code has a quiet zone all round.
QString withWhiteMargin(const QString& path, int margin)
{
    const QImage shot(path);
    QImage framed(shot.width() + 2 * margin, shot.height() + 2 * margin, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the margin has to be filled before the shot is drawn
    // inside it.
    framed.fill(Qt::white);
    QPainter painter(&framed);
    painter.drawImage(margin, margin, shot);
    painter.end();
    QString out = path;
    out.replace(QLatin1String(".png"), QLatin1String("-framed.png"));
    return framed.save(out, "PNG") ? out : QString();
}

} // namespace

class TestShareDialog : public QObject {
    Q_OBJECT

private slots:
    void geometryAtDesktopScale();
    void endsRejected_data();
    void endsRejected();
    void pictureIsPlacedByItsOwnHalfWidth_data();
    void pictureIsPlacedByItsOwnHalfWidth();
    void qrCodeDecodesFromTheScreen();
};

void TestShareDialog::geometryAtDesktopScale()
{
    const float s = desktopScale();
    LuShareDialog dialog;
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The casts cut the fraction: at scale 1.5, 491 * 1.5 = 736.5 is expected as 736. The
    // comparison is retried because the window system may settle the size after the window is
    // exposed.
    QTRY_COMPARE(dialog.size(), QSize(int(584 * s), int(491 * s)));
    auto* close = dialog.findChild<QPushButton*>(QStringLiteral("close"));
    QVERIFY(close);
    QCOMPARE(close->geometry(), QRect(int(507 * s), int(9 * s), int(38 * s), int(38 * s)));
    QCOMPARE(close->iconSize(), QSize(int(38 * s), int(38 * s)));
    QVERIFY(!close->icon().isNull());
    // The scale is 1 on this screen, so plain numbers check the result without going through the
    // factor used above.
    if (QGuiApplication::primaryScreen()->geometry().size() == QSize(1920, 1080)) {
        QCOMPARE(dialog.size(), QSize(584, 491));
        QCOMPARE(close->geometry(), QRect(507, 9, 38, 38));
        // Only the round icon shows: the button's corner is the card.
        QTRY_COMPARE(dialog.grab().toImage().pixelColor(508, 10), QColor(245, 251, 255));
    }
}

void TestShareDialog::endsRejected_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("close button") << false;
    QTest::newRow("escape") << true;
}

void TestShareDialog::endsRejected()
{
    QFETCH(bool, escape);
    LuShareDialog dialog;
    // exec() blocks, so the input is queued before it. The zero timer fires once the dialog's own
    // event loop runs, and the lambda then waits until the dialog is visible.
    QTimer::singleShot(0, &dialog, [&]() {
        QTRY_VERIFY(dialog.isVisible());
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
}

void TestShareDialog::pictureIsPlacedByItsOwnHalfWidth_data()
{
    QTest::addColumn<int>("pictureWidth");
    QTest::addColumn<int>("expectedLeft"); // in design pixels at scale 1
    // 211 / 2 is 105 in int, so the left edge is 187 and the square ends at 398, centred on 292,
    // which is half of 584.
    QTest::newRow("made at the scaled size: centred") << 211 << 292 - 105;
    // The left edge is 292 - 50 = 242, but the picture is still stretched to 211, so its middle
    // lies near 347.
    QTest::newRow("narrower: off centre") << 101 << 292 - 50;
}

void TestShareDialog::pictureIsPlacedByItsOwnHalfWidth()
{
    QFETCH(int, pictureWidth);
    QFETCH(int, expectedLeft);
    if (desktopScale() != 1.0f)
        QSKIP("the positions are stated for a desktop scale of 1");
    QPixmap red(pictureWidth, pictureWidth);
    red.fill(Qt::red);
    LuShareDialog dialog;
    dialog.setPixmap(red);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_COMPARE(dialog.size(), QSize(584, 491));
    const QImage image = dialog.grab().toImage();
    // Stretched to 211 x 211 from y 79, left edge at 292 minus the picture's own half width.
    QCOMPARE(image.pixelColor(expectedLeft + 1, 80), QColor(Qt::red));
    // The last column and row of the square are at offset 210. Offset 209 is just inside the far
    // corner, while -2 and 213 below are just outside the left and bottom edges.
    QCOMPARE(image.pixelColor(expectedLeft + 209, 79 + 209), QColor(Qt::red));
    QVERIFY(image.pixelColor(expectedLeft - 2, 80) != QColor(Qt::red));
    QVERIFY(image.pixelColor(expectedLeft + 1, 79 + 213) != QColor(Qt::red));
}

void TestShareDialog::qrCodeDecodesFromTheScreen()
{
    const QString link = QStringLiteral("https://share.example.com/homework/8848?sid=42&lang=zh");
    // The code is drawn at the size at which the dialog shows it, so that stretching does not blur
    // its modules.
    const int side = int(211 * desktopScale());
    QPixmap qr(side, side);
    QVERIFY(LuUtils::drawQrCode(link, qr));

    LuShareDialog dialog;
    dialog.setPixmap(qr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_COMPARE(dialog.size(), QSize(int(584 * desktopScale()), int(491 * desktopScale())));
    const QString shot = LuScreenshot::grabWidget(&dialog, QStringLiteral("sharedialog"));
    QVERIFY(!shot.isEmpty());
    QVERIFY(!LuScreenshot::grabScreen(QStringLiteral("sharedialog-screen")).isEmpty());

    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    // The skip comes after both screenshots, so those are checked even where the decoder is
    // missing.
    if (zbarimg.isEmpty())
        QSKIP("zbarimg is not installed");
    const QString framed = withWhiteMargin(shot, 40);
    QVERIFY(!framed.isEmpty());
    QProcess zbar;
    // With --raw the decoder prints the text without its symbol type in front; trimmed() below
    // drops the line end.
    zbar.start(zbarimg, { QStringLiteral("--raw"), QStringLiteral("-q"), framed });
    QVERIFY(zbar.waitForFinished(30000));
    QCOMPARE(zbar.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), link);
}

QTEST_MAIN(TestShareDialog)
#include "tst_sharedialog.moc"
