/*
 * Turns times, dates, colours, texts and files into the forms the client shows or sends, signs
 * requests, draws a few shapes and describes the machine. The functions build on one another in
 * short chains: requestSignature() hashes through md5Hex() twice, machineCode() hashes
 * macAddress(), and systemInformation() joins the operating system, processor, memory and disk
 * texts. What stays between calls is two font families and the processor text, each worked out on
 * first use and then fixed until the process ends. Failures often come back as an empty text, 0 or
 * false, so callers have to tell these from real results.
 */
#include "core/luutils.h"

#include "core/lulogger.h"
#include "core/luserversettings.h"
#include "core/lustudentsettings.h"
#include "platform/system/lusystemclock.h"
#include "platform/system/lusystemcommands.h"
#include "platform/system/lusysteminfo.h"

#include <QBitmap>
#include <QColor>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineF>
#include <QNetworkInterface>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegExp>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <qrencode.h>

#include <cmath>
#include <cstring>

namespace {
// Used both to parse and to print, so a text made by currentDateTimeText() can be read back by the
// conversions below.
const QString s_dateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A number in decimal, with a leading "0" when it has one digit.
QString twoDigits(int value)
{
    // Longer numbers pass unshortened: 5 gives "05", 62 stays "62" and 1439 stays "1439".
    QString text = QString::number(value);
    if (text.size() == 1)
        text.prepend(QLatin1Char('0'));
    return text;
}
} // namespace

// The position in the list is the number itself, which chineseNumeral() relies on.
const QStringList LuUtils::s_chineseNumerals = { QStringLiteral("零"), QStringLiteral("一"), QStringLiteral("二"),
    QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六") };

const QString LuUtils::s_signatureLabel = QStringLiteral("QuillmateSign");

QString LuUtils::signingSecret()
{
    return LuServerSettings::signingSecret();
}

// ---- Times, durations and dates ----------------------------------------------------------------

QString LuUtils::millisecondsToTimeText(int ms)
{
    // Whole days are dropped but hours are not split off, so the minutes run up to 1439: 3725000
    // ms gives 62 minutes and 5 seconds, "62:05".
    const int minutes = (ms % 86400000) / 60000;
    const int seconds = (ms % 60000) / 1000;
    return twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds);
}

QString LuUtils::currentDateTimeText()
{
    return QDateTime::currentDateTime().toString(s_dateTimeFormat);
}

QString LuUtils::currentShortDateTimeText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd HH:mm:ss"));
}

// Text that does not fit the long format parses to an invalid date, which prints as an empty text;
// toMonthDayTimeText() behaves the same way.
QString LuUtils::toShortDateTimeText(const QString& dateTime)
{
    return QDateTime::fromString(dateTime, s_dateTimeFormat).toString(QStringLiteral("yy-MM-dd HH:mm:ss"));
}

QString LuUtils::toMonthDayTimeText(const QString& dateTime)
{
    return QDateTime::fromString(dateTime, s_dateTimeFormat).toString(QStringLiteral("MM-dd HH:mm"));
}

QString LuUtils::dateText(int year, int month, int day, const QString& separator)
{
    const QString monthText = month < 10 ? QLatin1Char('0') + QString::number(month) : QString::number(month);
    const QString dayText = day < 10 ? QLatin1Char('0') + QString::number(day) : QString::number(day);
    // The multi-argument arg() fills all places in one pass, so a separator that itself contains
    // "%1" is not expanded again. 2024, 3, 5 and "-" give "2024-03-05".
    return QStringLiteral("%1%2%3%4%5").arg(QString::number(year), separator, monthText, separator, dayText);
}

QString LuUtils::fileCreatedText(const QString& path)
{
    // What QFileInfo::created() gives: the birth time, or the status-change time where the file
    // system keeps no birth time.
    const QFileInfo info(path);
    const QDateTime created = info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime();
    // Without an AM/PM mark "hh" counts 00 to 23, so the text sorts by time. A missing file has no
    // valid time and yields an empty text.
    return created.toString(QStringLiteral("yyyyMMddhhmmss"));
}

QString LuUtils::fileModifiedText(const QString& path)
{
    return QFileInfo(path).lastModified().toString(QStringLiteral("yyyyMMddhhmmss"));
}

