#pragma once

#include <QAtomicInteger>
#include <QMutex>
#include <QString>

#include "core/lusingleton.h"

// The client's one file log: three files a day and user (debug, error, test) in the log folder.
// Callable from any thread. Each file has its own mutex; the entry goes to Qt's message output
// outside that lock, so a message handler that logs again cannot deadlock. The first instance() call,
// from whichever thread, creates it; the application scope destroys it last of all.
// The files are the user's alone (0600 in a folder of 0700). A file stops growing at the size cap:
// the entry that would pass it is replaced by one line that says so, later entries of that file are
// dropped (Qt's message output still gets them).
class LuLogger : public LuSingleton<LuLogger> {
public:
    void debugLog(const QString& text);
    void errorLog(const QString& text);
    void testLog(const QString& text);
    // Copies the day's error log of the current user to its upload copy and answers the copy's path
    // (in QDir::cleanPath form); "" when not made.
    QString copyErrorLogForUpload();

    static constexpr qint64 s_defaultMaxFileBytes = 50 * 1024 * 1024;
    // The size cap of each log file, in bytes.
    void setMaxFileBytes(qint64 bytes);
    qint64 maxFileBytes() const;

private:
    friend class LuSingleton<LuLogger>;

    LuLogger();
    ~LuLogger() = default;
    void writeLine(const QString& text, const QString& fileName);
    QString filePath(const QString& name) const;

    QMutex m_debugMutex;
    QMutex m_errorMutex;
    QMutex m_testMutex;
    QString m_logDate;
    QString m_version;
    QString m_logFolder;
    QAtomicInteger<qint64> m_maxFileBytes { s_defaultMaxFileBytes };
};
