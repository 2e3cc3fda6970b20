/*
 * Makes file writing fail while an object lives, through a file size limit or a plain file in a
 * folder's place, and undoes it in the destructor.
 */
#include "support/fulldisk.h"

#include <QDir>
#include <QFile>

LuFullDisk::LuFullDisk(rlim_t bytes)
{
    struct sigaction ignore { };
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &m_previousAction);
    ::getrlimit(RLIMIT_FSIZE, &m_previousLimit);
    struct rlimit limit = m_previousLimit;
    // Only the soft limit is lowered, so putting it back needs no privileges.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

LuFullDisk::~LuFullDisk()
{
    ::setrlimit(RLIMIT_FSIZE, &m_previousLimit);
    ::sigaction(SIGXFSZ, &m_previousAction, nullptr);
}

LuBlockedFolder::LuBlockedFolder(const QString& folder)
    : m_folder(QDir::cleanPath(folder))
    , m_aside(QDir::cleanPath(folder) + QStringLiteral(".aside"))
{
    QDir().mkpath(m_folder);
    // On failure isBlocked() stays false, which a test should check.
    if (!QDir().rename(m_folder, m_aside))
        return;
    QFile blocker(m_folder);
    m_blocked = blocker.open(QIODevice::WriteOnly);
}

LuBlockedFolder::~LuBlockedFolder()
{
    QFile::remove(m_folder);
    QDir(m_folder).removeRecursively();
    QDir().rename(m_aside, m_folder);
}
