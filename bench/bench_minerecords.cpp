// The class records page with 50, 100 and 500 records, with the event loop running as in the program:
// each iteration answers the page with the records and runs the loop until nothing is left to do,
// then answers it with no records and runs the loop again. Three times are reported apart, each the
// mean of one iteration in milliseconds:
//   build_ms   the controller's answer handled: the tiles made and placed;
//   paint_ms   the loop drained after it: the page laid out and painted, the shown tiles asking the
//              picture cache for their covers;
//   delete_ms  an empty answer and the loop drained: the tiles deleted and the empty grid painted.
// The benchmark's own time is build + paint, the time from the answer to the page on the screen;
// gui_cpu_ms is the GUI thread's CPU time over the same span.
// The wait overlay is built first, as the program builds it at its first resize, so that Qt's pixmap
// cache is held at 1 KB as in the program. held_KiB is the most memory that the filled page held. Covers point at a
// loopback port where nothing listens: their downloads fail on the picture thread and must not slow the page. Run under
// an X server of 1920 x 1080 (scripts/bench-records.sh), where the page has the scale of the program; with no display
// it runs on the offscreen platform, whose smaller screen makes smaller tiles.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollArea>

#include <algorithm>

#include <time.h>
#include <unistd.h>

#include "benchprofile.h"
#include "core/lupathmanager.h"
#include "core/threadmanager.h"
#include "mine/lucourserecordlistwidget.h"
#include "mine/lustudentminecontroller.h"
#include "mine/lustudentminerecordwidget.h"
#include "model/lustudentdatamanager.h"
#include "service/lunetworkimagedownloader.h"
#include "widgets/lupagewaitwidget.h"

namespace {

LuCourseRecordInfoList records(int count)
{
    LuCourseRecordInfoList list;
    for (int i = 0; i < count; ++i) {
        LuCourseRecordInfo record;
        record.classSchId = 20000 + i;
        record.courseDetailCnName = QStringLiteral("第%1课 颜色和形状").arg(i);
        record.courseDetailEnName = QStringLiteral("Unit %1: Colours and shapes around us").arg(i);
        record.tchEnName = i % 2 ? QStringLiteral("Christopher") : QStringLiteral("Anna");
        record.classTime = QStringLiteral("18:00-18:30");
        record.totalAwardCnt = i % 20;
        record.isMvp = i % 7 == 0;
        record.courseDetailCoverHPhoto = QStringLiteral("http://127.0.0.1:9/cover/%1.png").arg(i);
        list.append(record);
    }
    return list;
}

long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

LuStudentMineRecordWidget* page()
{
    static LuStudentMineRecordWidget* s_page = [] {
        auto* widget = new LuStudentMineRecordWidget;
        widget->resize(1345, 1020);
        widget->show();
        return widget;
    }();
    return s_page;
}

// One turn of the event loop seen through to its end: posted events (layout, paint requests, the
// picture thread's answers), events that those posted in turn, and the deferred deletes, which the
// loop of the program runs when control comes back to it.
void drainEventLoop()
{
    for (int pass = 0; pass < 4; ++pass) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void answer(const LuCourseRecordInfoList& list)
{
    LuStudentDataManager::instance()->setMineCourseRecordInfoList(list);
    emit LuStudentMineController::instance()->sigGetCourseRecordListFinished(true, 0, QString());
}

double msSince(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// CPU time of the calling thread: on a shared, busy machine it moves less than the wall time.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void BM_RecordsAnswerToPainted(benchmark::State& state)
{
    const LuCourseRecordInfoList list = records(int(state.range(0)));
    LuCourseRecordListWidget* grid = page()->recordListWidget();
    answer(LuCourseRecordInfoList());
    drainEventLoop();
    const long before = residentKiB();
    long held = 0;
    int tiles = 0;
    double build = 0;
    double paint = 0;
    double remove = 0;
    double cpu = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        const double cpuStart = threadCpuMs();
        clock.start();
        answer(list);
        const double built = msSince(clock);
        drainEventLoop();
        const double painted = msSince(clock);
        cpu += threadCpuMs() - cpuStart;
        state.SetIterationTime(painted / 1e3);
        build += built;
        paint += painted - built;

        held = std::max(held, residentKiB() - before);
        tiles = grid->items().size();

        clock.start();
        answer(LuCourseRecordInfoList());
        drainEventLoop();
        remove += msSince(clock);
    }
    const auto perIteration = benchmark::Counter::kAvgIterations;
    state.counters["build_ms"] = benchmark::Counter(build, perIteration);
    state.counters["paint_ms"] = benchmark::Counter(paint, perIteration);
    state.counters["delete_ms"] = benchmark::Counter(remove, perIteration);
    state.counters["gui_cpu_ms"] = benchmark::Counter(cpu, perIteration);
    state.counters["tiles"] = double(tiles);
    state.counters["held_KiB"] = double(held);
}

} // namespace

BENCHMARK(BM_RecordsAnswerToPainted)->Arg(50)->Arg(100)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const auto profile = useBenchProfile();
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's global style sheet, beside the program: every widget is polished through it.
    QFile styleSheet(LuPathManager::instance()->styleSheetPath());
    if (styleSheet.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromLatin1(styleSheet.readAll()));
    // The wait overlay, which the program builds at its first resize, limits Qt's pixmap cache to
    // 1 KB from then on: the page is measured as the program reaches it.
    LuPageWaitWidget::instance();
    QThread* pictures = ThreadManager::imageDownloadThread();
    LuNetWorkImageDownloader::instance()->moveToThread(pictures);
    pictures->start();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete page();
    LuPageWaitWidget::destroyInstance();
    ThreadManager::releaseThreads();
    return 0;
}
