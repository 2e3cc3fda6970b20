#include "core/lustudentsettings.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>

#include "core/luinicache.h"
#include "core/lupathmanager.h"

namespace {
const QString s_sealPrefix = QStringLiteral("sealed1:");

QString settingsPath()
{
    return LuPathManager::instance()->settingsFilePath();
}

// The user id is read for every log entry and the token for every request: the file is read once
// and again when it changes (a write of any thread or process).
LuIniCache& settingsFile()
{
    static LuIniCache s_cache;
    return s_cache;
}

QVariant readValue(const QString& key, const QVariant& fallback)
{
    LuIniCache& cache = settingsFile();
    cache.setPath(settingsPath());
    return cache.value(key, fallback);
}

bool writeValue(const QString& key, const QVariant& value)
{
    const QString path = settingsPath();
    LuPathManager::makePrivateDir(QFileInfo(path).absolutePath());
    QSettings::Status status = QSettings::NoError;
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        const bool had = settings.contains(key);
        const QVariant previous = settings.value(key);
        settings.setValue(key, value);
        settings.sync();
        status = settings.status();
        if (status != QSettings::NoError) {
            // Qt keeps a change it could not write and shows it to later reads (and writes it with a
            // later change): the value that is on disk is put back in its place.
            if (had)
                settings.setValue(key, previous);
            else
                settings.remove(key);
            settings.sync();
        }
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    settingsFile().invalidate();
    return status == QSettings::NoError;
}

enum class KeyState { Whole, Missing, Unusable, Unreadable };

// Reads the 32-byte key. Unusable: a file that can never serve (empty or short after a power cut, a
// link, not a plain file of this user); Unreadable: a failure that may pass (no file descriptor
// left, an I/O error), which must not cost the key.
KeyState readKey(const QByteArray& path, QByteArray* key)
{
    // Never through a link, and never waiting on a pipe put in the key's place.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? KeyState::Missing : errno == ELOOP ? KeyState::Unusable : KeyState::Unreadable;
    KeyState state = KeyState::Unusable;
    struct stat info { };
    QByteArray bytes(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    if (::fstat(fd, &info) != 0) {
        state = KeyState::Unreadable;
    } else if (S_ISREG(info.st_mode) && info.st_uid == ::getuid() && info.st_size == bytes.size()) {
        ssize_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        state = got == bytes.size() ? KeyState::Whole : KeyState::Unreadable;
    }
    ::close(fd);
    if (state == KeyState::Whole)
        *key = bytes;
    return state;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    ssize_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

// Puts a new key in place whole or not at all: written and synced beside it under a unique name,
// then linked (a key made meanwhile by another copy wins) or renamed over a key that cannot serve.
bool writeNewKey(const QByteArray& path, bool replace)
{
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    QByteArray temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, key) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    bool placed = false;
    if (written && closed) {
        if (!replace && ::link(temp.constData(), path.constData()) == 0)
            placed = true;
        else if (!replace && errno == EEXIST)
            placed = true; // another copy made one: that key serves
        else
            placed = ::rename(temp.constData(), path.constData()) == 0;
    }
    ::unlink(temp.constData());
    if (placed) {
        // The name itself must survive a power cut too.
        const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
        const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
    }
    return placed;
}

// The sealing key: 32 random bytes in "LuStudent.key" (mode 0600) beside LuStudent.ini. Read afresh
// for every use. When a value is to be sealed, a missing key is made and a key file that cannot serve
// is replaced; a value that is only read never changes the key.
QByteArray sealingKey(bool forSealing)
{
    static QMutex s_mutex;
    QMutexLocker locker(&s_mutex);
    if (sodium_init() < 0)
        return {};
    const QString folder = QFileInfo(settingsPath()).absolutePath();
    const QByteArray keyPath = QFile::encodeName(folder + QStringLiteral("/LuStudent.key"));
    QByteArray key;
    const KeyState state = readKey(keyPath, &key);
    if (state == KeyState::Whole)
        return key;
    if (!forSealing || state == KeyState::Unreadable)
        return {};
    if (state == KeyState::Unusable)
        qWarning("LuStudentSettings: the sealing key cannot serve and is replaced");
    LuPathManager::makePrivateDir(folder);
    if (!writeNewKey(keyPath, state == KeyState::Unusable))
        return {};
    return readKey(keyPath, &key) == KeyState::Whole ? key : QByteArray();
}

// The sealed form, or "" when no key could be had.
QString seal(const QString& clear)
{
    if (clear.isEmpty())
        return {};
    const QByteArray key = sealingKey(true);
    if (key.size() != crypto_secretbox_KEYBYTES)
        return {};
    const QByteArray plain = clear.toUtf8();
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
        reinterpret_cast<const unsigned char*>(plain.constData()), quint64(plain.size()), nonce,
        reinterpret_cast<const unsigned char*>(key.constData()));
    return s_sealPrefix + QString::fromLatin1(box.toBase64());
}

QString unseal(const QString& stored)
{
    if (stored.isEmpty() || !stored.startsWith(s_sealPrefix))
        return {};
    const QByteArray box = QByteArray::fromBase64(stored.mid(s_sealPrefix.size()).toLatin1());
    if (box.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return {};
    const QByteArray key = sealingKey(false);
    if (key.size() != crypto_secretbox_KEYBYTES)
        return {};
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const int cipherSize = box.size() - int(crypto_secretbox_NONCEBYTES);
    QByteArray plain(cipherSize - int(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
            quint64(cipherSize), nonce, reinterpret_cast<const unsigned char*>(key.constData()))
        != 0)
        return {};
    return QString::fromUtf8(plain);
}

// Seals and writes a value; an empty value is written as empty. A value that cannot be sealed is not
// written at all: an empty stored value would pass for a cleared one.
bool writeSealed(const QString& key, const QString& clear)
{
    const QString sealed = seal(clear);
    if (!clear.isEmpty() && sealed.isEmpty())
        return false;
    return writeValue(key, sealed);
}
} // namespace

int LuStudentSettings::userId()
{
    return readValue(QStringLiteral("UserInfo/userId"), -1).toInt();
}
bool LuStudentSettings::setUserId(int id)
{
    return writeValue(QStringLiteral("UserInfo/userId"), id);
}

QString LuStudentSettings::accessToken()
{
    return unseal(readValue(QStringLiteral("UserInfo/AccessToken"), QString()).toString());
}
bool LuStudentSettings::setAccessToken(const QString& token)
{
    return writeSealed(QStringLiteral("UserInfo/AccessToken"), token);
}

QString LuStudentSettings::userName()
{
    // A number saved by an earlier version is still in the clear.
    const QString stored = readValue(QStringLiteral("UserInfo/userName"), QString()).toString();
    return stored.startsWith(s_sealPrefix) ? unseal(stored) : stored;
}
bool LuStudentSettings::setUserName(const QString& name)
{
    return writeSealed(QStringLiteral("UserInfo/userName"), name);
}

QString LuStudentSettings::userPassword()
{
    return unseal(readValue(QStringLiteral("UserInfo/UserPasswd"), QString()).toString());
}
bool LuStudentSettings::setUserPassword(const QString& password)
{
    return writeSealed(QStringLiteral("UserInfo/UserPasswd"), password);
}

QString LuStudentSettings::loginTime()
{
    return readValue(QStringLiteral("UserInfo/loginTime"), QString()).toString();
}
void LuStudentSettings::setLoginTime(const QString& time)
{
    writeValue(QStringLiteral("UserInfo/loginTime"), time);
}

int LuStudentSettings::closeAppStatus()
{
    return readValue(QStringLiteral("App/CloseAppStatus"), 1).toInt();
}
void LuStudentSettings::setCloseAppStatus(int status)
{
    writeValue(QStringLiteral("App/CloseAppStatus"), status);
}

bool LuStudentSettings::guideFlag()
{
    return readValue(QStringLiteral("loginLu/setGuideFlag"), true).toBool();
}
void LuStudentSettings::setGuideFlag(bool flag)
{
    writeValue(QStringLiteral("loginLu/setGuideFlag"), flag);
}

bool LuStudentSettings::checkEquipmentFlag()
{
    return readValue(QStringLiteral("loginLu/CheckEquipmentFlag"), true).toBool();
}
void LuStudentSettings::setCheckEquipmentFlag(bool flag)
{
    writeValue(QStringLiteral("loginLu/CheckEquipmentFlag"), flag);
}

bool LuStudentSettings::deviceTestSuccess()
{
    return readValue(QStringLiteral("DeviceTest/isSuccess"), false).toBool();
}
void LuStudentSettings::setDeviceTestSuccess(bool success)
{
    qDebug() << "DeviceTest Rusult  Pini:" << success;
    writeValue(QStringLiteral("DeviceTest/isSuccess"), success);
}

QString LuStudentSettings::cameraName()
{
    return readValue(QStringLiteral("DeviceTest/CameraName"), QString()).toString();
}
void LuStudentSettings::setCameraName(const QString& name)
{
    writeValue(QStringLiteral("DeviceTest/CameraName"), name);
}

QString LuStudentSettings::microphoneName()
{
    return readValue(QStringLiteral("DeviceTest/MicrophoneName"), QString()).toString();
}
void LuStudentSettings::setMicrophoneName(const QString& name)
{
    writeValue(QStringLiteral("DeviceTest/MicrophoneName"), name);
}

QString LuStudentSettings::speakerName()
{
    return readValue(QStringLiteral("DeviceTest/SpeakerName"), QString()).toString();
}
void LuStudentSettings::setSpeakerName(const QString& name)
{
    writeValue(QStringLiteral("DeviceTest/SpeakerName"), name);
}

QString LuStudentSettings::networkName()
{
    return readValue(QStringLiteral("DeviceTest/NetworkName"), QString()).toString();
}
void LuStudentSettings::setNetworkName(const QString& name)
{
    writeValue(QStringLiteral("DeviceTest/NetworkName"), name);
}

bool LuStudentSettings::testMode()
{
    return readValue(QStringLiteral("App/test"), false).toBool();
}
void LuStudentSettings::setTestMode(bool on)
{
    writeValue(QStringLiteral("App/test"), on);
}
