/*
 * Checks that the server addresses come from LuServer.ini in the working folder, from the group
 * that its ServerModel selects, with built-in values when there is no file. It also checks which
 * addresses count as secure. The shared state is the working folder and that one file: a test
 * writes it with writeServerIni and reads it through the static functions of LuServerSettings, and
 * cleanup removes it after each test. The program therefore has to run in a writable folder whose
 * own LuServer.ini may be overwritten and deleted.
 */
#include "core/luserversettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Writes LuServer.ini in the working folder: one endpoint set per group and, unless model is
// empty, "App/ServerModel".
void writeServerIni(const QString& model)
{
    QFile file(QDir::current().filePath(QStringLiteral("LuServer.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray ini;
    // Only a null string leaves the [App] section out; an empty string that isn't null would write
    // the key without a value.
    if (!model.isNull())
        ini += "[App]\nServerModel=" + model.toUtf8() + "\n\n";
    for (const char* group : { "TestServerInfo", "ReleaseServerInfo", "GrapServerInfo" }) {
        const QByteArray name(group);
        ini += "[" + name + "]\n";
        ini += "serverApi=https://api." + name.toLower() + ".example.com\n";
        ini += "serverWebSocket=wss://ws." + name.toLower() + ".example.com/ws\n";
        ini += "serverPurchase=https://pay." + name.toLower() + ".example.com\n";
        ini += "serverSchedule=https://schedule." + name.toLower() + ".example.com\n\n";
    }
    file.write(ini);
    file.close();
    // A fresh modification time for every write: QSettings re-reads a file when its size or time
    // changed, and two writes of a test can fall within one tick of the file system's clock.
    static int s_writes = 0;
    // The time is set only after the content was written and the file closed, since a later write
    // would replace it with the current time. setFileTime() needs an open file, and ReadWrite
    // opens it without emptying it.
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The counter grows with each write, so the first file is dated 1 s ahead and the second 2 s
    // ahead; they differ even when written within the same instant.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(++s_writes), QFileDevice::FileModificationTime));
}
} // namespace

class TstLuServerSettings : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void groupSelection_data();
    void groupSelection();
    void noFileGivesDefaults();
    void editTakesEffectAtNextRead();
    void setServerModelWritesTheFile();
    void workingFolderChosenAtEachRead();
    void secureEndpoints_data();
    void secureEndpoints();
};

// Runs after failed tests too, so a file left behind can't reach noFileGivesDefaults. It looks in
// the folder that is current at that moment.
void TstLuServerSettings::cleanup()
{
    QFile::remove(QDir::current().filePath(QStringLiteral("LuServer.ini")));
}

void TstLuServerSettings::groupSelection_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("expectedModel");
    QTest::addColumn<QString>("group");
    // A null model writes no ServerModel, which then reads as 1. In these rows 1 selects the
    // release group and 2 the Grap group; any other number falls to the test group.
    QTest::newRow("none") << QString() << 1 << QStringLiteral("ReleaseServerInfo");
    QTest::newRow("0") << QStringLiteral("0") << 0 << QStringLiteral("TestServerInfo");
    QTest::newRow("1") << QStringLiteral("1") << 1 << QStringLiteral("ReleaseServerInfo");
    QTest::newRow("2") << QStringLiteral("2") << 2 << QStringLiteral("GrapServerInfo");
    QTest::newRow("3") << QStringLiteral("3") << 3 << QStringLiteral("TestServerInfo");
    QTest::newRow("-1") << QStringLiteral("-1") << -1 << QStringLiteral("TestServerInfo");
    // Text that isn't a number reads as 0 and so selects the test group, not the release group
    // that a missing key gives.
    QTest::newRow("not a number") << QStringLiteral("release") << 0 << QStringLiteral("TestServerInfo");
}

void TstLuServerSettings::groupSelection()
{
    QFETCH(QString, model);
    QFETCH(int, expectedModel);
    QFETCH(QString, group);
    writeServerIni(model);
    QCOMPARE(LuServerSettings::serverModel(), expectedModel);
    QCOMPARE(LuServerSettings::serverGroup(), group);
    const QString lower = group.toLower();
    QCOMPARE(LuServerSettings::serverApi(), QStringLiteral("https://api.%1.example.com").arg(lower));
    QCOMPARE(LuServerSettings::serverWebSocket(), QStringLiteral("wss://ws.%1.example.com/ws").arg(lower));
    QCOMPARE(LuServerSettings::serverPurchase(), QStringLiteral("https://pay.%1.example.com").arg(lower));
    QCOMPARE(LuServerSettings::serverSchedule(), QStringLiteral("https://schedule.%1.example.com").arg(lower));
}

