/*
 * Exercises the LuUtils helpers, from text, date and digest conversions to line splitting, folder
 * removal, drawing, processes and the system clock. A slot whose name ends in _data fills a table,
 * and the slot of the same name without that ending runs once per row and fetches the columns.
 * File tests mostly work in temporary folders. The command script, the system call log and the
 * list of clock requests are shared by the whole process, so tests reset them around their own
 * use. Tests that need an outside program or a font skip when it is not there.
 */
#include "core/lulogger.h"
#include "core/lupathmanager.h"
#include "core/luserversettings.h"
#include "core/luutils.h"
#include "platform/system/lucommandrunner.h"
#include "platform/system/lusystemcalllog.h"
#include "platform/system/lusystemclock.h"
#include "platform/system/lusystemcommands.h"

#include <QBitmap>
#include <QCryptographicHash>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QNetworkInterface>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {
// QVERIFY2 leaves just this helper when the file cannot be opened. The test is then marked as
// failed, but the calling slot goes on with its next statement.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(content);
}

// Whether the process exists and runs (an unreaped or orphaned zombie counts as ended).
bool processRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // The kernel removes this entry when the process is gone and reaped, so a failed open means
    // that it has ended.
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = stat.readAll();
    // The line has the form "42 (name) S 1 ...", and the name may itself hold blanks and brackets.
    // Cutting after the last closing bracket leaves the state letter in front: "42 (a) b) Z 1"
    // gives "Z 1".
    const QByteArray rest = content.mid(content.lastIndexOf(')') + 1).trimmed();
    return !rest.startsWith('Z') && !rest.startsWith('X');
}

// Decodes the QR code in the image with zbarimg; "" when it found none.
QString decodeQr(const QImage& image, const QString& folder)
{
    // Trouble in this helper comes back as a text in angle brackets, so the caller's comparison
    // fails and shows the reason.
    const QString path = folder + QStringLiteral("/qr.png");
    if (!image.save(path))
        return QStringLiteral("<not saved>");
    QProcess zbar;
    // With --raw, zbarimg prints the decoded data without the name of the symbol type in front, so
    // the output can be compared directly.
    zbar.start(QStringLiteral("zbarimg"), { QStringLiteral("--raw"), QStringLiteral("-q"), path });
    if (!zbar.waitForFinished(30000))
        return QStringLiteral("<zbarimg hung>");
    QString text = QString::fromUtf8(zbar.readAllStandardOutput());
    // Takes off the one line end that zbarimg adds. A line end that belongs to the decoded text
    // would stay.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// The pixmap on a white field with a quiet zone around it, as a scanner needs.
QImage withMargin(const QPixmap& pixmap, int margin)
{
    // The margin is added on both sides: a pixmap of 200 by 200 with a margin of 40 gives an image
    // of 280 by 280.
    QImage image(pixmap.width() + 2 * margin, pixmap.height() + 2 * margin, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawPixmap(margin, margin, pixmap);
    return image;
}
} // namespace

class TstLuUtils : public QObject {
    Q_OBJECT

private slots:
    void millisecondsToTimeText_data();
    void millisecondsToTimeText();
    void verifyCodeErrorText_data();
    void verifyCodeErrorText();
    void chineseNumeral_data();
    void chineseNumeral();
    void colorToRgbaText_data();
    void colorToRgbaText();
    void dateTexts();
    void leapYearsAndMonths_data();
    void leapYearsAndMonths();
    void weekdayMatchesCalendar();
    void weekdayOutsideCentury();
    void removeNumbers_data();
    void removeNumbers();
    void smallConversions();
    void md5Hex_data();
    void md5Hex();
    void fileMd5Hex();
    void fileMd5HexUnreadable();
    void requestSignatureOrderIndependent();
    void requestSignatureFormula();
    void splitTextToLines_data();
    void splitTextToLines();
    void splitLongTextIntoFittingLines();
    void splitTooNarrow();
    void removeDirectoryTree();
    void removeDirectoryKeepsSymlinkTargets();
    void removeDirectoryGivenALink();
    void removeDirectoryEdgeCases();
    void removeDirectoryLeavesHiddenEntries();
    void drawQrCodeDecodes_data();
    void drawQrCodeDecodes();
    void drawQrCodeNotSquare();
    void drawQrCodeTooLong();
    void roundedPixmap();
    void capsulePath();
    void fonts();
    void readmeIni();
    void fileTimes();
    void machine();
    void pingScripted_data();
    void pingScripted();
    void pingRefusesHost_data();
    void pingRefusesHost();
    void pingLoopback();
    void imageNamePattern_data();
    void imageNamePattern();
    void processCountAndKillTree();
    void syncSystemClock();
};

// ---- Durations and texts -------------------------------------------------------------------------

void TstLuUtils::millisecondsToTimeText_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << QStringLiteral("00:00");
    QTest::newRow("below a second") << 999 << QStringLiteral("00:00");
    QTest::newRow("5 s") << 5000 << QStringLiteral("00:05");
    // Parts of a second are cut off, not rounded, so 59.999 s does not become a minute.
    QTest::newRow("59.999 s") << 59999 << QStringLiteral("00:59");
    QTest::newRow("1 min") << 60000 << QStringLiteral("01:00");
    QTest::newRow("10 min") << 600000 << QStringLiteral("10:00");
    // There is no field for hours: 3725000 ms is 3725 s, or 62 minutes and 5 seconds. The minutes
    // may also grow to three digits, as in the next row.
    QTest::newRow("1 h 2 min 5 s") << 3725000 << QStringLiteral("62:05");
    QTest::newRow("100 min") << 6000000 << QStringLiteral("100:00");
    // The count starts again after a day. 86400000 ms gives 00:00, the same text as zero.
    QTest::newRow("one day") << 86400000 << QStringLiteral("00:00");
    QTest::newRow("one day and 5 s") << 86405000 << QStringLiteral("00:05");
}

void TstLuUtils::millisecondsToTimeText()
{
    QFETCH(int, ms);
    QFETCH(QString, text);
    QCOMPARE(LuUtils::millisecondsToTimeText(ms), text);
}

void TstLuUtils::verifyCodeErrorText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("405") << 405 << QStringLiteral("验证码发送异常,请重试");
    QTest::newRow("406") << 406 << QStringLiteral("验证码信息保存异常");
    QTest::newRow("407") << 407 << QStringLiteral("请输入正确的手机号");
    QTest::newRow("408") << 408 << QStringLiteral("获取验证码过于频繁,请等待1分钟后再试");
    QTest::newRow("409") << 409 << QStringLiteral("获取验证码过于频繁,请等待1小时后再试");
    QTest::newRow("410") << 410 << QStringLiteral("获取验证码过于频繁,请等待24小时后再试");
    // 404 and 411 lie just outside the codes 405 to 410 that have texts of their own, so they get
    // the general message, as do 0 and negative codes.
    QTest::newRow("404") << 404 << QStringLiteral("获取验证码失败!");
    QTest::newRow("411") << 411 << QStringLiteral("获取验证码失败!");
    QTest::newRow("0") << 0 << QStringLiteral("获取验证码失败!");
    QTest::newRow("-1") << -1 << QStringLiteral("获取验证码失败!");
}

