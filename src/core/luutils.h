#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>

class QColor;
class QPainter;
class QPainterPath;
class QPixmap;
class QPointF;

// The client's common functions: all static, without state of their own apart from the kept font
// families and processor text. Functions that need the machine (commands, processes, the clock,
// the system report's figures) go through the layer in platform/system.
class LuUtils {
public:
    // The seven numerals for 0 to 6.
    static const QStringList s_chineseNumerals;
    // The request-signing secret (a setting, see LuServerSettings::signingSecret).
    static QString signingSecret();
    // The fixed text that precedes the inner digest in a request signature.
    static const QString s_signatureLabel;

    // Texts of times, durations and dates.
    static QString millisecondsToTimeText(int ms);
    static QString currentDateTimeText();
    static QString currentShortDateTimeText();
    static QString toShortDateTimeText(const QString& dateTime);
    static QString toMonthDayTimeText(const QString& dateTime);
    static QString dateText(int year, int month, int day, const QString& separator);
    static QString fileCreatedText(const QString& path);
    static QString fileModifiedText(const QString& path);
    static bool isLeapYear(int year);
    // 0 for a month outside 1 to 12.
    static int daysInMonth(int year, int month);
    // 0 Sunday to 6 Saturday. Outside 2000 to 2099 from QDate; -1 there for a date that does not exist.
    static int weekday(int year, int month, int day);
    // Sets the system clock from the service's time "yyyy-MM-dd HH:mm:ss" (UTC+8) when the local
    // clock is more than 60 s off.
    static void syncSystemClock(const QString& serverTime);

    // User texts and small conversions.
    static QString verifyCodeErrorText(int code);
    static QString chineseNumeral(int n);
    static QString colorToRgbaText(const QColor& color);
    static QString removeNumbers(const QString& text);
    static float toFloat(const QString& text);
    static QString nullToEmpty(const QString& text);

    // Digests and signatures.
    static QString md5Hex(const QString& text);
    // 32 upper-case hexadecimal digits; a file that cannot be read hashes as empty content.
    static QByteArray fileMd5Hex(const QString& path);
    static QString requestSignature(const QStringList& parameters);

    // Fonts and drawing (GUI thread).
    static QString loadFontFamily(const QString& fontFile);
    static QString pixelFontFamily();
    static QString pingFangFontFamily();
    // Lets the type faces that the screens name ("Microsoft YaHei", "PingFang") fall back to the
    // CJK face installed with the program's packages, before any text is laid out.
    static void substituteUiFonts();
    static void splitTextToLines(QPainter* painter, const QString& text, int width, QStringList& lines);
    static bool drawQrCode(const QString& text, QPixmap& pixmap);
    static void capsulePath(
        QPainterPath& path, const QPointF& from, const QPointF& to, double fromDiameter, double toDiameter);
    static QPixmap roundedPixmap(const QPixmap& pixmap, int radius);

    // Files and folders.
    // Removes the folder's tree. Symbolic links are removed as entries and never followed; no
    // folder above the given one is removed.
    static bool removeDirectory(const QString& path);
    static QString readmeAppVersion();
    static QString readmeAppUpdateTime();
    static QString appConfigDir();

    // The machine.
    static QString windowsVersionText();
    static QString macAddress();
    static QString machineCode();
    static bool pingHost(const QString& host);
    static int processCount(const QString& imageName);
    static bool killProcess(const QString& imageName);

    // System report.
    static QString systemInformation();
    static QString osText();
    static QString cpuText();
    static QString memoryText();
    static int diskFreeGigabytes(const QString& drivePath);
    static QString cpuBrand();
    static QString cpuVendor();
    static int cpuSpeedMHz();
    // EAX, EBX, ECX, EDX of CPUID for the leaf and subleaf.
    static std::array<quint32, 4> cpuid(quint32 leaf, quint32 subleaf);
};