void TstLuServerSettings::noFileGivesDefaults()
{
    QVERIFY(!QFile::exists(QStringLiteral("LuServer.ini")));
    QCOMPARE(LuServerSettings::serverModel(), 1);
    QCOMPARE(LuServerSettings::serverGroup(), QStringLiteral("ReleaseServerInfo"));
    QVERIFY(!LuServerSettings::serverApi().isEmpty());
    QVERIFY(!LuServerSettings::serverWebSocket().isEmpty());
    QVERIFY(!LuServerSettings::serverPurchase().isEmpty());
    QVERIFY(!LuServerSettings::serverSchedule().isEmpty());
    QVERIFY(LuServerSettings::isSecureEndpoint(LuServerSettings::serverApi()));
    QVERIFY(LuServerSettings::isSecureEndpoint(LuServerSettings::serverWebSocket()));
    // Only the length is checked, so changing the built-in value to another of four characters
    // doesn't fail here.
    QCOMPARE(LuServerSettings::signingSecret().size(), 4);
}

void TstLuServerSettings::editTakesEffectAtNextRead()
{
    writeServerIni(QStringLiteral("1"));
    QCOMPARE(LuServerSettings::serverGroup(), QStringLiteral("ReleaseServerInfo"));
    // Both versions have the same length, as only "1" becomes "2". The new modification time is
    // all that tells QSettings to read the file again.
    writeServerIni(QStringLiteral("2"));
    QCOMPARE(LuServerSettings::serverGroup(), QStringLiteral("GrapServerInfo"));
}

void TstLuServerSettings::setServerModelWritesTheFile()
{
    writeServerIni(QString());
    // The file has no [App] section yet, so the call has to add it while keeping the groups; the
    // address checked below still comes from the file.
    LuServerSettings::setServerModel(0);
    QCOMPARE(LuServerSettings::serverModel(), 0);
    QCOMPARE(LuServerSettings::serverApi(), QStringLiteral("https://api.testserverinfo.example.com"));
    QFile file(QStringLiteral("LuServer.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Reads the file directly, past QSettings, to show that the value has reached the disk and
    // isn't just held in memory.
    QVERIFY(file.readAll().contains("ServerModel=0"));
}

void TstLuServerSettings::workingFolderChosenAtEachRead()
{
    // The file of the working folder of the moment: another folder gives its own file, or none.
    const QString start = QDir::currentPath();
    QTemporaryDir other;
    QVERIFY(other.isValid());
    writeServerIni(QStringLiteral("2"));
    QCOMPARE(LuServerSettings::serverGroup(), QStringLiteral("GrapServerInfo"));
    QVERIFY(QDir::setCurrent(other.path()));
    // The new folder has no file, so the built-in model 1 applies; the 2 from the first folder
    // must not linger.
    QCOMPARE(LuServerSettings::serverGroup(), QStringLiteral("ReleaseServerInfo"));
    // Goes to the temporary folder, since writeServerIni uses the working folder of the moment.
    writeServerIni(QStringLiteral("0"));
    QCOMPARE(LuServerSettings::serverApi(), QStringLiteral("https://api.testserverinfo.example.com"));
    // Back to the first folder before the temporary one is deleted at the end of the test, and so
    // that cleanup looks in the right place. The file there still says 2.
    QVERIFY(QDir::setCurrent(start));
    QCOMPARE(LuServerSettings::serverApi(), QStringLiteral("https://api.grapserverinfo.example.com"));
    // Removed: the built-in values again.
    QVERIFY(QFile::remove(QStringLiteral("LuServer.ini")));
    QCOMPARE(LuServerSettings::serverModel(), 1);
}

// https and wss are accepted for any host, http and ws only for this machine itself. A private
// network address isn't enough, and another scheme such as ftp is refused even for loopback.
void TstLuServerSettings::secureEndpoints_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("secure");
    QTest::newRow("https") << QStringLiteral("https://api.example.com") << true;
    QTest::newRow("wss") << QStringLiteral("wss://ws.example.com/ws") << true;
    QTest::newRow("http loopback") << QStringLiteral("http://127.0.0.1:18080") << true;
    QTest::newRow("ws localhost") << QStringLiteral("ws://localhost:18081/ws") << true;
    QTest::newRow("http ipv6 loopback") << QStringLiteral("http://[::1]:8080") << true;
    QTest::newRow("http remote") << QStringLiteral("http://api.example.com") << false;
    QTest::newRow("ws private") << QStringLiteral("ws://192.168.1.2/ws") << false;
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1") << false;
    QTest::newRow("empty") << QString() << false;
}

void TstLuServerSettings::secureEndpoints()
{
    QFETCH(QString, url);
    QFETCH(bool, secure);
    QCOMPARE(LuServerSettings::isSecureEndpoint(url), secure);
}

QTEST_GUILESS_MAIN(TstLuServerSettings)
#include "tst_luserversettings.moc"