void TstLuUtils::verifyCodeErrorText()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(LuUtils::verifyCodeErrorText(code), text);
}

void TstLuUtils::chineseNumeral_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("text");
    // The numbers on both sides of the range 0 to 6 give an empty text.
    QTest::newRow("-1") << -1 << QString();
    QTest::newRow("0") << 0 << QStringLiteral("零");
    QTest::newRow("1") << 1 << QStringLiteral("一");
    QTest::newRow("2") << 2 << QStringLiteral("二");
    QTest::newRow("3") << 3 << QStringLiteral("三");
    QTest::newRow("4") << 4 << QStringLiteral("四");
    QTest::newRow("5") << 5 << QStringLiteral("五");
    QTest::newRow("6") << 6 << QStringLiteral("六");
    QTest::newRow("7") << 7 << QString();
}

void TstLuUtils::chineseNumeral()
{
    QFETCH(int, n);
    QFETCH(QString, text);
    QCOMPARE(LuUtils::chineseNumeral(n), text);
    // Ties the table to the rows above: seven entries serve the numbers 0 to 6. A longer table
    // would also need new limits in the rows.
    QCOMPARE(LuUtils::s_chineseNumerals.size(), 7);
}

void TstLuUtils::colorToRgbaText_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("text");
    QTest::newRow("opaque red") << QColor(255, 0, 0) << QStringLiteral("rgba(255,0,0,1)");
    // The alpha value becomes a fraction with one decimal: 128 / 255 is about 0.502 and gives 0.5.
    QTest::newRow("alpha 128") << QColor(1, 2, 3, 128) << QStringLiteral("rgba(1,2,3,0.5)");
    QTest::newRow("alpha 20") << QColor(10, 20, 30, 20) << QStringLiteral("rgba(10,20,30,0.1)");
    // 3 / 255 is about 0.012, which one decimal would show as 0 and so as fully transparent. It is
    // raised to 0.1 instead.
    QTest::newRow("alpha 3 raised") << QColor(0, 0, 0, 3) << QStringLiteral("rgba(0,0,0,0.1)");
    // 2 / 255 is about 0.008 and is kept with three decimals. The limit between keeping and
    // raising therefore lies between alpha 2 and alpha 3.
    QTest::newRow("alpha 2 kept") << QColor(0, 0, 0, 2) << QStringLiteral("rgba(0,0,0,0.008)");
    QTest::newRow("alpha 0") << QColor(245, 251, 255, 0) << QStringLiteral("rgba(245,251,255,0)");
    QTest::newRow("alpha 200") << QColor(0, 0, 0, 200) << QStringLiteral("rgba(0,0,0,0.8)");
    // 254 / 255 is about 0.996 and rounds up to 1, written without a decimal point, so it reads
    // like an opaque colour.
    QTest::newRow("alpha 254") << QColor(0, 0, 0, 254) << QStringLiteral("rgba(0,0,0,1)");
}

void TstLuUtils::colorToRgbaText()
{
    QFETCH(QColor, color);
    QFETCH(QString, text);
    QCOMPARE(LuUtils::colorToRgbaText(color), text);
}

