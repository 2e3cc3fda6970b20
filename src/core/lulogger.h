#pragma once

#include <QMutex>
#include <QString>

// The client's one file log: three files a day and user (debug, error, test) in the log folder.
// Callable from any thread. Each file has its own mutex; the entry goes to Qt's message output
// outside that lock, so a message handler that logs again cannot deadlock.
class LuLogger
{
public:
    static LuLogger* instance();

    void debugLog(const QString& text);
    void errorLog(const QString& text);
    void testLog(const QString& text);
    // Copies the day's error log of the current user to its upload copy; "" when not made.
    QString copyErrorLogForUpload();

    ~LuLogger() = default;

private:
    LuLogger();
    void writeLine(const QString& text, const QString& fileName);

    QMutex debugMutex;
    QMutex errorMutex;
    QMutex testMutex;
    QString logDate;
    QString version;
    QString logFolder;
};
