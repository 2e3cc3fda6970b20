// The allocator policy set first thing in main: threads that start and end share the process's few
// allocation pools instead of each taking one of its own.
#include <QCoreApplication>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/system/luallocatorpolicy.h"

namespace {
#if defined(__GLIBC__)
// The pools the allocator has made so far, main pool included, from its own report.
int poolCount()
{
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    if (!out)
        return -1;
    malloc_info(0, out);
    std::fclose(out);
    const QByteArray report(text, static_cast<int>(size));
    std::free(text);
    return report.count("<heap nr=");
}
#endif
} // namespace

class tst_AllocatorPolicy : public QObject {
    Q_OBJECT

private slots:
    void threadsShareTheLimitedPools();
};

void tst_AllocatorPolicy::threadsShareTheLimitedPools()
{
#if !defined(__GLIBC__)
    QSKIP("the policy concerns the GNU C library's allocator");
#elif defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer brings an allocator of its own");
#else
    // Sixteen threads alive at once, each allocating while the others hold their blocks: left to
    // itself the allocator gives each of them a pool of its own, up to eight per core.
    constexpr int threadCount = 16;
    std::atomic<int> allocated { 0 };
    std::atomic<bool> release { false };
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&allocated, &release] {
            std::vector<void*> blocks;
            for (int b = 0; b < 64; ++b)
                blocks.push_back(std::malloc(256));
            ++allocated;
            while (!release)
                std::this_thread::yield();
            for (void* block : blocks)
                std::free(block);
        });
    }
    QTRY_COMPARE_WITH_TIMEOUT(allocated.load(), threadCount, 10000);
    const int pools = poolCount();
    release = true;
    for (std::thread& thread : threads)
        thread.join();
    QVERIFY2(pools >= 1 && pools <= LuAllocatorPolicy::s_maxArenas,
        qPrintable(QStringLiteral("%1 allocation pools").arg(pools)));
#endif
}

int main(int argc, char* argv[])
{
    // As the program's main does, before anything starts a thread.
    LuAllocatorPolicy::limitArenas();
    QCoreApplication app(argc, argv);
    tst_AllocatorPolicy test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_allocatorpolicy.moc"