void TstLuUtils::dateTexts()
{
    QCOMPARE(LuUtils::dateText(2019, 3, 5, QStringLiteral("-")), QStringLiteral("2019-03-05"));
    QCOMPARE(LuUtils::dateText(2019, 12, 25, QStringLiteral("/")), QStringLiteral("2019/12/25"));
    // With an empty separator the padding to two digits is what keeps the parts apart: day 9 must
    // become 09.
    QCOMPARE(LuUtils::dateText(2019, 10, 9, QString()), QStringLiteral("20191009"));
    QCOMPARE(LuUtils::toShortDateTimeText(QStringLiteral("2019-03-05 14:02:11")), QStringLiteral("19-03-05 14:02:11"));
    // A text that does not parse gives an empty result. So does one of the right form with an
    // impossible month, as in the last check of this group.
    QCOMPARE(LuUtils::toShortDateTimeText(QStringLiteral("not a time")), QString());
    QCOMPARE(LuUtils::toMonthDayTimeText(QStringLiteral("2019-03-05 14:02:11")), QStringLiteral("03-05 14:02"));
    QCOMPARE(LuUtils::toMonthDayTimeText(QStringLiteral("2019-13-05 14:02:11")), QString());

    // The clock moves on between two readings, so the texts for the current time are checked for
    // their form and not for a value.
    const QRegularExpression longForm(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    const QRegularExpression shortForm(QStringLiteral("^\\d{2}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    QVERIFY(longForm.match(LuUtils::currentDateTimeText()).hasMatch());
    QVERIFY(shortForm.match(LuUtils::currentShortDateTimeText()).hasMatch());
}

void TstLuUtils::leapYearsAndMonths_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("leap");
    // 1900 and 2100 can be divided by 100 but not by 400, so they are no leap years, while 2000
    // and 2400 are. A rule that tested division by 4 alone would fail here.
    QTest::newRow("1900") << 1900 << false;
    QTest::newRow("2000") << 2000 << true;
    QTest::newRow("2019") << 2019 << false;
    QTest::newRow("2020") << 2020 << true;
    QTest::newRow("2100") << 2100 << false;
    QTest::newRow("2400") << 2400 << true;
}

void TstLuUtils::leapYearsAndMonths()
{
    QFETCH(int, year);
    QFETCH(bool, leap);
    QCOMPARE(LuUtils::isLeapYear(year), leap);
    // QDate serves as the reference for the twelve real months. Months 0 and 13 are checked
    // separately below and must give 0 days.
    for (int month = 1; month <= 12; ++month)
        QCOMPARE(LuUtils::daysInMonth(year, month), QDate(year, month, 1).daysInMonth());
    QCOMPARE(LuUtils::daysInMonth(year, 2), leap ? 29 : 28);
    QCOMPARE(LuUtils::daysInMonth(year, 0), 0);
    QCOMPARE(LuUtils::daysInMonth(year, 13), 0);
}

void TstLuUtils::weekdayMatchesCalendar()
{
    // The numbering runs from 0 for Sunday to 6 for Saturday.
    QCOMPARE(LuUtils::weekday(2000, 1, 1), 6); // a Saturday
    QCOMPARE(LuUtils::weekday(2019, 3, 5), 2); // a Tuesday
    // Goes through the 36525 days of the hundred years, so a wrong month table or leap rule would
    // show at one of them.
    for (QDate date(2000, 1, 1); date <= QDate(2099, 12, 31); date = date.addDays(1)) {
        // QDate counts from 1 for Monday to 7 for Sunday. The remainder turns 7 into 0 and leaves
        // the other days as they are.
        const int expected = date.dayOfWeek() % 7;
        if (LuUtils::weekday(date.year(), date.month(), date.day()) != expected)
            QFAIL(qPrintable(date.toString(Qt::ISODate)));
    }
}

void TstLuUtils::weekdayOutsideCentury()
{
    // Dates on both sides of the hundred years above: the day before 2000-01-01, a Saturday, is a
    // Friday, and 2100-01-01 is a Friday too.
    QCOMPARE(LuUtils::weekday(1999, 12, 31), 5);
    QCOMPARE(LuUtils::weekday(2100, 1, 1), 5);
    // A day that does not exist gives -1, which is outside the numbers 0 to 6 and so cannot be
    // confused with a weekday.
    QCOMPARE(LuUtils::weekday(1999, 2, 30), -1);
}

void TstLuUtils::removeNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rest");
    QTest::newRow("none") << QStringLiteral("abc") << QStringLiteral("abc");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("integers") << QStringLiteral("a1b22c333") << QStringLiteral("abc");
    // A decimal point goes together with the digits around it, so 1.5 disappears as a whole. The
    // next row shows the same for a point with no digit before it.
    QTest::newRow("decimal") << QStringLiteral("v1.5x") << QStringLiteral("vx");
    QTest::newRow("leading point") << QStringLiteral("x.25y") << QStringLiteral("xy");
    QTest::newRow("only digits") << QStringLiteral("2019") << QString();
    QTest::newRow("chinese") << QStringLiteral("第3课") << QStringLiteral("第课");
}

void TstLuUtils::removeNumbers()
{
    QFETCH(QString, text);
    QFETCH(QString, rest);
    QCOMPARE(LuUtils::removeNumbers(text), rest);
}

void TstLuUtils::smallConversions()
{
    QCOMPARE(LuUtils::toFloat(QStringLiteral("1.5")), 1.5f);
    // Text that is not a number gives 0, so the result does not tell it apart from a real zero.
    QCOMPARE(LuUtils::toFloat(QStringLiteral("x")), 0.0f);
    QCOMPARE(LuUtils::nullToEmpty(QStringLiteral("null")), QString());
    // The comparison is exact: capitals or further letters leave the text unchanged.
    QCOMPARE(LuUtils::nullToEmpty(QStringLiteral("NULL")), QStringLiteral("NULL"));
    QCOMPARE(LuUtils::nullToEmpty(QStringLiteral("nullx")), QStringLiteral("nullx"));
    QCOMPARE(LuUtils::windowsVersionText(), QStringLiteral("0"));
    QCOMPARE(LuUtils::appConfigDir(), QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

// ---- Digests and signatures ---------------------------------------------------------------------

void TstLuUtils::md5Hex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digest");
    // No input still has a digest, the well-known MD5 value of zero bytes, so an empty text does
    // not give an empty result.
    QTest::newRow("empty") << QString() << QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
    QTest::newRow("abc") << QStringLiteral("abc") << QStringLiteral("900150983cd24fb0d6963f7d28e17f72");
    // The expected value is computed from the UTF-8 bytes, which pins the encoding that is hashed.
    // Another one would give a different digest for these characters.
    QTest::newRow("utf8")
        << QStringLiteral("中文")
        << QString::fromLatin1(
               QCryptographicHash::hash(QStringLiteral("中文").toUtf8(), QCryptographicHash::Md5).toHex());
}

void TstLuUtils::md5Hex()
{
    QFETCH(QString, text);
    QFETCH(QString, digest);
    QCOMPARE(LuUtils::md5Hex(text), digest);
}

void TstLuUtils::fileMd5Hex()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString empty = dir.filePath(QStringLiteral("empty.bin"));
    const QString abc = dir.filePath(QStringLiteral("abc.bin"));
    writeFile(empty, QByteArray());
    writeFile(abc, QByteArrayLiteral("abc"));
    // The file digest is in capitals and comes as bytes, unlike md5Hex(), which gives a
    // small-letter string. Compare the two only after bringing them to one form.
    QCOMPARE(LuUtils::fileMd5Hex(empty), QByteArrayLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    QCOMPARE(LuUtils::fileMd5Hex(abc), QByteArrayLiteral("900150983CD24FB0D6963F7D28E17F72"));
    // A missing file gives the digest of empty content, so a caller cannot tell from the result
    // whether the file was empty or absent.
    QCOMPARE(LuUtils::fileMd5Hex(dir.filePath(QStringLiteral("missing.bin"))),
        QByteArrayLiteral("D41D8CD98F00B204E9800998ECF8427E"));
}

void TstLuUtils::fileMd5HexUnreadable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray emptyDigest = QByteArrayLiteral("D41D8CD98F00B204E9800998ECF8427E");
    // A folder cannot be opened as a file, also not by root; nor can a link to nowhere.
    QCOMPARE(LuUtils::fileMd5Hex(dir.path()), emptyDigest);
    const QString dangling = dir.filePath(QStringLiteral("dangling.bin"));
    // QFile::link makes a link even when its target does not exist, which is what this case needs.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere.bin")), dangling));
    QCOMPARE(LuUtils::fileMd5Hex(dangling), emptyDigest);

    const QString locked = dir.filePath(QStringLiteral("locked.bin"));
    writeFile(locked, QByteArrayLiteral("secret content"));
    QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
    if (::geteuid() == 0)
        QSKIP("root reads a file of mode 000; the folder case above covers the unreadable file");
    QCOMPARE(LuUtils::fileMd5Hex(locked), emptyDigest);
}

void TstLuUtils::requestSignatureOrderIndependent()
{
    // The mix includes a value that itself contains an equals sign and a parameter without one.
    QStringList parameters { QStringLiteral("userId=42"), QStringLiteral("accessToken=t0k"),
        QStringLiteral("timestamp=1551765731"), QStringLiteral("a=b=c"), QStringLiteral("flag") };
    const QString reference = LuUtils::requestSignature(parameters);
    QCOMPARE(reference.size(), 32);
    QCOMPARE(reference, reference.toUpper());
    // next_permutation walks upwards and stops after the last arrangement, so it must start from
    // the sorted list to reach them all.
    std::sort(parameters.begin(), parameters.end());
    int permutations = 0;
    do {
        QCOMPARE(LuUtils::requestSignature(parameters), reference);
        ++permutations;
    } while (std::next_permutation(parameters.begin(), parameters.end()));
    // Five different parameters have 5 x 4 x 3 x 2 x 1 = 120 arrangements. A smaller count would
    // mean that some orders were not tried.
    QCOMPARE(permutations, 120);
    // Being independent of the order is not enough: a changed value must give a different
    // signature.
    QVERIFY(LuUtils::requestSignature({ QStringLiteral("userId=43") })
        != LuUtils::requestSignature({ QStringLiteral("userId=42") }));
}

void TstLuUtils::requestSignatureFormula()
{
    QCOMPARE(LuUtils::signingSecret(), LuServerSettings::signingSecret());
    QVERIFY(!LuUtils::s_signatureLabel.isEmpty());
    // Sorted case-sensitively ("B" before "a"), the first "=" removed, joined without separator.
    const QString joined = QStringLiteral("B2a1c=3flag");
    // The inner digest is put into capitals before it is hashed again. Small letters would give
    // other bytes and another signature.
    const QString inner = LuUtils::md5Hex(LuUtils::signingSecret()).toUpper();
    // Rebuilds the signature in steps: label, inner digest and joined parameters are hashed as one
    // text, and the result is in capitals.
    const QString expected = LuUtils::md5Hex(LuUtils::s_signatureLabel + inner + joined).toUpper();
    // Sorted, the input is B=2, a=1, c==3, flag. Without the first equals sign of each part this
    // becomes B2, a1, c=3 and flag, the text joined above.
    QCOMPARE(LuUtils::requestSignature(
                 { QStringLiteral("c==3"), QStringLiteral("a=1"), QStringLiteral("flag"), QStringLiteral("B=2") }),
        expected);
}

// ---- Line splitting -------------------------------------------------------------------------------

void TstLuUtils::splitTextToLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("fits") << QStringLiteral("short") << QStringList { QStringLiteral("short") };
    // A text that ends with an ellipsis of its own fits as it is. It must not be taken for one
    // that was shortened, or its last character would be lost.
    QTest::newRow("fits, ends with ellipsis") << QStringLiteral("wait…") << QStringList { QStringLiteral("wait…") };
    QTest::newRow("fits, chinese") << QStringLiteral("更新内容") << QStringList { QStringLiteral("更新内容") };
}