bool LuUtils::isLeapYear(int year)
{
    // Century years count only when divisible by 400: 2000 is a leap year, 1900 is not, 2024 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int LuUtils::daysInMonth(int year, int month)
{
    switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return isLeapYear(year) ? 29 : 28;
    default:
        return 0;
    }
}

int LuUtils::weekday(int year, int month, int day)
{
    // The table below holds only for these hundred years; other years go through QDate, whose
    // Sunday is 7 and becomes 0 by the remainder.
    if (year < 2000 || year > 2099) {
        const QDate date(year, month, day);
        return date.isValid() ? date.dayOfWeek() % 7 : -1;
    }
    // One offset per month, January first, chosen so that adding the day and the year's shift
    // gives Sunday as 0.
    static const int s_offsets[12] = { 6, 2, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4 };
    const int y = year - 2000;
    int offset = month >= 1 && month <= 12 ? s_offsets[month - 1] : 0;
    // y / 4 already counts this year's leap day, which January and February have not reached yet.
    // For 2000-01-01 the offset 6 becomes 5, and 0 + 5 + 1 gives 6, a Saturday.
    if (isLeapYear(year) && (month == 1 || month == 2))
        offset -= 1;
    // Each year moves the weekday by one and each leap year by one more. For 2024-03-15 that is
    // (24 + 6) % 7 = 2, plus offset 2 and day 15, so 19 % 7 = 5, a Friday.
    return ((y + y / 4) % 7 + offset + day) % 7;
}

