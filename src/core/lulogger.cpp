#include "core/lulogger.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTextCodec>

#include "core/lupathmanager.h"
#include "core/lustudentsettings.h"
#include "core/luutils.h"

namespace {
const char* const s_version = "8.18.pm";

// Bytes kept free below the cap for the line that ends a full file.
constexpr qint64 s_capNoteRoom = 256;

// The line that ends a file at its size cap; %1 is the cap in bytes.
QString capNote()
{
    return QStringLiteral("日志文件已达 %1 字节上限,今日不再写入");
}

// Whether the file already ends with the cap's line (written by this run or an earlier one).
bool isCapNoted(int fd, qint64 size)
{
    const QByteArray marker = QTextCodec::codecForLocale()->fromUnicode(capNote().section(QLatin1Char(' '), 0, 0));
    const qint64 tail = qMin<qint64>(size, 512);
    QByteArray bytes(int(tail), Qt::Uninitialized);
    const ssize_t got = ::pread(fd, bytes.data(), size_t(tail), off_t(size - tail));
    return got > 0 && bytes.left(int(got)).contains(marker);
}

void writeAll(int fd, const QByteArray& bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        written += n;
    }
}

// The file that one log writes to now, kept open from entry to entry. Each is used under the mutex
// of its log (there is one logger per process); closed when the process ends.
struct OpenFile {
    QString name;
    int fd = -1;
};

OpenFile& openFileOf(const QString& name)
{
    static OpenFile s_debug;
    static OpenFile s_error;
    static OpenFile s_test;
    if (name.endsWith(QLatin1String("_error.txt")))
        return s_error;
    if (name.endsWith(QLatin1String("_test.txt")))
        return s_test;
    return s_debug;
}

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

void LuLogger::setMaxFileBytes(qint64 bytes)
{
    m_maxFileBytes.storeRelaxed(qMax<qint64>(0, bytes));
}

qint64 LuLogger::maxFileBytes() const
{
    return m_maxFileBytes.loadRelaxed();
}

void LuLogger::writeLine(const QString& text, const QString& name)
{
    OpenFile& file = openFileOf(name);
    struct stat info { };
    // The file of another user (after a sign-in), or one that went meanwhile (removed with its
    // folder, say): the entry goes to a file opened for it.
    const bool reopen = file.fd < 0 || file.name != name || ::fstat(file.fd, &info) != 0 || info.st_nlink == 0;
    if (reopen) {
        if (file.fd >= 0)
            ::close(file.fd);
        file.name = name;
        if (!QDir(m_logFolder).exists())
            LuPathManager::makePrivateDir(m_logFolder);
        const QByteArray path = QFile::encodeName(filePath(name));
        // Created private; a file of an earlier run is made private as well. Never written through a
        // link. Open for reading too: the end of a full file is looked at.
        file.fd = ::open(path.constData(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (file.fd < 0)
            return;
        if (::fstat(file.fd, &info) != 0)
            return;
    }
    const int fd = file.fd;
    if (!S_ISREG(info.st_mode))
        return;
    if ((info.st_mode & 0777) != (S_IRUSR | S_IWUSR))
        ::fchmod(fd, S_IRUSR | S_IWUSR);

    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ddd"));
    // The system's 8-bit encoding, as a text stream of the file would write it.
    QTextCodec* codec = QTextCodec::codecForLocale();
    QByteArray entry = codec->fromUnicode(QStringLiteral("%1 %2 %3").arg(stamp, m_version, text)) + "\r\n\r\n";
    const qint64 cap = m_maxFileBytes.loadRelaxed();
    // Room is kept for the closing line, so that the file never passes the cap.
    if (info.st_size + entry.size() > cap - s_capNoteRoom) {
        // Full: one line says so, once per file, also across runs of the same day.
        if (isCapNoted(fd, info.st_size))
            return;
        entry = codec->fromUnicode(QStringLiteral("%1 %2 %3").arg(stamp, m_version, capNote().arg(cap))) + "\r\n\r\n";
    }
    // Written at once, unbuffered: the entry is in the file when the call returns.
    writeAll(fd, entry);
}