void TstLuUtils::splitTextToLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    // The painter needs a device to work on, since line widths depend on its font. Nothing is
    // compared with the image.
    QImage image(400, 100, QImage::Format_ARGB32);
    QPainter painter(&image);
    // Starts with an old entry, so a function that appended to the list instead of replacing it
    // would fail.
    QStringList result { QStringLiteral("left over") };
    LuUtils::splitTextToLines(&painter, text, 300, result);
    QCOMPARE(result, lines);
}

void TstLuUtils::splitLongTextIntoFittingLines()
{
    QImage image(400, 100, QImage::Format_ARGB32);
    QPainter painter(&image);
    QFont font = painter.font();
    // A fixed pixel size keeps the text much wider than the 120 pixels allowed, so that it has to
    // be split.
    font.setPixelSize(14);
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    const int width = 120;
    const QString text
        = QStringLiteral("1. Fixed the sign-in page. 2. 修复了课程表的显示问题。 3. A much faster start.");
    QStringList lines;
    LuUtils::splitTextToLines(&painter, text, width, lines);
    QVERIFY2(lines.size() > 2, qPrintable(lines.join(QLatin1Char('|'))));
    // Joined again, the lines must give the text exactly: blanks at the breaks are kept and no
    // ellipsis remains in a line.
    QCOMPARE(lines.join(QString()), text);
    // Counts the characters used by the lines so far, so that each line is compared with the text
    // that was still left when it was made.
    int offset = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString rest = text.mid(offset);
        // Every line but the last is the longest beginning of the rest that fits with an ellipsis;
        // the last is the remainder, which fits as it is.
        if (i < lines.size() - 1)
            QCOMPARE(metrics.elidedText(rest, Qt::ElideRight, width), lines.at(i) + QChar(0x2026));
        else
            QCOMPARE(metrics.elidedText(rest, Qt::ElideRight, width), rest);
        offset += lines.at(i).size();
    }
    // The last line is measured without an ellipsis, because nothing is cut from it.
    QVERIFY(metrics.horizontalAdvance(lines.last()) <= width);
}

void TstLuUtils::splitTooNarrow()
{
    QImage image(400, 100, QImage::Format_ARGB32);
    QPainter painter(&image);
    QStringList lines { QStringLiteral("stale") };
    // With a width of one pixel not even a first character fits. The result must be an empty list,
    // and the call must come to an end although the text cannot get shorter.
    LuUtils::splitTextToLines(&painter, QStringLiteral("Wide text that never fits"), 1, lines);
    QVERIFY(lines.isEmpty());
    // A null painter is accepted and gives no lines.
    LuUtils::splitTextToLines(nullptr, QStringLiteral("x"), 100, lines);
    QVERIFY(lines.isEmpty());
}

// ---- Folder removal -------------------------------------------------------------------------------

void TstLuUtils::removeDirectoryTree()
{
    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    const QString root = parent.filePath(QStringLiteral("tree"));
    // Files lie on three levels, so the removal has to empty the inner folders before it can
    // remove the outer ones.
    QVERIFY(QDir().mkpath(root + QStringLiteral("/sub/deeper")));
    writeFile(root + QStringLiteral("/a.txt"), "a");
    writeFile(root + QStringLiteral("/sub/b.txt"), "b");
    writeFile(root + QStringLiteral("/sub/deeper/c.txt"), "c");

    QVERIFY(LuUtils::removeDirectory(root));
    QVERIFY(!QFileInfo::exists(root));
    // The parent folder is left, although it is empty now.
    QVERIFY(QFileInfo(parent.path()).isDir());
    QVERIFY(QDir(parent.path()).isEmpty());
}

