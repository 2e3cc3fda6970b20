/*
 * Checks how often LuPixmapLibrary decodes a picture and what it returns: built-in pictures are
 * decoded once and shared, files on disk are read again, and a missing picture gives null. The
 * library is emptied before each test and row, while the decode counter is compared with a value
 * taken at the start of the test. The wait overlay is built first because it limits Qt's own
 * cache, which could otherwise hide repeated decoding.
 */
#include <QColor>
#include <QImage>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QTest>

#include "widgets/lupagewaitwidget.h"
#include "widgets/lupixmaplibrary.h"

// The program's own library of built-in pictures, with Qt's pixmap cache held at 1 KB as the wait
// overlay holds it in the program.
class TestPixmapLibrary : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void builtInPicturesDecodeOnce_data();
    void builtInPicturesDecodeOnce();
    void scaledCopiesKeepTheirShape_data();
    void scaledCopiesKeepTheirShape();
    void filesOutsideAreReadAgain();
    void missingPictureIsNullAndNotKept();
};

namespace {
const QString s_diamond = QStringLiteral(":/images/common/mine_record_diamond.png");

// The format has no alpha, so an opaque fill colour reads back exactly as given.
QImage filled(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}
} // namespace

void TestPixmapLibrary::initTestCase()
{
    LuPageWaitWidget::instance();
    // The limit is in KB. This fails if the overlay stops setting it, since the other tests would
    // then run under different conditions.
    QCOMPARE(QPixmapCache::cacheLimit(), 1);
}

void TestPixmapLibrary::cleanupTestCase()
{
    LuPageWaitWidget::destroyInstance();
}

void TestPixmapLibrary::init()
{
    // Runs before each row too: without it, the "stretched" row would find the picture already
    // decoded and miss the expected count of one more.
    LuPixmapLibrary::clear();
}

void TestPixmapLibrary::builtInPicturesDecodeOnce_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("crop");
    // An invalid size asks for the picture in its own size.
    QTest::newRow("as it is") << s_diamond << QSize() << false;
    QTest::newRow("stretched") << s_diamond << QSize(31, 17) << false;
    QTest::newRow("cut to its shape") << s_diamond << QSize(31, 17) << true;
    QTest::newRow("written with two slashes") << QStringLiteral("://images/common/wait.png") << QSize() << false;
}

void TestPixmapLibrary::builtInPicturesDecodeOnce()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(bool, crop);
    const auto fit = crop ? LuPixmapLibrary::Fit::Crop : LuPixmapLibrary::Fit::Stretch;
    const int decodes = LuPixmapLibrary::decodeCount();
    const QPixmap first = LuPixmapLibrary::scaled(path, size, fit);
    QVERIFY(!first.isNull());
    QCOMPARE(LuPixmapLibrary::decodeCount(), decodes + 1);
    if (size.isValid())
        QCOMPARE(first.size(), size);

    // Every later user gets the very same decoded copy, whatever Qt's own cache holds.
    QPixmapCache::clear();
    const QPixmap second = LuPixmapLibrary::scaled(path, size, fit);
    // Equal cache keys mean shared pixel data; a picture decoded again would have another key even
    // with the same pixels.
    QCOMPARE(second.cacheKey(), first.cacheKey());
    QCOMPARE(LuPixmapLibrary::icon(path).pixmap(LuPixmapLibrary::pixmap(path).size()).cacheKey(),
        LuPixmapLibrary::pixmap(path).cacheKey());
    // Still one decode, although the scaled copy, the original and the icon were all asked for.
    QCOMPARE(LuPixmapLibrary::decodeCount(), decodes + 1);
}

void TestPixmapLibrary::scaledCopiesKeepTheirShape_data()
{
    QTest::addColumn<bool>("crop");
    QTest::addColumn<QColor>("left");
    QTest::newRow("stretched: the whole picture") << false << QColor(Qt::red);
    QTest::newRow("cut: the middle only") << true << QColor(Qt::green);
}

void TestPixmapLibrary::scaledCopiesKeepTheirShape()
{
    QFETCH(bool, crop);
    QFETCH(QColor, left);
    // A wide picture, red | green | blue in three equal columns, asked for as a square.
    QTemporaryDir dir;
    QImage image(300, 100, QImage::Format_RGB32);
    image.fill(Qt::green);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            image.setPixelColor(x, y, Qt::red);
            // Red fills columns 0 to 99, blue 200 to 299, and green stays between them.
            image.setPixelColor(x + 200, y, Qt::blue);
        }
    }
    const QString path = dir.filePath(QStringLiteral("wide.png"));
    QVERIFY(image.save(path));
    const QImage shown = LuPixmapLibrary::scaled(
        path, QSize(60, 60), crop ? LuPixmapLibrary::Fit::Crop : LuPixmapLibrary::Fit::Stretch)
                             .toImage();
    QCOMPARE(shown.size(), QSize(60, 60));
    // Stretched, x = 2 comes from about column 10, which is red. Cut, the picture shrinks to 180 x
    // 60 and keeps the middle 60 columns, which were 100 to 199 and green.
    QCOMPARE(shown.pixelColor(2, 30), left);
}

void TestPixmapLibrary::filesOutsideAreReadAgain()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("head.png"));
    QVERIFY(filled(QSize(8, 8), Qt::red).save(path));
    QCOMPARE(LuPixmapLibrary::pixmap(path).toImage().pixelColor(4, 4), QColor(Qt::red));
    // Same path, new content: a copy kept by path would still show red. PNG loses nothing, so the
    // colours can be compared exactly.
    QVERIFY(filled(QSize(8, 8), Qt::blue).save(path));
    QCOMPARE(LuPixmapLibrary::pixmap(path).toImage().pixelColor(4, 4), QColor(Qt::blue));
    QCOMPARE(LuPixmapLibrary::scaled(path, QSize(4, 4)).toImage().pixelColor(2, 2), QColor(Qt::blue));
}

void TestPixmapLibrary::missingPictureIsNullAndNotKept()
{
    const int decodes = LuPixmapLibrary::decodeCount();
    const QString missing = QStringLiteral(":/images/common/no_such_picture.png");
    QVERIFY(LuPixmapLibrary::pixmap(missing).isNull());
    QVERIFY(LuPixmapLibrary::scaled(missing, QSize(10, 10)).isNull());
    QVERIFY(LuPixmapLibrary::icon(missing).isNull());
    QVERIFY(LuPixmapLibrary::pixmap(QString()).isNull());
    // Failed loads are not counted as decodes.
    QCOMPARE(LuPixmapLibrary::decodeCount(), decodes);
}

QTEST_MAIN(TestPixmapLibrary)
#include "tst_pixmaplibrary.moc"
