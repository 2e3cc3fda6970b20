#include "core/lustudentsettings.h"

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

#include "core/lupathmanager.h"

namespace {
const QString s_sealPrefix = QStringLiteral("sealed1:");

QString settingsPath()
{
    return LuPathManager::instance()->settingsFilePath();
}

QVariant readValue(const QString& key, const QVariant& fallback)
{
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    return settings.value(key, fallback);
}

void writeValue(const QString& key, const QVariant& value)
{
    const QString path = settingsPath();
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        settings.setValue(key, value);
        settings.sync();
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// The sealing key: 32 random bytes in a file of mode 0600 beside LuStudent.ini, made on first use.
// Concurrent first uses (threads or processes) agree on one key because the file is created
// exclusively and the losers read the winner's key.
QByteArray sealingKey()
{
    static QMutex s_mutex;
    static QByteArray s_cached;
    QMutexLocker locker(&s_mutex);
    if (!s_cached.isEmpty())
        return s_cached;
    if (sodium_init() < 0)
        return {};
    const QString iniPath = settingsPath();
    QDir().mkpath(QFileInfo(iniPath).absolutePath());
    const QByteArray keyPath = QFile::encodeName(QFileInfo(iniPath).absolutePath() + QStringLiteral("/LuStudent.key"));

    int fd = ::open(keyPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
        randombytes_buf(key.data(), size_t(key.size()));
        const bool written = ::write(fd, key.constData(), size_t(key.size())) == key.size();
        ::close(fd);
        if (!written) {
            ::unlink(keyPath.constData());
            return {};
        }
        s_cached = key;
        return s_cached;
    }
    // Another thread or copy made it; it may still be writing, so read until the key is whole.
    for (int attempt = 0; attempt < 50; ++attempt) {
        fd = ::open(keyPath.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return {};
        struct stat info { };
        QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
        const bool ok = ::fstat(fd, &info) == 0 && info.st_uid == ::getuid()
            && ::read(fd, key.data(), size_t(key.size())) == key.size();
        ::close(fd);
        if (ok) {
            s_cached = key;
            return s_cached;
        }
        if (info.st_uid != ::getuid())
            return {};
        ::usleep(2000);
    }
    return {};
}

QString seal(const QString& clear)
{
    if (clear.isEmpty())
        return {};
    const QByteArray key = sealingKey();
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
    const QByteArray key = sealingKey();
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
} // namespace

int LuStudentSettings::userId()
{
    return readValue(QStringLiteral("UserInfo/userId"), -1).toInt();
}
void LuStudentSettings::setUserId(int id)
{
    writeValue(QStringLiteral("UserInfo/userId"), id);
}

QString LuStudentSettings::accessToken()
{
    return unseal(readValue(QStringLiteral("UserInfo/AccessToken"), QString()).toString());
}
void LuStudentSettings::setAccessToken(const QString& token)
{
    writeValue(QStringLiteral("UserInfo/AccessToken"), seal(token));
}

QString LuStudentSettings::userName()
{
    return readValue(QStringLiteral("UserInfo/userName"), QString()).toString();
}
void LuStudentSettings::setUserName(const QString& name)
{
    writeValue(QStringLiteral("UserInfo/userName"), name);
}

QString LuStudentSettings::userPassword()
{
    return unseal(readValue(QStringLiteral("UserInfo/UserPasswd"), QString()).toString());
}
void LuStudentSettings::setUserPassword(const QString& password)
{
    writeValue(QStringLiteral("UserInfo/UserPasswd"), seal(password));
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