void TstLuUtils::removeDirectoryKeepsSymlinkTargets()
{
    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    // This folder lies beside the one to be removed and is reached from it through links only.
    const QString outside = parent.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside + QStringLiteral("/inner")));
    writeFile(outside + QStringLiteral("/precious.txt"), "keep me");
    writeFile(outside + QStringLiteral("/inner/also.txt"), "keep me too");
    const QString outsideFile = parent.filePath(QStringLiteral("single.txt"));
    writeFile(outsideFile, "single");

    const QString root = parent.filePath(QStringLiteral("cache"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/sub")));
    writeFile(root + QStringLiteral("/sub/x.txt"), "x");
    // Links to a folder at the top and one level down, a link to a file, and one whose target does
    // not exist: a removal that followed links would delete from the first three.
    QVERIFY(QFile::link(outside, root + QStringLiteral("/dirlink")));
    QVERIFY(QFile::link(outside, root + QStringLiteral("/sub/deeplink")));
    QVERIFY(QFile::link(outsideFile, root + QStringLiteral("/filelink")));
    QVERIFY(QFile::link(parent.filePath(QStringLiteral("nowhere")), root + QStringLiteral("/sub/dangling")));

    const bool removed = LuUtils::removeDirectory(root);
    // A dangling link is not listed by the folder's filter (like system entries) and stays; the rest goes.
    QVERIFY(!removed);
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/dirlink")));
    // exists() follows a link, so it would also be false if the target had been deleted.
    // isSymLink() looks at the link itself and shows that it is gone.
    QVERIFY(!QFileInfo(root + QStringLiteral("/dirlink")).isSymLink());
    QVERIFY(!QFileInfo(root + QStringLiteral("/filelink")).isSymLink());
    QVERIFY(!QFileInfo(root + QStringLiteral("/sub/deeplink")).isSymLink());
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/sub/x.txt")));

    // Once the entry that was left over is removed by hand, a second call finishes the job. A
    // removal that stopped partway can thus be repeated.
    QFile::remove(root + QStringLiteral("/sub/dangling"));
    QVERIFY(LuUtils::removeDirectory(root));
    QVERIFY(!QFileInfo::exists(root));

    // The targets and everything in them survive.
    QVERIFY(QFileInfo(outside).isDir());
    QFile precious(outside + QStringLiteral("/precious.txt"));
    QVERIFY(precious.open(QIODevice::ReadOnly));
    QCOMPARE(precious.readAll(), QByteArrayLiteral("keep me"));
    QVERIFY(QFileInfo::exists(outside + QStringLiteral("/inner/also.txt")));
    QVERIFY(QFileInfo::exists(outsideFile));
    QVERIFY(QFileInfo(parent.path()).isDir());
}

void TstLuUtils::removeDirectoryGivenALink()
{
    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    const QString target = parent.filePath(QStringLiteral("target"));
    QVERIFY(QDir().mkpath(target));
    writeFile(target + QStringLiteral("/t.txt"), "t");
    const QString link = parent.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(target, link));

    // Given a link, the function removes the link, reports success and leaves the folder behind it
    // with its content.
    QVERIFY(LuUtils::removeDirectory(link));
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo::exists(target + QStringLiteral("/t.txt")));
}

void TstLuUtils::removeDirectoryEdgeCases()
{
    // Qt takes an empty path for the current folder, so an empty argument has to be refused before
    // anything is listed.
    QVERIFY(!LuUtils::removeDirectory(QString()));
    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    // A folder that is already absent counts as success, since the wanted state is reached.
    QVERIFY(LuUtils::removeDirectory(parent.filePath(QStringLiteral("does/not/exist"))));
    const QString empty = parent.filePath(QStringLiteral("empty"));
    QVERIFY(QDir().mkpath(empty));
    QVERIFY(LuUtils::removeDirectory(empty));
    QVERIFY(!QFileInfo::exists(empty));
    const QString file = parent.filePath(QStringLiteral("plain.txt"));
    writeFile(file, "plain");
    // A plain file is not a folder: the call reports failure and leaves it in place.
    QVERIFY(!LuUtils::removeDirectory(file));
    QVERIFY(QFileInfo::exists(file));
    QVERIFY(QFileInfo(parent.path()).isDir());
}

void TstLuUtils::removeDirectoryLeavesHiddenEntries()
{
    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    const QString root = parent.filePath(QStringLiteral("withHidden"));
    QVERIFY(QDir().mkpath(root));
    writeFile(root + QStringLiteral("/.hidden"), "h");
    writeFile(root + QStringLiteral("/shown.txt"), "s");
    // The hidden file keeps the folder from being empty, so the call reports failure. The visible
    // file is gone all the same: false does not mean that nothing was deleted.
    QVERIFY(!LuUtils::removeDirectory(root));
    QVERIFY(QFileInfo::exists(root + QStringLiteral("/.hidden")));
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/shown.txt")));
}

// ---- QR codes and drawing -------------------------------------------------------------------------

void TstLuUtils::drawQrCodeDecodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::newRow("short") << QStringLiteral("hello") << 200;
    QTest::newRow("share url") << QStringLiteral(
        "https://pay.example.com/pay/share?userId=1234&homeworkId=5678&from=client")
                               << 300;
    // 157 is a prime number, so a code that fills the pixmap cannot have modules of a whole number
    // of pixels. It must be readable even so.
    QTest::newRow("odd module size") << QStringLiteral("Quillmate 8.18.pm") << 157;
    QTest::newRow("long") << QString(300, QLatin1Char('q')) << 400;
    // These characters take several bytes each in UTF-8, so the row shows that the text is encoded
    // in a form that the decoder turns back.
    QTest::newRow("chinese") << QStringLiteral("分享作业：第3课 https://pay.example.com/pay/share?id=9") << 300;
}

void TstLuUtils::drawQrCodeDecodes()
{
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        QSKIP("zbarimg is not installed");
    QFETCH(QString, text);
    QFETCH(int, size);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QPixmap pixmap(size, size);
    // Starts from red, so the function has to paint the light parts itself; a pixmap that was
    // already white would hide it if it did not.
    pixmap.fill(Qt::red);
    QVERIFY(LuUtils::drawQrCode(text, pixmap));
    const QImage drawn = pixmap.toImage();
    // The code starts at the top-left corner with a dark finder pattern, without a quiet zone.
    QCOMPARE(QColor(drawn.pixel(1, 1)), QColor(Qt::black));
    // The pixmap has no light border of its own, so one of 40 pixels is added here. Screens that
    // show the code must provide such a border too.
    QCOMPARE(decodeQr(withMargin(pixmap, 40), dir.path()), text);
}

