/*
 * Serves values from a map, comparing a stat signature of the file with the stored one on each
 * read and reloading the map when they differ. m_mutex covers path, signature and map together, so
 * a reader never meets a half-done reload.
 */
#include "core/luinicache.h"

#include <sys/stat.h>

#include <QFile>
#include <QSettings>

// Two missing files compare equal, as their other fields keep the zero defaults; a file that stays
// missing causes no further reloads.
bool LuIniCache::Signature::operator==(const Signature& other) const
{
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size
        && modifiedNs == other.modifiedNs && changedNs == other.changedNs;
}

LuIniCache::LuIniCache(const QString& path)
    : m_path(path)
{
}

void LuIniCache::setPath(const QString& path)
{
    QMutexLocker locker(&m_mutex);
    if (path == m_path)
        return;
    m_path = path;
    // Only the flag drops here; the old values stay until the next read clears them.
    m_loaded = false;
}

void LuIniCache::invalidate()
{
    QMutexLocker locker(&m_mutex);
    m_loaded = false;
}

LuIniCache::Signature LuIniCache::signatureOf(const QString& path)
{
    Signature signature;
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return signature;
    signature.exists = true;
    signature.device = quint64(info.st_dev);
    signature.inode = quint64(info.st_ino);
    signature.size = qint64(info.st_size);
    // Seconds and nanoseconds in one number: 2 s and 5 ns give 2000000005.
    signature.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    signature.changedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return signature;
}

QVariant LuIniCache::value(const QString& key, const QVariant& fallback)
{
    QMutexLocker locker(&m_mutex);
    // Taken before the file is read: a change made while it is read is seen by the next read.
    const Signature now = signatureOf(m_path);
    if (!m_loaded || !(now == m_signature)) {
        // With the file missing the map stays empty, so the caller gets the fallback.
        m_values.clear();
        if (now.exists) {
            QSettings settings(m_path, QSettings::IniFormat);
            settings.setIniCodec("UTF-8");
            const QStringList keys = settings.allKeys();
            for (const QString& name : keys)
                m_values.insert(name, settings.value(name));
        }
        m_signature = now;
        m_loaded = true;
    }
    return m_values.value(key, fallback);
}
