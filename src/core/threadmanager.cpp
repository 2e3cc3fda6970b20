/*
 * Keeps one lazily created thread per kind of work in a fixed table, where the getter's index is
 * the slot.
 */
#include "core/threadmanager.h"

#include <QThread>

namespace {
QThread* s_threads[5] = { nullptr, nullptr, nullptr, nullptr, nullptr };

QThread* threadAt(int index)
{
    if (!s_threads[index])
        s_threads[index] = new QThread;
    return s_threads[index];
}
} // namespace

QThread* ThreadManager::httpThread()
{
    return threadAt(0);
}
QThread* ThreadManager::imageDownloadThread()
{
    return threadAt(1);
}
QThread* ThreadManager::liveEvaluationThread()
{
    return threadAt(2);
}
QThread* ThreadManager::mp3EncodeThread()
{
    return threadAt(3);
}
QThread* ThreadManager::evaluationThread()
{
    return threadAt(4);
}

void ThreadManager::releaseThreads()
{
    for (QThread*& thread : s_threads) {
        if (!thread)
            continue;
        // quit() takes effect once the running handler returns, and wait() has no time limit, so a
        // long task delays the release.
        thread->quit();
        thread->wait();
        delete thread;
        // Clearing the slot through the reference lets a later getter create a fresh thread.
        thread = nullptr;
    }
}

void ThreadManager::ensureStarted(QThread* thread)
{
    if (thread && !thread->isRunning())
        thread->start(QThread::InheritPriority);
}