void TstLuUtils::drawQrCodeNotSquare()
{
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        QSKIP("zbarimg is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The code is square and limited by the shorter side, so it covers 240 by 240 pixels and
    // leaves 120 columns on the right.
    QPixmap pixmap(360, 240);
    pixmap.fill(Qt::blue);
    const QString text = QStringLiteral("wide pixmap");
    QVERIFY(LuUtils::drawQrCode(text, pixmap));
    const QImage drawn = pixmap.toImage();
    // The code takes the height; the rest of the width stays white.
    for (int x = 245; x < 360; x += 5) {
        // Samples every fifth pixel, starting 5 columns beyond the code's edge at 240. The blue
        // fill from above would show wherever the function did not paint.
        for (int y = 0; y < 240; y += 5)
            QCOMPARE(QColor(drawn.pixel(x, y)), QColor(Qt::white));
    }
    QCOMPARE(decodeQr(withMargin(pixmap, 40), dir.path()), text);
}

void TstLuUtils::drawQrCodeTooLong()
{
    QPixmap pixmap(100, 100);
    pixmap.fill(Qt::green);
    const QImage before = pixmap.toImage();
    // A QR code holds at most 2953 bytes, so 4000 characters cannot fit.
    QVERIFY(!LuUtils::drawQrCode(QString(4000, QLatin1Char('x')), pixmap));
    // On failure the pixmap keeps its content, so a caller can go on showing what was there
    // before.
    QCOMPARE(pixmap.toImage(), before);
}

void TstLuUtils::roundedPixmap()
{
    // A null pixmap gives a null pixmap back.
    QVERIFY(LuUtils::roundedPixmap(QPixmap(), 10).isNull());
    QPixmap pixmap(100, 80);
    pixmap.fill(Qt::darkCyan);
    const QPixmap rounded = LuUtils::roundedPixmap(pixmap, 20);
    QCOMPARE(rounded.size(), pixmap.size());
    const QImage mask = rounded.mask().toImage();
    QVERIFY(!mask.isNull());
    const QImage image = rounded.toImage().convertToFormat(QImage::Format_ARGB32);
    // Two opposite corners must be transparent. With a radius of 20 the curve meets the top edge
    // at x = 20, so (50, 0) further down lies on the straight part and stays opaque.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(99, 79)), 0);
    QCOMPARE(qAlpha(image.pixel(50, 40)), 255);
    QCOMPARE(qAlpha(image.pixel(50, 0)), 255);
    QCOMPARE(QColor(image.pixel(50, 40)).rgb(), QColor(Qt::darkCyan).rgb());
    // The original keeps its corners.
    QVERIFY(!pixmap.hasAlpha() || qAlpha(pixmap.toImage().pixel(0, 0)) == 255);
}

void TstLuUtils::capsulePath()
{
    QPainterPath path;
    // A diameter of 20 at both ends means a radius of 10, so the shape reaches from -10 to 110
    // across and from -10 to 10 down.
    LuUtils::capsulePath(path, QPointF(0, 0), QPointF(100, 0), 20, 20);
    const QRectF bounds = path.boundingRect();
    QVERIFY2(qAbs(bounds.left() + 10) < 0.1 && qAbs(bounds.right() - 110) < 0.1,
        qPrintable(QStringLiteral("%1 %2").arg(bounds.left()).arg(bounds.right())));
    QVERIFY(qAbs(bounds.top() + 10) < 0.1 && qAbs(bounds.bottom() - 10) < 0.1);
    QVERIFY(path.contains(QPointF(50, 0)));
    // This point and the next lie beyond the ends of the line but inside the round caps. (50, 15)
    // is outside, being more than 10 away from the line.
    QVERIFY(path.contains(QPointF(-5, 0)));
    QVERIFY(path.contains(QPointF(105, 0)));
    QVERIFY(!path.contains(QPointF(50, 15)));

    // Different diameters at each end, along a slanted line.
    QPainterPath slanted;
    LuUtils::capsulePath(slanted, QPointF(0, 0), QPointF(60, 80), 10, 40);
    // 15 from the end point is inside its radius of 20, while (8, -8) is about 11.3 from the start
    // and outside its radius of 5. Swapped diameters would turn both results round.
    QVERIFY(slanted.contains(QPointF(60, 80) + QPointF(15, 0)));
    QVERIFY(!slanted.contains(QPointF(0, 0) + QPointF(8, -8)));
    QVERIFY(slanted.contains(QPointF(30, 40)));
}

void TstLuUtils::fonts()
{
    QCOMPARE(LuUtils::loadFontFamily(QStringLiteral("/nonexistent/font.ttf")), QString());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString broken = dir.filePath(QStringLiteral("broken.ttf"));
    // The file can be opened but holds no font, so this covers a different failure from the
    // missing file above. Both give an empty family name.
    writeFile(broken, "not a font");
    QCOMPARE(LuUtils::loadFontFamily(broken), QString());
    // The faces that the screens name, however spelled, come out in the installed CJK face.
    LuUtils::substituteUiFonts();
    for (const QString& family :
        { QStringLiteral("Microsoft YaHei"), QStringLiteral("Microsoft Yahei"), QStringLiteral("PingFang") })
        QCOMPARE(QFontInfo(QFont(family)).family(), QStringLiteral("Noto Sans CJK SC"));
    // No other face ships under one of their names.
    QVERIFY(!QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/font/PingFang.TTF")));
    QCOMPARE(LuUtils::pingFangFontFamily(), QString());
    // The build puts the pixel font beside the program.
    if (!QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/font/04B_24.TTF")))
        QSKIP("the fonts are not beside the test program");
    QVERIFY(!LuUtils::pixelFontFamily().isEmpty());
    // A second call must give the same family name as the first.
    QCOMPARE(LuUtils::pixelFontFamily(), LuUtils::pixelFontFamily());
}

void TstLuUtils::readmeIni()
{
    // The name has no folder, so the file is looked for in the current one. It is removed before
    // and after, so that a leftover does not stand in for the missing file.
    QFile::remove(QStringLiteral("readme.ini"));
    // Without the file the version falls back to this fixed text, while the update time falls back
    // to an empty one. Callers cannot treat both in the same way.
    QCOMPARE(LuUtils::readmeAppVersion(), QStringLiteral("255.255.255.255"));
    QCOMPARE(LuUtils::readmeAppUpdateTime(), QString());
    writeFile(QStringLiteral("readme.ini"), "[Readme]\nAppVersion=8.18.1.2\nAppUpdateTime=2019-03-05\n");
    QCOMPARE(LuUtils::readmeAppVersion(), QStringLiteral("8.18.1.2"));
    QCOMPARE(LuUtils::readmeAppUpdateTime(), QStringLiteral("2019-03-05"));
    QFile::remove(QStringLiteral("readme.ini"));
}

void TstLuUtils::fileTimes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("f.txt"));
    writeFile(path, "f");
    // Fourteen digits: four for the year and two each for month, day, hour, minute and second.
    const QRegularExpression stamp(QStringLiteral("^\\d{14}$"));
    // The creation time is checked for its form only, while the modification time below is
    // compared with what QFileInfo reports.
    QVERIFY(stamp.match(LuUtils::fileCreatedText(path)).hasMatch());
    QCOMPARE(
        LuUtils::fileModifiedText(path), QFileInfo(path).lastModified().toString(QStringLiteral("yyyyMMddhhmmss")));
    QCOMPARE(LuUtils::fileModifiedText(dir.filePath(QStringLiteral("missing"))), QString());
}

// ---- The machine ---------------------------------------------------------------------------------

void TstLuUtils::machine()
{
    // No interface is called "本地连接" here: the first one with a name gives the address.
    QString expected;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        // Repeats the choice instead of naming an address, so the test holds on different
        // machines. If no interface has a name, the expected address stays empty.
        if (!interface.humanReadableName().isEmpty()) {
            expected = interface.hardwareAddress();
            break;
        }
    }
    QCOMPARE(LuUtils::macAddress(), expected);
    // The machine code is the MD5 text of the address, so it changes whenever another interface
    // comes first.
    QCOMPARE(LuUtils::machineCode(), LuUtils::md5Hex(expected));
}

