#pragma once

#include <QString>

class QByteArray;

// What the program writes under the user's folders is the user's alone (files 0600 in folders 0700,
// LuPathManager::makePrivateDir) and is written whole or not at all. A file that cannot be written (a
// full or read-only disk) is told as what it is, never as a network failure. Stateless; any thread.
class LuLocalStorage {
public:
    LuLocalStorage() = delete;

    // Writes data to path whole or not at all: under a unique name beside it, then renamed over it,
    // mode 0600. The folder must exist. On failure nothing is left behind and error (when given)
    // receives the reason.
    static bool writePrivateFile(const QString& path, const QByteArray& data, QString* error = nullptr);
    // Mode 0600 for a file the program keeps.
    static bool makePrivate(const QString& path);

    // The code a request or a controller answers with when a local file could not be written, beside
    // -1 (the service did not answer) and the service's own codes.
    static constexpr int s_writeFailedCode = -2;
    // What the student is told then.
    static QString writeFailedMessage();
    // One error-log line: who, the message, the file and the reason.
    static void logWriteFailure(const QString& who, const QString& path, const QString& reason);
};
