/*
 * Saves settings through the LuStudentSettings accessors, then checks both what they return and
 * what has reached the disk, by opening the INI file directly and by searching the user's profile
 * folders for clear text. The slots share one settings file that is not reset between them, so
 * their order matters: the check of the defaults needs a profile without that file. The program
 * also serves as its own child process. Started with one of two print arguments, main writes one
 * accessor's value to standard output and exits, which shows whether a value can be read without
 * the memory of the process that saved it.
 */
#include "core/lupathmanager.h"
#include "core/lustudentsettings.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <cstdio>
#include <memory>

#include "support/fulldisk.h"

namespace {
// valueInNewProcess passes one of these and main compares its argument with them. A text that main
// does not know would start the test run in the child instead of printing a value.
const char* const s_printTokenArgument = "--print-access-token";
const char* const s_printPasswordArgument = "--print-user-password";

// Every file below the folders of the user's profile that holds the bytes.
QStringList filesContaining(const QByteArray& needle)
{
    // A file below two of the roots, for example when XDG_CONFIG_HOME lies inside HOME, is listed
    // twice. The callers compare with an empty list, so duplicates do not matter to them.
    QStringList found;
    const QStringList roots { qEnvironmentVariable("HOME"), qEnvironmentVariable("XDG_CONFIG_HOME"),
        qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("XDG_CACHE_HOME") };
    for (const QString& root : roots) {
        if (root.isEmpty())
            continue;
        // Hidden is needed because profile folders such as .config begin with a dot. NoSymLinks
        // leaves out links, so the search reads the files themselves.
        QDirIterator it(
            root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            // The match is on raw bytes, so a value is found where it is stored in the same
            // encoding as the needle. A file that cannot be opened is passed over without a
            // message.
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
                found.append(path);
        }
    }
    return found;
}

// Runs this test program again as a new process that prints one accessor's value.
QString valueInNewProcess(const char* argument)
{
    // The child shares the disk with this process but none of its memory, so a value or key that
    // was merely cached here cannot reach it.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(argument) });
    // Failure comes back as a text in angle brackets. The caller's comparison then fails and shows
    // the child's error output, and a failed child is not mistaken for an empty value.
    if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return QStringLiteral("<child failed: %1>").arg(QString::fromLocal8Bit(child.readAllStandardError()));
    return QString::fromUtf8(child.readAllStandardOutput());
}

// Changes one character in the middle of the stored text to another character of the same kind.
QString tampered(const QString& stored)
{
    // The text must not be empty, because one character is read from it. The callers check for
    // more than 8 characters first.
    QString changed = stored;
    // Picks a place a little past the middle when there is room. For 20 characters that is 10 + 3
    // = 13; for 6 characters 3 + 3 is already the end, so index 3 is taken.
    const int at = stored.size() / 2 + 3 < stored.size() ? stored.size() / 2 + 3 : stored.size() / 2;
    const QChar c = changed.at(at);
    // Each branch gives a different character: A becomes B, 0 becomes 1, another digit becomes 0,
    // and whatever is left becomes A. So the result differs from the input.
    changed[at] = c == QLatin1Char('A')
        ? QLatin1Char('B')
        : (c.isDigit() ? (c == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0')) : QLatin1Char('A'));
    return changed;
}
} // namespace

class TstLuStudentSettings : public QObject {
    Q_OBJECT

private slots:
    // Has to stay the first slot, since those after it create the settings file that must not
    // exist here.
    void defaultsWithoutFile();
    void roundTrips();
    void deviceNameNullIsText();
    void tokenNeverInTheClear();
    void tokenReadInNewProcess();
    void passwordSealedToo();
    void tamperedValueReadsEmpty();
    void emptyTokenStaysEmpty();
    void settingsFileIsPrivate();
    void numberOfAnEarlierVersionReads();
    void brokenKeyIsReplaced_data();
    void brokenKeyIsReplaced();
    void failedWritesAreReported_data();
    void failedWritesAreReported();
};

void TstLuStudentSettings::defaultsWithoutFile()
{
    // A settings file left in the profile by an earlier run stops the test here, before its values
    // could be taken for defaults.
    QVERIFY(!QFileInfo::exists(LuPathManager::instance()->settingsFilePath()));
    QCOMPARE(LuStudentSettings::userId(), -1);
    QCOMPARE(LuStudentSettings::accessToken(), QString());
    QCOMPARE(LuStudentSettings::userName(), QString());
    QCOMPARE(LuStudentSettings::userPassword(), QString());
    QCOMPARE(LuStudentSettings::loginTime(), QString());
    // Several defaults differ from zero or false: userId is -1, closeAppStatus is 1, and both
    // guideFlag and checkEquipmentFlag are true.
    QCOMPARE(LuStudentSettings::closeAppStatus(), 1);
    QCOMPARE(LuStudentSettings::guideFlag(), true);
    QCOMPARE(LuStudentSettings::checkEquipmentFlag(), true);
    QCOMPARE(LuStudentSettings::deviceTestSuccess(), false);
    QCOMPARE(LuStudentSettings::cameraName(), QString());
    QCOMPARE(LuStudentSettings::microphoneName(), QString());
    QCOMPARE(LuStudentSettings::speakerName(), QString());
    QCOMPARE(LuStudentSettings::networkName(), QString());
    QCOMPARE(LuStudentSettings::testMode(), false);
    QVERIFY(LuPathManager::instance()->settingsFilePath().endsWith(QStringLiteral("/LuStudent.ini")));
}

void TstLuStudentSettings::roundTrips()
{
    // The values differ from the defaults, for example closeAppStatus 0 instead of 1 and guideFlag
    // false instead of true, so a setter that stored nothing would be noticed.
    LuStudentSettings::setUserId(1234);
    LuStudentSettings::setUserName(QStringLiteral("13812345678"));
    LuStudentSettings::setLoginTime(QStringLiteral("2019-03-05 14:02:11"));
    LuStudentSettings::setCloseAppStatus(0);
    LuStudentSettings::setGuideFlag(false);
    LuStudentSettings::setCheckEquipmentFlag(false);
    LuStudentSettings::setNetworkName(QStringLiteral("NetworkGood"));
    LuStudentSettings::setTestMode(true);
    QCOMPARE(LuStudentSettings::userId(), 1234);
    QCOMPARE(LuStudentSettings::userName(), QStringLiteral("13812345678"));
    QCOMPARE(LuStudentSettings::loginTime(), QStringLiteral("2019-03-05 14:02:11"));
    QCOMPARE(LuStudentSettings::closeAppStatus(), 0);
    QCOMPARE(LuStudentSettings::guideFlag(), false);
    QCOMPARE(LuStudentSettings::checkEquipmentFlag(), false);
    QCOMPARE(LuStudentSettings::networkName(), QStringLiteral("NetworkGood"));
    QCOMPARE(LuStudentSettings::testMode(), true);

    // The keys of the Part, in the INI file.
    QSettings ini(LuPathManager::instance()->settingsFilePath(), QSettings::IniFormat);
    // The codec has to be set right after construction, before a value is read, or text outside
    // ASCII may be decoded wrongly.
    ini.setIniCodec("UTF-8");
    // Reading past the accessors pins the key names, odd spellings included. A getter and setter
    // that both moved to another key would still pass the round trip above but fail here.
    QCOMPARE(ini.value(QStringLiteral("UserInfo/userId")).toInt(), 1234);
    // The telephone number is sealed like the token.
    QVERIFY(!ini.value(QStringLiteral("UserInfo/userName")).toString().isEmpty());
    QCOMPARE(filesContaining(QByteArrayLiteral("13812345678")), QStringList());
    QCOMPARE(ini.value(QStringLiteral("App/CloseAppStatus")).toInt(), 0);
    QCOMPARE(ini.value(QStringLiteral("loginLu/setGuideFlag")).toBool(), false);
    QCOMPARE(ini.value(QStringLiteral("loginLu/CheckEquipmentFlag")).toBool(), false);
    QCOMPARE(ini.value(QStringLiteral("DeviceTest/NetworkName")).toString(), QStringLiteral("NetworkGood"));
    QCOMPARE(ini.value(QStringLiteral("App/test")).toBool(), true);
}

void TstLuStudentSettings::deviceNameNullIsText()
{
    // The four letters NULL are an ordinary value here and must not be turned into an empty
    // string.
    LuStudentSettings::setCameraName(QStringLiteral("NULL"));
    QCOMPARE(LuStudentSettings::cameraName(), QStringLiteral("NULL"));
    LuStudentSettings::setDeviceTestSuccess(true);
    QCOMPARE(LuStudentSettings::deviceTestSuccess(), true);
}

void TstLuStudentSettings::tokenNeverInTheClear()
{
    const QString token = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.tok-SECRET-8d3f1a");
    LuStudentSettings::setAccessToken(token);
    QCOMPARE(LuStudentSettings::accessToken(), token);

    // A separate QSettings object shows the stored form, which the accessor hides by unsealing it.
    QSettings ini(LuPathManager::instance()->settingsFilePath(), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    const QString stored = ini.value(QStringLiteral("UserInfo/AccessToken")).toString();
    QVERIFY(!stored.isEmpty());
    QVERIFY(!stored.contains(token));

    QCOMPARE(filesContaining(token.toUtf8()), QStringList());
    // The part after the dot is searched for by itself, so a form that stored the token in pieces
    // would be found as well.
    QCOMPARE(filesContaining(QByteArrayLiteral("tok-SECRET-8d3f1a")), QStringList());
}

void TstLuStudentSettings::tokenReadInNewProcess()
{
    const QString token = QStringLiteral("token-for-the-next-run-42");
    LuStudentSettings::setAccessToken(token);
    // A token sealed with a key that lived only in this process's memory would pass the check in
    // the same process but fail here.
    QCOMPARE(valueInNewProcess(s_printTokenArgument), token);
    QCOMPARE(filesContaining(token.toUtf8()), QStringList());
}

void TstLuStudentSettings::passwordSealedToo()
{
    // The password has 18 characters but 22 bytes in UTF-8, because four letters take two bytes
    // each. Any step that used a narrower encoding or mixed up the two lengths would change it.
    const QString password = QStringLiteral("pässwörd-Ünïcode-9");
    LuStudentSettings::setUserPassword(password);
    QCOMPARE(LuStudentSettings::userPassword(), password);
    QCOMPARE(valueInNewProcess(s_printPasswordArgument), password);
    QCOMPARE(filesContaining(password.toUtf8()), QStringList());
}

void TstLuStudentSettings::tamperedValueReadsEmpty()
{
    LuStudentSettings::setAccessToken(QStringLiteral("token-to-tamper-with"));
    LuStudentSettings::setUserPassword(QStringLiteral("password-to-tamper-with"));
    {
        // The block ends the life of this QSettings object before the accessors read, so its
        // changes are in the file by then.
        QSettings ini(LuPathManager::instance()->settingsFilePath(), QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        const QString token = ini.value(QStringLiteral("UserInfo/AccessToken")).toString();
        const QString password = ini.value(QStringLiteral("UserInfo/UserPasswd")).toString();
        // Guards tampered(), which needs a character to change, and shows that both values were
        // really stored.
        QVERIFY(token.size() > 8 && password.size() > 8);
        ini.setValue(QStringLiteral("UserInfo/AccessToken"), tampered(token));
        ini.setValue(QStringLiteral("UserInfo/UserPasswd"), tampered(password));
        ini.sync();
        QVERIFY(ini.value(QStringLiteral("UserInfo/AccessToken")).toString() != token);
    }
    // A damaged value reads like one that was not saved: empty, with no garbled text and no error
    // for the caller.
    QCOMPARE(LuStudentSettings::accessToken(), QString());
    QCOMPARE(LuStudentSettings::userPassword(), QString());
    // The child must also exit normally, since a failure would give the angle-bracket text instead
    // of an empty one.
    QCOMPARE(valueInNewProcess(s_printTokenArgument), QString());

    // A value in some other form (for example clear text put in by hand) reads as empty too.
    {
        QSettings ini(LuPathManager::instance()->settingsFilePath(), QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        ini.setValue(QStringLiteral("UserInfo/AccessToken"), QStringLiteral("plain-token"));
    }
    QCOMPARE(LuStudentSettings::accessToken(), QString());
}

void TstLuStudentSettings::emptyTokenStaysEmpty()
{
    // Stores a value first, so that the empty one has something to replace.
    LuStudentSettings::setAccessToken(QStringLiteral("something"));
    LuStudentSettings::setAccessToken(QString());
    QCOMPARE(LuStudentSettings::accessToken(), QString());
    QSettings ini(LuPathManager::instance()->settingsFilePath(), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    // An absent key and an empty value both read as an empty string here, so either way of
    // clearing the token passes.
    QCOMPARE(ini.value(QStringLiteral("UserInfo/AccessToken")).toString(), QString());
}

void TstLuStudentSettings::settingsFileIsPrivate()
{
    LuStudentSettings::setAccessToken(QStringLiteral("private"));
    const QFileInfo ini(LuPathManager::instance()->settingsFilePath());
    // ReadOwner and its like are left out of the mask, because the owner's own permissions are not
    // restricted by this check.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QVERIFY(ini.exists());
    QCOMPARE(ini.permissions() & others, QFileDevice::Permissions());
    // The key kept beside the settings file is the user's alone as well.
    const QFileInfoList beside = ini.absoluteDir().entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : beside) {
        // The settings file was checked above. The loop takes in whatever other files lie in the
        // folder, hidden ones too, and names the one that fails.
        if (file.fileName() != ini.fileName())
            QVERIFY2((file.permissions() & others) == QFileDevice::Permissions(), qPrintable(file.fileName()));
    }
}

void TstLuStudentSettings::numberOfAnEarlierVersionReads()
{
    {
        QSettings ini(LuPathManager::instance()->settingsFilePath(), QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        ini.setValue(QStringLiteral("UserInfo/userName"), QStringLiteral("13900001111"));
    }
    // A user name that is not in sealed form is returned as it stands, while an access token in
    // clear text reads as empty (tamperedValueReadsEmpty). The two rules must be kept apart.
    QCOMPARE(LuStudentSettings::userName(), QStringLiteral("13900001111"));
    // Saved again, it is sealed.
    QVERIFY(LuStudentSettings::setUserName(LuStudentSettings::userName()));
    QCOMPARE(LuStudentSettings::userName(), QStringLiteral("13900001111"));
    // The sealed value has to replace the clear one, so the number may not remain anywhere in the
    // profile.
    QCOMPARE(filesContaining(QByteArrayLiteral("13900001111")), QStringList());
}

void TstLuStudentSettings::brokenKeyIsReplaced_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("link");
    // A power cut after the first sign-in can leave the key empty or short.
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("5 bytes") << QByteArray("12345") << false;
    // A valid key has 32 bytes, so 33 is just over the limit, as the 5 bytes above are under it.
    QTest::newRow("one byte too long") << QByteArray(33, 'k') << false;
    // The content has the right length of 32 bytes, so it is the link itself that makes this key
    // unacceptable.
    QTest::newRow("a link to another file") << QByteArray(32, 'd') << true;
}

void TstLuStudentSettings::brokenKeyIsReplaced()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, link);
    const QString folder = QFileInfo(LuPathManager::instance()->settingsFilePath()).absolutePath();
    const QString keyPath = folder + QStringLiteral("/LuStudent.key");
    const QString decoyPath = folder + QStringLiteral("/decoy");
    // Removing the old key first matters for both kinds of row: QFile::link fails when the name
    // exists, and writing through a leftover link would change the decoy instead.
    QFile::remove(keyPath);
    QFile::remove(decoyPath);
    {
        // In the link row the bytes go into the decoy, and the key's name becomes a link to it.
        // The block closes the file before it is read.
        QFile file(link ? decoyPath : keyPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    if (link)
        QVERIFY(QFile::link(decoyPath, keyPath));

    // Reading alone changes no key: the token sealed with the lost key reads as empty.
    QCOMPARE(LuStudentSettings::accessToken(), QString());
    // The key path is still of the kind that the test made, so the getter has not replaced a link
    // with a file.
    QCOMPARE(QFileInfo(keyPath).isSymLink(), link);

    // Sealing replaces the key first, so the token is saved and reads back, here and in the next run.
    const QString token = QStringLiteral("token-after-a-power-cut");
    QVERIFY(LuStudentSettings::setAccessToken(token));
    QCOMPARE(LuStudentSettings::accessToken(), token);
    QCOMPARE(valueInNewProcess(s_printTokenArgument), token);

    const QFileInfo key(keyPath);
    QVERIFY(!key.isSymLink());
    QCOMPARE(key.size(), 32);
    // Qt reports the rights of the file's owner and of the current user as separate flags, so both
    // pairs are taken out. Any bit that remains, execute included, fails the test.
    QCOMPARE(key.permissions()
            & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
        QFileDevice::Permissions());
    // No helper file named after the key, with a further ending, may remain once the key is
    // replaced.
    QCOMPARE(QDir(folder).entryList({ QStringLiteral("LuStudent.key.*") }, QDir::Files | QDir::Hidden), QStringList());
    if (link) {
        // What the link pointed to is left alone.
        QFile decoy(decoyPath);
        QVERIFY(decoy.open(QIODevice::ReadOnly));
        QCOMPARE(decoy.readAll(), content);
        QFile::remove(decoyPath);
    }
}

void TstLuStudentSettings::failedWritesAreReported_data()
{
    QTest::addColumn<bool>("full");
    QTest::newRow("full disk") << true;
    QTest::newRow("folder not writable") << false;
}

void TstLuStudentSettings::failedWritesAreReported()
{
    QFETCH(bool, full);
    // Known values are saved while writing still works. They are what the getters must return
    // after the failed attempts.
    QVERIFY(LuStudentSettings::setUserId(5));
    QVERIFY(LuStudentSettings::setAccessToken(QStringLiteral("token-before")));
    {
        // Both objects live in this block, so the one that was made is destroyed before the values
        // are read again below.
        std::unique_ptr<LuFullDisk> disk;
        std::unique_ptr<LuBlockedFolder> folder;
        if (full) {
            disk = std::make_unique<LuFullDisk>();
        } else {
            folder = std::make_unique<LuBlockedFolder>(
                QFileInfo(LuPathManager::instance()->settingsFilePath()).absolutePath());
            // Without this check, a folder that could still be written to would show up as a
            // confusing failure of the setters below.
            QVERIFY(folder->isBlocked());
        }
        QVERIFY(!LuStudentSettings::setAccessToken(QStringLiteral("token-not-saved")));
        QVERIFY(!LuStudentSettings::setUserId(6));
        QVERIFY(!LuStudentSettings::setUserName(QStringLiteral("13800138000")));
    }
    // Nothing half-written: the values before are whole.
    QCOMPARE(LuStudentSettings::accessToken(), QStringLiteral("token-before"));
    QCOMPARE(LuStudentSettings::userId(), 5);
    // The filter ends in a dot, so it matches leftovers such as LuStudent.ini.x but not the
    // settings file itself.
    QCOMPARE(QDir(QFileInfo(LuPathManager::instance()->settingsFilePath()).absolutePath())
                 .entryList(QDir::Files | QDir::Hidden)
                 .filter(QStringLiteral("LuStudent.ini.")),
        QStringList());
}

int main(int argc, char** argv)
{
    // Child modes: print one accessor's value of the settings that an earlier process wrote.
    if (argc == 2 && (qstrcmp(argv[1], s_printTokenArgument) == 0 || qstrcmp(argv[1], s_printPasswordArgument) == 0)) {
        // The child creates its application object before it calls the accessor, as the test run
        // does, so both processes work with the same Qt set-up.
        QCoreApplication app(argc, argv);
        const QString value = qstrcmp(argv[1], s_printTokenArgument) == 0 ? LuStudentSettings::accessToken()
                                                                          : LuStudentSettings::userPassword();
        const QByteArray bytes = value.toUtf8();
        // Writes the bytes without a line end, because valueInNewProcess compares the output as it
        // is. An empty value gives empty output and exit code 0.
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        return 0;
    }
    QCoreApplication app(argc, argv);
    TstLuStudentSettings test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lustudentsettings.moc"
