#pragma once

class QThread;

// The five worker threads. Each getter creates its plain, unstarted QThread on first use; whoever
// moves work onto a thread starts it (QThread::InheritPriority). GUI thread only.
class ThreadManager {
public:
    static QThread* httpThread();
    static QThread* imageDownloadThread();
    static QThread* liveEvaluationThread();
    static QThread* mp3EncodeThread();
    static QThread* evaluationThread();
    // Quits, awaits and deletes every existing thread, in the order 1 to 5.
    static void releaseThreads();
    // Starts the thread with inherited priority unless it runs already.
    static void ensureStarted(QThread* thread);
};