void TstLuUtils::pingScripted_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("answered");
    // A host counts as answering when the output has a summary of round-trip times. The four rows
    // that succeed word this summary differently.
    QTest::newRow("windows english") << QByteArrayLiteral(
        "Reply from 10.0.0.1: bytes=32\r\nApproximate round trip times in milli-seconds:\r\n")
                                     << true;
    QTest::newRow("windows chinese")
        << QStringLiteral("来自 10.0.0.1 的回复\r\n往返行程的估计时间(以毫秒为单位):\r\n").toLocal8Bit() << true;
    QTest::newRow("iputils") << QByteArrayLiteral(
        "1 packets transmitted, 1 received\nrtt min/avg/max/mdev = 0.1/0.1/0.1/0.0 ms\n")
                             << true;
    QTest::newRow("busybox") << QByteArrayLiteral("round-trip min/avg/max = 0.1/0.1/0.1 ms\n") << true;
    // This output has the usual line of counts but no times, so a line of statistics alone must
    // not count as an answer.
    QTest::newRow("timeout") << QByteArrayLiteral("1 packets transmitted, 0 received, 100% packet loss\n") << false;
    QTest::newRow("unreachable") << QStringLiteral("无法访问目标主机。\r\n").toLocal8Bit() << false;
    QTest::newRow("nothing") << QByteArray() << false;
}

void TstLuUtils::pingScripted()
{
    QFETCH(QByteArray, output);
    QFETCH(bool, answered);
    QString program;
    QStringList arguments;
    // The script stands in for the real command: it keeps the program and arguments for the checks
    // below and hands back the output of the row.
    LuCommandRunner::setScript([&](const QString& p, const QStringList& a) {
        program = p;
        arguments = a;
        LuCommandResult result;
        result.started = result.finished = true;
        result.exitCode = answered ? 0 : 1;
        result.standardOutput = output;
        return result;
    });
    LuSystemCallLog::clear();
    const bool result = LuUtils::pingHost(QStringLiteral("teach.example.com"));
    // Taken out before the checks, because a failing QCOMPARE returns at once. The script refers
    // to local variables and would otherwise outlive them and answer calls of later tests.
    LuCommandRunner::setScript({});
    QCOMPARE(result, answered);
    QCOMPARE(program, QStringLiteral("ping"));
    // One packet and a wait of one second keep the call short. The host is an argument of its own
    // at the end of the list.
    QCOMPARE(arguments,
        QStringList({ QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"), QStringLiteral("1"),
            QStringLiteral("teach.example.com") }));
    QCOMPARE(LuSystemCallLog::entries(), QStringList { QStringLiteral("run ping -c 1 -W 1 teach.example.com") });
}

void TstLuUtils::pingRefusesHost_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("valid");
    QTest::newRow("name") << QStringLiteral("teach.example.com") << true;
    QTest::newRow("name with trailing dot") << QStringLiteral("example.com.") << true;
    QTest::newRow("ipv4") << QStringLiteral("127.0.0.1") << true;
    QTest::newRow("ipv6") << QStringLiteral("::1") << true;
    QTest::newRow("ipv6 long") << QStringLiteral("fe80::1:2:3:4") << true;
    QTest::newRow("empty") << QString() << false;
    // A host with a hyphen in front would be read by ping as an option, so it has to be refused
    // although it is passed as a separate argument.
    QTest::newRow("option") << QStringLiteral("-f") << false;
    QTest::newRow("option-like name") << QStringLiteral("-c1.example.com") << false;
    QTest::newRow("shell") << QStringLiteral("example.com;rm -rf ~") << false;
    QTest::newRow("blank") << QStringLiteral("a b") << false;
    QTest::newRow("substitution") << QStringLiteral("$(id)") << false;
    QTest::newRow("url") << QStringLiteral("http://example.com") << false;
    QTest::newRow("bad ipv6") << QStringLiteral(":::") << false;
    QTest::newRow("hyphen label edge") << QStringLiteral("a-.example.com") << false;
    // A DNS name has at most 253 characters, so 254 is one too many.
    QTest::newRow("too long") << QString(254, QLatin1Char('a')) << false;
    // The text before the line end is a valid name by itself, so the check must cover the whole
    // text and not stop at the first line.
    QTest::newRow("newline") << QStringLiteral("example.com\n-f") << false;
}

void TstLuUtils::pingRefusesHost()
{
    QFETCH(QString, host);
    QFETCH(bool, valid);
    QCOMPARE(LuSystemCommands::isValidHost(host), valid);
    // For valid hosts the form check is the whole test. pingHost() is not called for them, which
    // would start a real command.
    if (valid)
        return;
    // Set by the script, so it shows whether a command was started at all. A false answer alone
    // could also come from a ping that failed.
    bool ran = false;
    LuCommandRunner::setScript([&](const QString&, const QStringList&) {
        ran = true;
        return LuCommandResult();
    });
    const bool answered = LuUtils::pingHost(host);
    // Removed before the checks, since the script holds a reference to ran and a failed check
    // leaves the slot.
    LuCommandRunner::setScript({});
    QVERIFY(!answered);
    QVERIFY(!ran);
}

void TstLuUtils::pingLoopback()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ping")).isEmpty())
        QSKIP("ping is not installed");
    QVERIFY(LuUtils::pingHost(QStringLiteral("127.0.0.1")));
}

void TstLuUtils::imageNamePattern_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("exe") << QStringLiteral("LuStudent.exe") << true;
    QTest::newRow("plain") << QStringLiteral("Quillmate-student") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("path") << QStringLiteral("/usr/bin/sleep") << false;
    // Two dots pass a check for slashes but name the parent folder, so they need a rule of their
    // own.
    QTest::newRow("parent") << QStringLiteral("..") << false;
    QTest::newRow("option") << QStringLiteral("-9") << false;
    QTest::newRow("blank") << QStringLiteral("a b") << false;
    QTest::newRow("glob") << QStringLiteral("sl*") << false;
    // A file name on Linux has at most 255 bytes, so this is one too many.
    QTest::newRow("too long") << QString(256, QLatin1Char('a')) << false;
}

void TstLuUtils::imageNamePattern()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(LuSystemCommands::isValidImageName(name), valid);
    if (!valid) {
        // A refused name is reported like one without processes: the count is 0 and the kill
        // returns false.
        QCOMPARE(LuUtils::processCount(name), 0);
        QVERIFY(!LuUtils::killProcess(name));
    }
}

