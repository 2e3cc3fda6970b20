#pragma once

#include <sys/resource.h>

#include <csignal>

#include <QString>

// While it exists, no file of this process grows past the given size: a write beyond it fails as on
// a full disk (EFBIG instead of a signal), whoever runs the test, root included. Pipes, sockets and
// other processes are not touched.
class LuFullDisk {
public:
    explicit LuFullDisk(rlim_t bytes = 0);
    ~LuFullDisk();
    LuFullDisk(const LuFullDisk&) = delete;
    LuFullDisk& operator=(const LuFullDisk&) = delete;

private:
    struct rlimit m_previousLimit { };
    struct sigaction m_previousAction { };
};

// While it exists, a plain file stands where the folder was (the folder itself is kept aside), so that
// nothing can be made in it, whoever runs the test, root included.
class LuBlockedFolder {
public:
    explicit LuBlockedFolder(const QString& folder);
    ~LuBlockedFolder();
    LuBlockedFolder(const LuBlockedFolder&) = delete;
    LuBlockedFolder& operator=(const LuBlockedFolder&) = delete;

    bool isBlocked() const { return m_blocked; }

private:
    QString m_folder;
    QString m_aside;
    bool m_blocked = false;
};