// Text that is empty, malformed or names an impossible date or time leaves the clock alone. The
// difference is logged before the clock is set, so the log line still carries the old local time.
void LuUtils::syncSystemClock(const QString& serverTime)
{
    if (serverTime.isEmpty())
        return;
    // Date and time are read on their own, so the text names a wall-clock time of UTC+8 whatever
    // the local zone does at that hour.
    const QStringList parts = serverTime.split(QLatin1Char(' '));
    if (parts.size() != 2)
        return;
    const QDate date = QDate::fromString(parts.at(0), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(parts.at(1), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return;
    const QDateTime server(date, time, Qt::OffsetFromUTC, 8 * 3600);

    const QDateTime local = QDateTime::currentDateTime();
    // secsTo() compares instants, not wall-clock readings, so a local zone other than UTC+8 does
    // not count as an error. A difference of exactly 60 s is still tolerated in either direction.
    if (qAbs(local.secsTo(server)) <= 60)
        return;
    LuLogger::instance()->errorLog(
        QStringLiteral("本地时间：%1,服务器时间：%2").arg(local.toString(s_dateTimeFormat), serverTime));
    // The system call takes UTC: a server time of 08:00:00 is handed over as 00:00:00 of the same
    // day.
    LuSystemClock::setSystemTimeUtc(server.toUTC());
}

// ---- User texts and small conversions -----------------------------------------------------------

QString LuUtils::verifyCodeErrorText(int code)
{
    switch (code) {
    case 405:
        return QStringLiteral("验证码发送异常,请重试");
    case 406:
        return QStringLiteral("验证码信息保存异常");
    case 407:
        return QStringLiteral("请输入正确的手机号");
    case 408:
        return QStringLiteral("获取验证码过于频繁,请等待1分钟后再试");
    case 409:
        return QStringLiteral("获取验证码过于频繁,请等待1小时后再试");
    case 410:
        return QStringLiteral("获取验证码过于频繁,请等待24小时后再试");
    default:
        return QStringLiteral("获取验证码失败!");
    }
}

QString LuUtils::chineseNumeral(int n)
{
    if (n < 0 || n > 6)
        return QString();
    return s_chineseNumerals.value(n);
}

QString LuUtils::colorToRgbaText(const QColor& color)
{
    double opacity = color.alpha() / 255.0;
    // Faint colours are lifted to 0.1, so alpha 10 (about 0.039) is written as 0.1. Values up to
    // 0.01 are left as they are, which keeps full transparency at 0.
    if (opacity > 0.01 && opacity < 0.1)
        opacity = 0.1;
    if (color.alpha() == 255)
        opacity = 1;
    // One significant digit is kept, so the opacity is coarse: alpha 128 is written as 0.5 and
    // alpha 254 already as 1.
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(QString::number(color.red()), QString::number(color.green()), QString::number(color.blue()),
            QString::number(opacity, 'g', 1));
}

QString LuUtils::removeNumbers(const QString& text)
{
    // Matches whole numbers and decimals, including those that start with the point. A sign is not
    // part of a match and stays in the text.
    QRegExp numbers(QStringLiteral("(\\d+)|(\\d*\\.\\d+)"), Qt::CaseSensitive);
    QString rest = text;
    int position = numbers.indexIn(rest, 0);
    while (position != -1) {
        rest.remove(position, numbers.matchedLength());
        // The search resumes at the same position because the rest of the text has moved up to it.
        // Each match holds at least one digit, so the text shrinks every time and the loop ends;
        // "a12.5b" becomes "ab".
        position = numbers.indexIn(rest, position);
    }
    return rest;
}

float LuUtils::toFloat(const QString& text)
{
    return text.toFloat();
}

// Only the exact lower-case word is replaced; "NULL" or "null " comes back unchanged.
QString LuUtils::nullToEmpty(const QString& text)
{
    return text == QLatin1String("null") ? QString() : text;
}

// ---- Digests and signatures ---------------------------------------------------------------------

QString LuUtils::md5Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// The whole file is held in memory while it is hashed, so the cost grows with its size. The digits
// are upper case, unlike those of md5Hex(), and the two must not be compared directly.
QByteArray LuUtils::fileMd5Hex(const QString& path)
{
    QByteArray content;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        content = file.readAll();
        file.close();
    }
    return QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex().toUpper();
}

// Builds one text from label, inner digest and parameters and hashes it. The order in which the
// caller lists the parameters does not matter, but case, order of the parts and upper-case digits
// all enter the result and must match the receiving side.
QString LuUtils::requestSignature(const QStringList& parameters)
{
    QStringList sorted = parameters;
    // Sorted while the "=" is still in place, which can change the order: "a1=0" comes before
    // "a=1" because "1" sorts before "=", whereas "a1" would come before "a10" once stripped.
    sorted.sort(Qt::CaseSensitive);
    QString joined;
    for (const QString& parameter : qAsConst(sorted)) {
        const int equals = parameter.indexOf(QLatin1Char('='));
        // Only the first "=" goes, so one inside a value survives: "k=x=y" adds "kx=y", and "b=2",
        // "a=1" together add "a1b2". A parameter without "=" is taken whole.
        joined += equals < 0 ? parameter : parameter.left(equals) + parameter.mid(equals + 1);
    }
    // The inner digest is hashed again as text, so its upper case matters to the final signature.
    const QString inner = md5Hex(signingSecret()).toUpper();
    return md5Hex(s_signatureLabel + inner + joined).toUpper();
}

// ---- Fonts and drawing --------------------------------------------------------------------------

QString LuUtils::loadFontFamily(const QString& fontFile)
{
    const int id = QFontDatabase::addApplicationFont(fontFile);
    if (id < 0)
        return QString();
    // A font file can hold several families and the first one stands for it; value(0) gives an
    // empty text when there is none.
    return QFontDatabase::applicationFontFamilies(id).value(0);
}

QString LuUtils::pixelFontFamily()
{
    // Loaded once, on the first call, and a failed load is kept too: the family then stays empty
    // until the program restarts. The application object must exist by then, as the path is built
    // from its folder.
    static const QString s_family
        = loadFontFamily(QCoreApplication::applicationDirPath() + QStringLiteral("/font/04B_24.TTF"));
    return s_family;
}

QString LuUtils::pingFangFontFamily()
{
    static const QString s_family
        = loadFontFamily(QCoreApplication::applicationDirPath() + QStringLiteral("/font/PingFang.TTF"));
    return s_family;
}

void LuUtils::substituteUiFonts()
{
    // Without these the system's default face stands in: Latin letters and digits come out wider
    // than the boxes were drawn for, and Chinese texts take glyphs from yet another face.
    const QString cjkFamily = QStringLiteral("Noto Sans CJK SC");
    for (const QString& family :
        { QStringLiteral("Microsoft YaHei"), QStringLiteral("PingFang"), QStringLiteral("PingFang SC") })
        QFont::insertSubstitution(family, cjkFamily);
}

// Breaks text into lines by letting Qt shorten the rest to the width and taking what stands before
// the ellipsis as the next line. Breaks fall between characters, not at words, and the measure is
// the painter's current font, so that must be set first. Without a painter the list comes back
// empty.
void LuUtils::splitTextToLines(QPainter* painter, const QString& text, int width, QStringList& lines)
{
    lines.clear();
    if (!painter)
        return;
    const QFontMetrics metrics = painter->fontMetrics();
    static const QChar s_ellipsis(0x2026);
    QString rest = text;
    while (!rest.isEmpty()) {
        QString piece = metrics.elidedText(rest, Qt::ElideRight, width);
        // Nothing was cut, so the remainder fits and forms the last line.
        if (piece == rest) {
            lines.append(piece);
            return;
        }
        if (piece.endsWith(s_ellipsis))
            piece.chop(1);
        else if (piece.endsWith(QLatin1String("...")))
            piece.chop(3); // Qt's ellipsis for fonts without the "…" glyph
        // When not even one character fits beside the ellipsis, the rest would never get shorter
        // and the loop would not end. The lines found so far are kept and the remaining text is
        // left out.
        if (piece.isEmpty() || !rest.startsWith(piece))
            return;
        lines.append(piece);
        rest = rest.mid(piece.size());
    }
}

// The caller chooses the size by passing a pixmap of the wanted dimensions. If encoding fails, for
// instance because the text is too long for a QR code, the pixmap is left untouched.
bool LuUtils::drawQrCode(const QString& text, QPixmap& pixmap)
{
    const QByteArray data = text.toUtf8();
    // Version 3 is the smallest symbol used, 29 modules wide; the library takes a larger one when
    // the text needs it. Byte mode carries the UTF-8 text as it is.
    QRcode* code = QRcode_encodeString(data.constData(), 3, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!code)
        return false;

    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(0, 0, pixmap.width(), pixmap.height());
    painter.setBrush(Qt::black);

    const int n = code->width > 0 ? code->width : 1;
    // Modules are scaled to the shorter side, which keeps them square and the code at the top
    // left: a 290 by 400 pixmap with 29 modules gives 10 pixels each. No margin is added around
    // the code.
    const double s = static_cast<double>(qMin(pixmap.width(), pixmap.height())) / n;
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // The modules lie row by row, one byte each, and the lowest bit alone tells dark from
            // light; the other bits hold the encoder's own marks.
            if (code->data[y * code->width + x] & 1)
                painter.drawRect(QRectF(x * s, y * s, s, s));
        }
    }
    painter.end();
    // The symbol belongs to the caller of the library and has to be given back after drawing.
    QRcode_free(code);
    return true;
}