void TstLuUtils::processCountAndKillTree()
{
    const QString sleepPath = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    const QString shPath = QStandardPaths::findExecutable(QStringLiteral("sh"));
    if (sleepPath.isEmpty() || shPath.isEmpty())
        QSKIP("sleep or sh is missing");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Copies under names of their own, so no other process of the machine is matched.
    const QString probeName = QStringLiteral("lu-probe-%1").arg(QCoreApplication::applicationPid());
    const QString parentName = QStringLiteral("lu-tree-%1").arg(QCoreApplication::applicationPid());
    const QString probe = dir.filePath(probeName);
    const QString parentProgram = dir.filePath(parentName);
    // QFile::copy keeps the permissions, so the copies can be executed. The process then bears the
    // name of the copy.
    QVERIFY(QFile::copy(sleepPath, probe));
    QVERIFY(QFile::copy(shPath, parentProgram));

    QCOMPARE(LuUtils::processCount(probeName), 0);
    // With no process of that name there is nothing to end, and the call returns false. The last
    // line of this test expects the same once the probes are gone.
    QVERIFY(!LuUtils::killProcess(probeName));

    QProcess first;
    QProcess second;
    first.start(probe, { QStringLiteral("60") });
    second.start(probe, { QStringLiteral("60") });
    QVERIFY(first.waitForStarted());
    QVERIFY(second.waitForStarted());
    // Retries for a while, because a process that has just started may not be listed under its new
    // name yet.
    QTRY_COMPARE(LuUtils::processCount(probeName), 2);

    // A parent of another image name whose child is a probe: ending the parent ends the child too.
    QProcess tree;
    // The argument after the command text becomes $0, here the path of the probe. The shell starts
    // it in the background, prints its process id through $! and then waits, so that it stays
    // alive as the parent.
    tree.start(parentProgram, { QStringLiteral("-c"), QStringLiteral("\"$0\" 60 & echo $!; wait"), probe });
    QVERIFY(tree.waitForStarted());
    QVERIFY(tree.waitForReadyRead(10000));
    // Reads the id that the shell printed. A line that is not a number gives 0 and fails the next
    // check.
    const qint64 childPid = tree.readLine().trimmed().toLongLong();
    QVERIFY(childPid > 0);
    // Two probes started directly and one started by the shell make three.
    QTRY_COMPARE(LuUtils::processCount(probeName), 3);
    QCOMPARE(LuUtils::processCount(parentName), 1);

    LuSystemCallLog::clear();
    QVERIFY(LuUtils::killProcess(parentName));
    QVERIFY(tree.waitForFinished(10000));
    // The child belonged to the shell and not to this process, so QProcess cannot wait for it.
    // processRuns() is asked until it is gone or a zombie.
    QTRY_VERIFY(!processRuns(childPid));
    QCOMPARE(LuUtils::processCount(parentName), 0);
    // The two probes outside the tree must still run: the kill goes by parentage from the named
    // process and does not reach others with the child's name.
    QTRY_COMPARE(LuUtils::processCount(probeName), 2);
    QVERIFY(LuSystemCallLog::entries().contains(QStringLiteral("kill tree of ") + parentName));

    QVERIFY(LuUtils::killProcess(probeName));
    // Waiting also collects the ended processes, so they do not remain as zombies while the count
    // is checked.
    QVERIFY(first.waitForFinished(10000));
    QVERIFY(second.waitForFinished(10000));
    // Qt reports CrashExit for a process ended by a signal. A probe that had simply finished its
    // 60 seconds would give NormalExit.
    QCOMPARE(first.exitStatus(), QProcess::CrashExit);
    QTRY_COMPARE(LuUtils::processCount(probeName), 0);
    QVERIFY(!LuUtils::killProcess(probeName));
}

void TstLuUtils::syncSystemClock()
{
    // The list is shared by the process, so it is emptied before the counts below.
    LuSystemClock::clearRequests();
    // The time texts passed in are wall-clock times in China, eight hours ahead of UTC, whatever
    // the time zone of this machine.
    const QDateTime nowInChina = QDateTime::currentDateTimeUtc().toOffsetFromUtc(8 * 3600);
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");

    LuUtils::syncSystemClock(QString());
    LuUtils::syncSystemClock(QStringLiteral("garbage"));
    // The form is right but 30 February does not exist, so the text must be ignored like the
    // garbage before it.
    LuUtils::syncSystemClock(QStringLiteral("2019-02-30 10:00:00"));
    LuUtils::syncSystemClock(nowInChina.toString(format));
    // 50 seconds is within the difference that is tolerated, and the two hours further down are
    // not.
    LuUtils::syncSystemClock(nowInChina.addSecs(50).toString(format));
    QVERIFY(LuSystemClock::requests().isEmpty());

    const QDateTime ahead = nowInChina.addSecs(2 * 3600);
    const QString aheadText = ahead.toString(format);
    LuUtils::syncSystemClock(aheadText);
    QCOMPARE(LuSystemClock::requests().size(), 1);
    const QDateTime requested = LuSystemClock::requests().first();
    // The request has to be in UTC, so its meaning does not depend on the local time zone.
    QCOMPARE(requested.timeSpec(), Qt::UTC);
    // Takes the wall-clock time as if it were UTC and subtracts the eight hours, a second way to
    // the instant that the function must request.
    QCOMPARE(
        requested.toString(format), QDateTime(ahead.date(), ahead.time(), Qt::UTC).addSecs(-8 * 3600).toString(format));

    const QString behindText = QStringLiteral("2019-03-05 14:02:11");
    // Clocks are corrected in both directions: this time lies years in the past. 14:02:11 in China
    // is 06:02:11 in UTC, the value expected below.
    LuUtils::syncSystemClock(behindText);
    QCOMPARE(LuSystemClock::requests().size(), 2);
    QCOMPARE(LuSystemClock::requests().at(1).toString(format), QStringLiteral("2019-03-05 06:02:11"));

    // The error log holds the line of the correction.
    const QString logDir = LuPathManager::instance()->logDir();
    // The folder can hold several error logs, so they are read and joined, and the line may be in
    // any one of them.
    const QStringList errorLogs = QDir(logDir).entryList({ QStringLiteral("*_error.txt") }, QDir::Files);
    QVERIFY(!errorLogs.isEmpty());
    QString content;
    for (const QString& name : errorLogs) {
        QFile file(QDir(logDir).filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        content += QString::fromUtf8(file.readAll());
    }
    // The line must quote the server's time exactly as it was passed in, next to the local time,
    // so that the size of the correction can be seen from the log.
    QVERIFY2(content.contains(QStringLiteral(",服务器时间：") + behindText), qPrintable(content));
    QVERIFY(content.contains(QStringLiteral("本地时间：")));
}

QTEST_MAIN(TstLuUtils)
#include "tst_luutils.moc"
