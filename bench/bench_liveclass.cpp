// Message times of a live class, in one process with the local services on loopback and the real
// web engine: from the classroom service sending a page turn (msgTag 2007) to webapi.pageTo running
// in the courseware page, and from the page's postMessage on the bridge to the frame (msgTag 2008)
// arriving at the classroom service. 1,000 messages each, one after another; the goals are a median
// under 20 ms and a 99th percentile under 50 ms. Times are the machine's wall clock in milliseconds,
// read by the page (performance.timeOrigin + performance.now()) and by the service.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/lumainwindow.h"
#include "classfixture.h"
#include "classroom/agoraobject.h"
#include "classroom/lustudentlivecontroller.h"
#include "classroom/lustudentwebsocktcontroller.h"
#include "core/lustudentsettings.h"
#include "core/threadmanager.h"

namespace {
ClassFixture* s_class = nullptr;
constexpr int s_messages = 1000;

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(share * double(values.size() - 1) + 0.5));
    return values[index];
}

void report(benchmark::State& state, const std::vector<double>& latencies)
{
    state.counters["median_ms"] = percentile(latencies, 0.5);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
    state.counters["max_ms"] = percentile(latencies, 1.0);
    state.counters["messages"] = double(latencies.size());
}

// The page's reports of a kind, waiting until there are count of them.
QList<lutest::CoursewareRoutes::Report> reportsOf(const QString& kind, int count)
{
    QDeadlineTimer deadline(10000);
    QList<lutest::CoursewareRoutes::Report> reports;
    while ((reports = s_class->courseware().reportsOf(kind)).size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return reports;
}

void BM_PageTurnReachesThePage(benchmark::State& state)
{
    std::vector<double> latencies;
    int sent = 0;
    for (auto _ : state) {
        s_class->courseware().clearReports();
        ++sent;
        const QString turn = QString::fromUtf8(QJsonDocument(
            QJsonObject { { QStringLiteral("msgTag"), 2007 }, { QStringLiteral("pageIndex"), sent % 20 + 1 },
                { QStringLiteral("pageStep"),
                    sent % 3 } }).toJson(QJsonDocument::Compact));
        const double sentAt = double(QDateTime::currentMSecsSinceEpoch());
        s_class->classroom().push(turn);
        const auto reports = reportsOf(QStringLiteral("pageTo"), 1);
        if (reports.isEmpty()) {
            state.SkipWithError("a page turn did not reach the page");
            break;
        }
        const double latency = std::max(0.0, reports.first().atMs - sentAt);
        latencies.push_back(latency);
        state.SetIterationTime(latency / 1000.0);
    }
    report(state, latencies);
}

void BM_BridgeMessageLeavesTheSocket(benchmark::State& state)
{
    // The classroom service's clock against the wall clock, read together.
    const double offset = double(QDateTime::currentMSecsSinceEpoch()) - double(s_class->classroom().now());
    std::vector<double> latencies;
    int sent = 0;
    for (auto _ : state) {
        s_class->courseware().clearReports();
        s_class->classroom().clearRecords();
        ++sent;
        s_class->post(
            QJsonObject { { QStringLiteral("msgTag"), QStringLiteral("choice") }, { QStringLiteral("select"), sent } });
        const auto posted = reportsOf(QStringLiteral("posted"), 1);
        QDeadlineTimer deadline(10000);
        QList<lutest::ClassroomFrame> frames;
        while ((frames = s_class->classroom().framesWithTag(2008)).isEmpty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (posted.isEmpty() || frames.isEmpty()) {
            state.SkipWithError("a bridge message did not leave the socket");
            break;
        }
        const double latency = std::max(0.0, double(frames.first().atMs) + offset - posted.first().atMs);
        latencies.push_back(latency);
        state.SetIterationTime(latency / 1000.0);
    }
    report(state, latencies);
}
} // namespace

BENCHMARK(BM_PageTurnReachesThePage)->Iterations(s_messages)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BridgeMessageLeavesTheSocket)->Iterations(s_messages)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // A world of its own: settings, logs and caches in a temporary home.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    QDir::setCurrent(home.path());
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    // The class logs every message; the terminal would only slow it down.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    ClassFixture fixture;
    s_class = &fixture;
    if (!fixture.start() || (LuStudentSettings::setUserId(ClassFixture::studentId), !fixture.enterClass())) {
        std::fprintf(stderr, "the class could not be entered\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    fixture.quitClass();
    LuStudentLiveController::destroyInstance();
    LuStudentWebSocktController::destroyInstance();
    LuMainWindow::deleteInstance();
    AgoraObject::destroyInstance();
    ThreadManager::releaseThreads();
    return 0;
}