// Adds the outline of a bar with round ends to whatever the path already holds; different
// diameters make it taper.
void LuUtils::capsulePath(
    QPainterPath& path, const QPointF& from, const QPointF& to, double fromDiameter, double toDiameter)
{
    const QLineF line(from, to);
    const double alpha = line.angle();
    // QLineF measures counter-clockwise from the right while y grows downwards. This angle gives
    // the direction across the line: for a line to the right alpha is 0, theta 90 degrees and the
    // offset (0, r), pointing down.
    const double theta = (90 - alpha) * 3.1416 / 180;
    const double r1 = fromDiameter / 2;
    const double r2 = toDiameter / 2;
    const QPointF offset1(std::cos(theta) * r1, std::sin(theta) * r1);
    const QPointF offset2(std::cos(theta) * r2, std::sin(theta) * r2);

    path.moveTo(from - offset1);
    path.lineTo(to - offset2);
    // Each half circle must start where the previous line ended. In the same example it starts at
    // 90 degrees, the top of the end point, and runs clockwise to the bottom.
    path.arcTo(QRectF(to.x() - r2, to.y() - r2, toDiameter, toDiameter), alpha + 90, -180);
    path.lineTo(from + offset1);
    path.arcTo(QRectF(from.x() - r1, from.y() - r1, fromDiameter, fromDiameter), alpha - 90, -180);
    path.closeSubpath();
}

// Cuts the corners with a one-bit mask, so pixels are either kept or fully transparent and the
// edges are not smoothed. The work is done on a copy and the given pixmap keeps its corners.
QPixmap LuUtils::roundedPixmap(const QPixmap& pixmap, int radius)
{
    if (pixmap.isNull())
        return QPixmap();
    QBitmap mask(pixmap.size());
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(QRect(QPoint(0, 0), pixmap.size()), radius, radius, Qt::AbsoluteSize);
    // Drawing on the mask has to be finished before the mask is applied.
    painter.end();
    QPixmap result = pixmap.copy();
    result.setMask(mask);
    return result;
}

// ---- Files and folders --------------------------------------------------------------------------

