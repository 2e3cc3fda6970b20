#pragma once

#include <QString>

class QDateTime;

// The homework's recordings live in a private folder of their own, below the private temporary
// folder, that holds nothing else. A homework removes its recordings when it is left or handed in;
// start-up removes those that an earlier run left behind. Folders are never followed: only the
// entries of the folder itself are removed, a link as a link. GUI thread only.
class LuRecordingFiles {
public:
    // The folder, created (mode 0700) when missing; ends with a separator.
    static QString folder();
    // A new, empty file of its own for one attempt at question number; the fixed name
    // subject<number>.mp3 in the folder when no file can be made.
    static QString create(int number);
    // Whether the path names an entry of the folder.
    static bool isRecording(const QString& path);
    // Removes every recording.
    static void removeAll();
    // Removes the recordings last written before the time.
    static void removeOlderThan(const QDateTime& time);
};
