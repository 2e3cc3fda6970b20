/*
 * Checks the text that LuUtils builds about the machine, matching its form with regular
 * expressions and its figures with other sources such as QStorageInfo and /proc/meminfo. The
 * pattern pieces at the top are joined into the shape of the whole report, with anchors so that
 * nothing extra can slip in. The three report slots depend on their order: first no device test
 * has passed, then one has and the names are stored, and last the flag is cleared while the names
 * stay.
 */
#include "core/lustudentsettings.h"
#include "core/luutils.h"
#include "platform/system/lusysteminfo.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QSysInfo>
#include <QtTest>

namespace {
// Ends in two separators: osText() supplies one and the report adds another. s_memory ends the
// same way.
const QString s_os = QStringLiteral("系统名称:(?<os>.*) 系统版本号:(?<major>\\d+)\\.(?<minor>\\d+), , ");
const QString s_cpu = QStringLiteral("cpu型号:(?<cpu>[^,]*), ");
const QString s_memory
    = QStringLiteral("物理内存使用率:(?<load>\\d+), 物理内存总量:(?<total>\\d+)MB, 可用的物理内存:(?<avail>\\d+)MB, "
                     "虚拟内存总量:(?<vtotal>\\d+)MB, 可用的虚拟内存:(?<vavail>\\d+)MB, , ");
// One or more drive entries. A path matches up to the first comma, so the separators between
// entries are not swallowed.
const QString s_drives = QStringLiteral("(?<drives>(?:[^,]+可用空间:\\d+GB, )+)");
} // namespace

class TstLuSystemInfo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void reportWithoutDevices();
    void reportWithDevices();
    void reportAfterFailedDeviceTest();
    void osText();
    void memoryFigures();
    void diskFree();
    void processor();
};

void TstLuSystemInfo::initTestCase()
{
    // Every test runs in its own HOME: no device test has passed yet.
    QVERIFY(!LuStudentSettings::deviceTestSuccess());
}

void TstLuSystemInfo::reportWithoutDevices()
{
    const QString report = LuUtils::systemInformation();
    const QRegularExpression shape(QStringLiteral("^") + s_os + s_cpu + s_memory + s_drives + QStringLiteral("$"));
    const QRegularExpressionMatch match = shape.match(report);
    QVERIFY2(match.hasMatch(), qPrintable(report));
    QVERIFY(!report.contains(QStringLiteral("摄像头:")));
    QCOMPARE(match.captured(QStringLiteral("os")), QSysInfo::prettyProductName());
    // The group holds the text after the label, so the label is put back before comparing with
    // cpuText().
    QCOMPARE(QStringLiteral("cpu型号:") + match.captured(QStringLiteral("cpu")), LuUtils::cpuText());

    // One entry per drive of QDir::drives(), in that order, with the root path as Qt writes it.
    QString drives;
    const QFileInfoList roots = QDir::drives();
    // The free space changes from moment to moment, so the digits stay a pattern while the path
    // and the order are fixed.
    for (const QFileInfo& root : roots)
        drives += root.filePath() + QStringLiteral("可用空间:\\d+GB, ");
    QVERIFY(QRegularExpression(QStringLiteral("^") + drives + QStringLiteral("$"))
                .match(match.captured(QStringLiteral("drives")))
                .hasMatch());
    QVERIFY(match.captured(QStringLiteral("drives")).startsWith(QStringLiteral("/可用空间:")));
}

void TstLuSystemInfo::reportWithDevices()
{
    LuStudentSettings::setCameraName(QStringLiteral("USB Camera (046d:0825)"));
    LuStudentSettings::setMicrophoneName(QStringLiteral("Mic 麦克风"));
    // NULL is stored as ordinary text and must appear in the report as such.
    LuStudentSettings::setSpeakerName(QStringLiteral("NULL"));
    LuStudentSettings::setDeviceTestSuccess(true);

    const QString report = LuUtils::systemInformation();
    // The brackets in the camera's name are escaped, or they would be read as a group. The devices
    // follow the drives in the order camera, microphone, speaker.
    const QRegularExpression shape(QStringLiteral("^") + s_os + s_cpu + s_memory + s_drives
        + QStringLiteral("摄像头:USB Camera \\(046d:0825\\), 麦克风:Mic 麦克风, 扬声器:NULL, $"));
    QVERIFY2(shape.match(report).hasMatch(), qPrintable(report));
}

void TstLuSystemInfo::reportAfterFailedDeviceTest()
{
    // The names from the slot before are still stored, so it is the flag alone that keeps them out
    // of the report.
    LuStudentSettings::setDeviceTestSuccess(false);
    const QString report = LuUtils::systemInformation();
    // The report must end with the last drive entry, whose text closes with these characters.
    QVERIFY2(report.endsWith(QStringLiteral("GB, ")), qPrintable(report));
    QVERIFY(!report.contains(QStringLiteral("摄像头:")));
}

