#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QVariant>

// The values of one INI file, read once and again only when the file has changed (another file in
// its place, another size, modification or change time). A read costs one stat of the file, so an
// edit of the file, by this process or another, is seen at the next read on any thread.
// A relative path is taken against the working directory of the moment.
class LuIniCache {
public:
    explicit LuIniCache(const QString& path = QString());

    // Sets the file; the next read reads it.
    void setPath(const QString& path);
    QVariant value(const QString& key, const QVariant& fallback);
    // Forgets what was read: for a writer of the file, whose change may fall within one tick of the
    // file system's clock.
    void invalidate();

private:
    struct Signature {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const Signature& other) const;
    };
    static Signature signatureOf(const QString& path);

    QMutex m_mutex;
    QString m_path;
    bool m_loaded = false;
    Signature m_signature;
    QHash<QString, QVariant> m_values;
};
