// The class records page with 10 and with 500 records: the time from the controller's answer to
// the page painted (tiles built, the visible ones painted and asking the picture cache for their
// covers), and the memory the filled page holds. Covers point at a loopback port where nothing
// listens: their downloads run on the picture cache's thread and must not slow the page.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QScrollArea>

#include <unistd.h>

#include "core/lupathmanager.h"
#include "mine/lucourserecordlistwidget.h"
#include "mine/lustudentminecontroller.h"
#include "mine/lustudentminerecordwidget.h"
#include "model/lustudentdatamanager.h"
#include "service/lunetworkimagedownloader.h"
#include "core/threadmanager.h"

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

void fill(const LuCourseRecordInfoList& list)
{
    LuStudentDataManager::instance()->setMineCourseRecordInfoList(list);
    emit LuStudentMineController::instance()->sigGetCourseRecordListFinished(true, 0, QString());
    page()->repaint();
    page()->scrollArea()->widget()->repaint();
    // The tiles of the previous fill go now, as they would at the next turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_RecordsAnswerToPainted(benchmark::State& state)
{
    const LuCourseRecordInfoList list = records(int(state.range(0)));
    fill(LuCourseRecordInfoList());
    const long before = residentKiB();
    for (auto _ : state)
        fill(list);
    state.counters["tiles"] = double(page()->recordListWidget()->items().size());
    state.counters["held_KiB"] = double(residentKiB() - before);
}

} // namespace

BENCHMARK(BM_RecordsAnswerToPainted)->Arg(10)->Arg(500)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LuPathManager::instance();
    QThread* pictures = ThreadManager::imageDownloadThread();
    LuNetWorkImageDownloader::instance()->moveToThread(pictures);
    pictures->start();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    page()->deleteLater();
    ThreadManager::releaseThreads();
    return 0;
}