void TstLuSystemInfo::osText()
{
    const QString text = LuUtils::osText();
    QVERIFY(text.endsWith(QStringLiteral(", ")));
    // The number comes from the kernel: a kernel version of 5.15.0-91 gives the captures 5 and 15
    // and the text 5.15, next to the product name of the system.
    const QRegularExpressionMatch version
        = QRegularExpression(QStringLiteral("^(\\d+)\\.(\\d+)")).match(QSysInfo::kernelVersion());
    QVERIFY(version.hasMatch());
    QCOMPARE(text,
        QStringLiteral("系统名称:") + QSysInfo::prettyProductName() + QStringLiteral(" 系统版本号:")
            + version.captured(1) + QLatin1Char('.') + version.captured(2) + QStringLiteral(", "));
}

void TstLuSystemInfo::memoryFigures()
{
    // memoryText() ends in one separator where s_memory has two, so the last two characters, a
    // comma and a blank, are cut from the pattern.
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("^") + s_memory.left(s_memory.size() - 2) + QStringLiteral("$"))
              .match(LuUtils::memoryText());
    QVERIFY2(match.hasMatch(), qPrintable(LuUtils::memoryText()));
    const int load = match.captured(QStringLiteral("load")).toInt();
    const qint64 total = match.captured(QStringLiteral("total")).toLongLong();
    const qint64 avail = match.captured(QStringLiteral("avail")).toLongLong();
    const qint64 vtotal = match.captured(QStringLiteral("vtotal")).toLongLong();
    const qint64 vavail = match.captured(QStringLiteral("vavail")).toLongLong();
    QVERIFY(load >= 0 && load <= 100);
    QVERIFY(total > 0);
    QVERIFY(avail <= total);
    QVERIFY(vtotal > 0);
    QVERIFY(vavail < vtotal);

    // The physical total is MemTotal of /proc/meminfo in whole MB.
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    QVERIFY(meminfo.open(QIODevice::ReadOnly));
    // simplified() folds the run of blanks after the label. Without it, split() would give empty
    // parts and at(1) would not be the number.
    const QByteArray first = meminfo.readLine().simplified();
    QVERIFY(first.startsWith("MemTotal:"));
    // The file counts in kB: 16384000 kB gives 16384000 / 1024 = 16000 MB, with any remainder
    // dropped.
    QCOMPARE(total, first.split(' ').at(1).toLongLong() / 1024);

    const LuMemoryStatus status = LuSystemInfo::memoryStatus();
    QVERIFY(status.availableVirtual + 1024 * 1024 < status.totalVirtual);
}

void TstLuSystemInfo::diskFree()
{
    const QStorageInfo root(QStringLiteral("/"));
    const int expected = static_cast<int>(root.bytesFree() / 1024 / 1024 / 1024);
    // The two readings are taken at different moments. Free space that drops from 41.0 to 40.9 GB
    // between them changes the whole number by one, so one is tolerated.
    QVERIFY(qAbs(LuUtils::diskFreeGigabytes(QStringLiteral("/")) - expected) <= 1);
    // Must come before the call that logs. It also makes the test fail if the message does not
    // appear.
    QTest::ignoreMessage(QtDebugMsg, "ERROR: Call to GetDiskFreeSpaceEx() failed.");
    // A path that does not exist gives 0, the same figure as a full disk.
    QCOMPARE(LuUtils::diskFreeGigabytes(QStringLiteral("/no/such/drive")), 0);
}

void TstLuSystemInfo::processor()
{
#if defined(__x86_64__) || defined(__i386__)
    // /proc/cpuinfo may be made up by a virtual machine or a sandbox, so the texts are checked for
    // their form rather than compared with it.
    const QRegularExpression printable(QStringLiteral("^[\\x20-\\x7e]*$"));
    const QString vendor = LuUtils::cpuVendor();
    // CPUID leaf 0 returns the vendor text in three registers of four bytes, which makes 12
    // characters.
    QCOMPARE(vendor.size(), 12);
    QVERIFY2(printable.match(vendor).hasMatch(), qPrintable(vendor));
    const std::array<quint32, 4> leaf0 = LuUtils::cpuid(0, 0);
    // Element 1 of the array is EBX, which holds the first four characters of the vendor text.
    QCOMPARE(vendor.toLatin1().left(4), QByteArray(reinterpret_cast<const char*>(&leaf0[1]), 4));

    const QString brand = LuUtils::cpuBrand();
    // The brand text is made of three CPUID leaves of 16 bytes, so it has at most 48 characters.
    QVERIFY(brand.size() <= 48);
    QVERIFY2(printable.match(brand).hasMatch(), qPrintable(brand));
    // Leaf 0x80000000 reports the highest extended leaf. The brand text needs leaves up to
    // 0x80000004, so a processor below that may give an empty one.
    if (LuUtils::cpuid(0x80000000, 0)[0] >= 0x80000004)
        QVERIFY(!brand.trimmed().isEmpty());
    QCOMPARE(LuUtils::cpuText(), QStringLiteral("cpu型号:") + brand);
    QVERIFY(leaf0[0] >= 1); // the highest basic leaf

    const int mhz = LuUtils::cpuSpeedMHz();
    // Wide limits that mainly check the unit: a 3 GHz processor gives 3000, while 3 or a figure in
    // Hz would fall outside.
    QVERIFY2(mhz > 100 && mhz < 10000, qPrintable(QString::number(mhz)));
#else
    QSKIP("CPUID and the time-stamp counter exist on x86 only");
#endif
}

QTEST_MAIN(TstLuSystemInfo)
#include "tst_lusysteminfo.moc"
