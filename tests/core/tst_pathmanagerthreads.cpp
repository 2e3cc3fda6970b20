// Built with ThreadSanitizer over the path provider's own source: the folder getters are called from
// the GUI thread and the worker threads at once, also while their folders are being created, and
// must share nothing that one of them writes. A plain program (QtTest's watchdog thread would bring
// in synchronisation that the uninstrumented Qt library hides from the sanitizer); a data race ends
// it with the sanitizer's exit code, a wrong path with 1.

#include <cstdio>
#include <thread>

#include <QDir>

#include "core/lupathmanager.h"

int main()
{
    LuPathManager* paths = LuPathManager::instance();
    const QString webCache = paths->webCacheDir();
    const QString classBrief = paths->classBriefDir();
    int wrong = 0;
    QString seenByWorker;
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            seenByWorker = paths->webCacheDir();
            seenByWorker = paths->classBriefDir();
        }
    });
    for (int i = 0; i < 200; ++i) {
        // A missing folder is made again by the next call.
        QDir(webCache).removeRecursively();
        QDir(classBrief).removeRecursively();
        wrong += paths->webCacheDir() != webCache;
        wrong += paths->classBriefDir() != classBrief;
    }
    worker.join();
    wrong += seenByWorker != classBrief;
    wrong += !QDir(webCache).exists();
    LuPathManager::destroyInstance();
    std::printf("%s\n", wrong ? "FAIL: a folder getter gave another path" : "PASS");
    return wrong ? 1 : 0;
}
