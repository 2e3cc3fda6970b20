#include "core/lulogger.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include "core/lupathmanager.h"
#include "core/lustudentsettings.h"
#include "core/luutils.h"

namespace {
const char* const kVersion = "8.18.pm";

QString fileName(const QString& date, const char* suffix)
{
    return date + QLatin1Char('_') + QString::number(LuStudentSettings::userId()) + QLatin1String(suffix);
}
} // namespace

LuLogger::LuLogger()
{
    logFolder = LuPathManager::instance()->logDir();
    const QStringList files = QDir(logFolder).entryList({ QStringLiteral("*.txt") }, QDir::Files, QDir::Name);
    if (files.size() > 19)
        LuUtils::removeDirectory(logFolder);
    logDate = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd"));
    version = QString::fromLatin1(kVersion);
}

LuLogger* LuLogger::instance()
{
    static LuLogger* logger = new LuLogger;
    return logger;
}

void LuLogger::debugLog(const QString& text)
{
    // Qt's message output is written outside the file lock: a message handler that logs again
    // must not deadlock on the same mutex.
    qDebug().noquote() << text;
    QMutexLocker locker(&debugMutex);
    writeLine(text, fileName(logDate, "_debug.txt"));
}

void LuLogger::errorLog(const QString& text)
{
    qDebug().noquote() << QStringLiteral("error###") + text;
    QMutexLocker locker(&errorMutex);
    writeLine(text, fileName(logDate, "_error.txt"));
}

void LuLogger::testLog(const QString& text)
{
    qDebug().noquote() << QStringLiteral("test###") + text;
    QMutexLocker locker(&testMutex);
    writeLine(text, fileName(logDate, "_test.txt"));
}

QString LuLogger::copyErrorLogForUpload()
{
    const QString source = logFolder + QDir::separator() + fileName(logDate, "_error.txt");
    const QString target = logFolder + QDir::separator() + fileName(logDate, "_WinUpload_error.txt");
    QMutexLocker locker(&errorMutex);
    return QFile::copy(source, target) ? target : QString();
}

void LuLogger::writeLine(const QString& text, const QString& name)
{
    if (!QDir(logFolder).exists())
        QDir().mkpath(logFolder);
    QFile file(logFolder + QDir::separator() + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QTextStream stream(&file);
    stream << QStringLiteral("%1 %2 %3")
                  .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ddd")), version, text)
           << "\r\n\r\n";
    stream.flush();
    file.close();
}
