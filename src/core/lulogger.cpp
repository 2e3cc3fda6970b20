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
const char* const s_version = "8.18.pm";

QString fileName(const QString& date, const char* suffix)
{
    return date + QLatin1Char('_') + QString::number(LuStudentSettings::userId()) + QLatin1String(suffix);
}
} // namespace

LuLogger::LuLogger()
{
    m_logFolder = LuPathManager::instance()->logDir();
    const QStringList files = QDir(m_logFolder).entryList({ QStringLiteral("*.txt") }, QDir::Files, QDir::Name);
    if (files.size() > 19)
        LuUtils::removeDirectory(m_logFolder);
    m_logDate = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd"));
    m_version = QString::fromLatin1(s_version);
}

void LuLogger::debugLog(const QString& text)
{
    // Qt's message output is written outside the file lock: a message handler that logs again
    // must not deadlock on the same mutex.
    qDebug().noquote() << text;
    QMutexLocker locker(&m_debugMutex);
    writeLine(text, fileName(m_logDate, "_debug.txt"));
}

void LuLogger::errorLog(const QString& text)
{
    qDebug().noquote() << QStringLiteral("error###") + text;
    QMutexLocker locker(&m_errorMutex);
    writeLine(text, fileName(m_logDate, "_error.txt"));
}

void LuLogger::testLog(const QString& text)
{
    qDebug().noquote() << QStringLiteral("test###") + text;
    QMutexLocker locker(&m_testMutex);
    writeLine(text, fileName(m_logDate, "_test.txt"));
}

QString LuLogger::copyErrorLogForUpload()
{
    const QString source = filePath(fileName(m_logDate, "_error.txt"));
    const QString target = filePath(fileName(m_logDate, "_WinUpload_error.txt"));
    QMutexLocker locker(&m_errorMutex);
    return QFile::copy(source, target) ? target : QString();
}

QString LuLogger::filePath(const QString& name) const
{
    // The folder comes with a trailing separator; a path of one form only lets callers compare paths.
    return QDir::cleanPath(QDir(m_logFolder).filePath(name));
}

void LuLogger::writeLine(const QString& text, const QString& name)
{
    if (!QDir(m_logFolder).exists())
        QDir().mkpath(m_logFolder);
    QFile file(filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QTextStream stream(&file);
    stream << QStringLiteral("%1 %2 %3")
                  .arg(
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ddd")), m_version, text)
           << "\r\n\r\n";
    stream.flush();
    file.close();
}
