#pragma once

#include "platform/system/lucommandrunner.h"

#include <QList>
#include <QString>

// The system commands of the client on Linux: one ping, and counting and ending processes by their
// image name (the file name of the program a process runs). Hosts and image names are checked
// against strict patterns first; a refused value runs nothing.
class LuSystemCommands {
public:
    // A DNS name (letters, digits, hyphens, dots; no leading hyphen), an IPv4 or an IPv6 address.
    static bool isValidHost(const QString& host);
    // A plain file name: letters, digits, '.', '_', '+', '-'; no leading '-' or '.', at most 255.
    static bool isValidImageName(const QString& name);

    // One echo request with a wait of 1 s ("ping -c 1 -W 1 <host>"). A refused host gives a result
    // that did not start.
    static LuCommandResult ping(const QString& host);

    // Processes whose image name equals the name exactly (case-sensitive), from /proc: the file
    // name of the process's executable, or, where that link cannot be read, of the first word of
    // its command line, or, for kernel threads, its comm name.
    static QList<qint64> processIds(const QString& imageName);

    // Ends (SIGKILL) every process of that image name with all its descendants, except the calling
    // process itself. True when at least one process matched and every one of them was ended or was
    // already gone; false for a refused name or when none matched.
    static bool killProcessTree(const QString& imageName);

    // The image name of one process as processIds() compares it; "" when the process is gone.
    static QString imageNameOf(qint64 pid);
};
