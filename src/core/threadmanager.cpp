#include "core/threadmanager.h"

#include <QThread>

namespace {
QThread* g_threads[5] = { nullptr, nullptr, nullptr, nullptr, nullptr };

QThread* threadAt(int index)
{
    if (!g_threads[index])
        g_threads[index] = new QThread;
    return g_threads[index];
}
} // namespace

QThread* ThreadManager::httpThread() { return threadAt(0); }
QThread* ThreadManager::imageDownloadThread() { return threadAt(1); }
QThread* ThreadManager::liveEvaluationThread() { return threadAt(2); }
QThread* ThreadManager::mp3EncodeThread() { return threadAt(3); }
QThread* ThreadManager::evaluationThread() { return threadAt(4); }

void ThreadManager::releaseThreads()
{
    for (QThread*& thread : g_threads) {
        if (!thread)
            continue;
        thread->quit();
        thread->wait();
        delete thread;
        thread = nullptr;
    }
}

void ThreadManager::ensureStarted(QThread* thread)
{
    if (thread && !thread->isRunning())
        thread->start(QThread::InheritPriority);
}