bool LuUtils::removeDirectory(const QString& path)
{
    // Refused here, because further down an empty path would pass for a folder that is already
    // gone and return true.
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // A link is an entry: removing it leaves what it points to alone.
    if (info.isSymLink())
        return QFile::remove(info.absoluteFilePath());
    // Comes after the link test since exists() follows links and would take a dangling one for
    // nothing left to remove. A missing folder counts as success, so the call can be repeated.
    if (!info.exists())
        return true;
    if (!info.isDir())
        return false;

    QDir dir(info.absoluteFilePath());
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // isDir() follows links as well, so a link to a folder must be caught first or the
        // target's contents would be deleted. Results of single removals are not collected:
        // whatever remains makes the final rmdir() fail and the function return false.
        if (entry.isSymLink())
            QFile::remove(entry.absoluteFilePath());
        else if (entry.isDir())
            removeDirectory(entry.absoluteFilePath());
        else
            dir.remove(entry.fileName());
    }
    // The folder itself only: no parent is removed, even when it is left empty.
    return QDir().rmdir(info.absoluteFilePath());
}

QString LuUtils::readmeAppVersion()
{
    // The path is relative to the working directory, not to the program's folder, so the result
    // depends on where the process was started.
    QSettings settings(QStringLiteral("./readme.ini"), QSettings::IniFormat);
    return settings.value(QStringLiteral("Readme/AppVersion"), QStringLiteral("255.255.255.255")).toString();
}

QString LuUtils::readmeAppUpdateTime()
{
    QSettings settings(QStringLiteral("./readme.ini"), QSettings::IniFormat);
    return settings.value(QStringLiteral("Readme/AppUpdateTime"), QString()).toString();
}

QString LuUtils::appConfigDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

// ---- The machine --------------------------------------------------------------------------------

QString LuUtils::windowsVersionText()
{
#ifdef Q_OS_WIN
    // The number of Qt's version constant, not a readable name.
    return QString::number(QSysInfo::WindowsVersion);
#else
    return QString::number(0); // QSysInfo::WV_None: not Windows
#endif
}

QString LuUtils::macAddress()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        if (interface.humanReadableName().trimmed() == QStringLiteral("本地连接"))
            return interface.hardwareAddress();
    }
    // A second pass, so that the connection named above wins even when it is listed after others.
    // The address returned may be empty if that interface has none.
    for (const QNetworkInterface& interface : interfaces) {
        if (!interface.humanReadableName().isEmpty())
            return interface.hardwareAddress();
    }
    LuLogger::instance()->errorLog(QStringLiteral("empty macAddress"));
    return QString();
}

// Follows macAddress(), so a different first interface or a renamed connection changes the code.
QString LuUtils::machineCode()
{
    return md5Hex(macAddress());
}

bool LuUtils::pingHost(const QString& host)
{
    const LuCommandResult result = LuSystemCommands::ping(host);
    // The summary is compared as text, so the console bytes must first be decoded with the local
    // code page; otherwise the Chinese wording would not match.
    const QString output = QString::fromLocal8Bit(result.standardOutput);
    qDebug().noquote() << output;
    // The Windows summaries, and those of Linux ping (iputils, BusyBox), which appear only when an
    // answer came back.
    return output.contains(QStringLiteral("往返行程的估计时间"))
        || output.contains(QLatin1String("Approximate round trip times in"))
        || output.contains(QLatin1String("rtt min/avg/max"))
        || output.contains(QLatin1String("round-trip min/avg/max"));
}

int LuUtils::processCount(const QString& imageName)
{
    return LuSystemCommands::processIds(imageName).size();
}

bool LuUtils::killProcess(const QString& imageName)
{
    return LuSystemCommands::killProcessTree(imageName);
}

// ---- System report ------------------------------------------------------------------------------

QString LuUtils::systemInformation()
{
    QString report = osText() + QStringLiteral(", ");
    report += cpuText() + QStringLiteral(", ");
    report += memoryText() + QStringLiteral(", ");
    const QFileInfoList drives = QDir::drives();
    for (const QFileInfo& drive : drives) {
        report += drive.filePath() + QStringLiteral("可用空间:") + QString::number(diskFreeGigabytes(drive.filePath()))
            + QStringLiteral("GB, ");
    }
    // The device names come from the settings and are reported only once the device test is
    // recorded as passed.
    if (LuStudentSettings::deviceTestSuccess()) {
        report += QStringLiteral("摄像头:") + LuStudentSettings::cameraName() + QStringLiteral(", ");
        report += QStringLiteral("麦克风:") + LuStudentSettings::microphoneName() + QStringLiteral(", ");
        report += QStringLiteral("扬声器:") + LuStudentSettings::speakerName() + QStringLiteral(", ");
    }
    return report;
}

QString LuUtils::osText()
{
    const LuOsVersion version = LuSystemInfo::osVersion();
    return QStringLiteral("系统名称:") + version.name + QStringLiteral(" 系统版本号:") + QString::number(version.major)
        + QLatin1Char('.') + QString::number(version.minor) + QStringLiteral(", ");
}

QString LuUtils::cpuText()
{
    // The processor cannot change while the program runs, so it is asked once; memory and disk
    // figures are read anew for each report.
    static const QString s_text = QStringLiteral("cpu型号:") + cpuBrand();
    return s_text;
}

QString LuUtils::memoryText()
{
    const LuMemoryStatus status = LuSystemInfo::memoryStatus();
    const quint64 mb = 1048576;
    // Integer division rounds down: 8589934592 bytes are shown as 8192MB.
    return QStringLiteral("物理内存使用率:") + QString::number(status.memoryLoad) + QStringLiteral(", ")
        + QStringLiteral("物理内存总量:") + QString::number(status.totalPhysical / mb) + QStringLiteral("MB, ")
        + QStringLiteral("可用的物理内存:") + QString::number(status.availablePhysical / mb) + QStringLiteral("MB, ")
        + QStringLiteral("虚拟内存总量:") + QString::number(status.totalVirtual / mb) + QStringLiteral("MB, ")
        + QStringLiteral("可用的虚拟内存:") + QString::number(status.availableVirtual / mb) + QStringLiteral("MB, ");
}

int LuUtils::diskFreeGigabytes(const QString& drivePath)
{
    quint64 freeBytes = 0;
    if (!LuSystemInfo::diskFreeBytes(drivePath, &freeBytes)) {
        qDebug() << "ERROR: Call to GetDiskFreeSpaceEx() failed.";
        return 0;
    }
    // Rounded down to whole gigabytes, so 1.9 GB free gives 1. A result of 0 can mean less than
    // one gigabyte or a failed query.
    return static_cast<int>(freeBytes / 1024 / 1024 / 1024);
}

QString LuUtils::cpuBrand()
{
    // The first extended leaf returns the highest one supported in EAX. The brand text needs three
    // leaves up to 0x80000004, and without them the result is empty.
    if (cpuid(0x80000000, 0)[0] < 0x80000004)
        return QString();
    char brand[48];
    for (quint32 i = 0; i < 3; ++i) {
        const std::array<quint32, 4> registers = cpuid(0x80000002 + i, 0);
        // Each leaf supplies 16 characters in EAX, EBX, ECX and EDX order, which fills the 48
        // bytes exactly.
        std::memcpy(brand + i * 16, registers.data(), 16);
    }
    // The text may take all 48 bytes without a closing zero, so the length search is bounded by
    // the buffer.
    return QString::fromLatin1(brand, static_cast<int>(qstrnlen(brand, sizeof brand)));
}

QString LuUtils::cpuVendor()
{
    const std::array<quint32, 4> registers = cpuid(0, 0);
    char vendor[12];
    // The twelve letters are spread over EBX, EDX and ECX in that order, not in register order,
    // hence the indexes 1, 3, 2.
    std::memcpy(vendor, &registers[1], 4);
    std::memcpy(vendor + 4, &registers[3], 4);
    std::memcpy(vendor + 8, &registers[2], 4);
    return QString::fromLatin1(vendor, 12);
}

// Blocks the calling thread for about 50 ms. The figure is the rate of the timestamp counter, and
// a sleep that runs over makes it too high.
int LuUtils::cpuSpeedMHz()
{
    const quint64 start = LuSystemInfo::timestampCounter();
    QThread::msleep(50);
    const quint64 end = LuSystemInfo::timestampCounter();
    // 50 ms are 50000 microseconds, and ticks per microsecond equal MHz: 150000000 ticks give
    // 3000.
    return static_cast<int>((end - start) / 50000);
}

std::array<quint32, 4> LuUtils::cpuid(quint32 leaf, quint32 subleaf)
{
    return LuSystemInfo::cpuid(leaf, subleaf);
}
