// Message times of a live class, in one process with the local services on loopback and the real
// web engine: from the classroom service sending a page turn (msgTag 2007) to webapi.pageTo running
// in the courseware page, and from the page's postMessage on the bridge to the frame (msgTag 2008)
// arriving at the classroom service. 1,000 messages each, one after another; the goals are a median
// under 20 ms and a 99th percentile under 50 ms. Times are the machine's wall clock in milliseconds,
// read by the page (performance.timeOrigin + performance.now()) and by the service.
// The page turn is also taken apart: service to the client's socket read ("read"), the client's own
// handling up to the script handed to the web engine ("client"), and the web engine from there to the
// page function ("engine"), and beside them the longest time the GUI thread was held by other work
// while a turn was on its way ("gui_stall"). While it waits, this program sleeps in its event loop as
// the program does between messages, so that it takes no processor from the web engine.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/lumainwindow.h"
#include "classfixture.h"
#include "engine/agoraobject.h"
#include "live/lustudentlivecontroller.h"
#include "connection/lustudentwebsocktcontroller.h"
#include "connection/luwebsocketclient.h"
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

// The wall clock in milliseconds, to the microsecond.
double nowMs()
{
    using namespace std::chrono;
    return double(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

// When the client's socket delivered the last classroom text, and when the client had handled it.
double s_readAt = 0;
double s_handledAt = 0;
// The longest time the event loop of this (the GUI) thread was away from a 1 ms timer since it was
// last reset: how long something else held the thread.
double s_longestStall = 0;

void report(benchmark::State& state, const std::vector<double>& latencies, const char* prefix = "")
{
    const std::string name(prefix);
    state.counters[name + "median_ms"] = percentile(latencies, 0.5);
    state.counters[name + "p99_ms"] = percentile(latencies, 0.99);
    if (name.empty()) {
        state.counters["max_ms"] = percentile(latencies, 1.0);
        state.counters["messages"] = double(latencies.size());
    }
}

// Runs the event loop, asleep between events, until the condition holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QDeadlineTimer deadline(timeoutMs);
    double lastTick = nowMs();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        const double now = nowMs();
        s_longestStall = std::max(s_longestStall, now - lastTick);
        lastTick = now;
        if (condition() || deadline.hasExpired())
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    return condition();
}

// The page's reports of a kind, waiting until there are count of them.
QList<lutest::CoursewareRoutes::Report> reportsOf(const QString& kind, int count)
{
    QList<lutest::CoursewareRoutes::Report> reports;
    waitUntil([&] { return (reports = s_class->courseware().reportsOf(kind)).size() >= count; }, 10000);
    return reports;
}

void BM_PageTurnReachesThePage(benchmark::State& state)
{
    std::vector<double> latencies;
    std::vector<double> toRead;
    std::vector<double> inClient;
    std::vector<double> inEngine;
    std::vector<double> stalls;
    int sent = 0;
    for (auto _ : state) {
        s_class->courseware().clearReports();
        ++sent;
        const QString turn = QString::fromUtf8(QJsonDocument(
            QJsonObject { { QStringLiteral("msgTag"), 2007 }, { QStringLiteral("pageIndex"), sent % 20 + 1 },
                { QStringLiteral("pageStep"),
                    sent % 3 } }).toJson(QJsonDocument::Compact));
        s_readAt = s_handledAt = s_longestStall = 0;
        const double sentAt = nowMs();
        s_class->classroom().push(turn);
        const auto reports = reportsOf(QStringLiteral("pageTo"), 1);
        if (reports.isEmpty()) {
            state.SkipWithError("a page turn did not reach the page");
            break;
        }
        const double latency = std::max(0.0, reports.first().atMs - sentAt);
        latencies.push_back(latency);
        toRead.push_back(s_readAt - sentAt);
        inClient.push_back(s_handledAt - s_readAt);
        inEngine.push_back(reports.first().atMs - s_handledAt);
        stalls.push_back(s_longestStall);
        state.SetIterationTime(latency / 1000.0);
    }
    report(state, latencies);
    report(state, toRead, "read_");
    report(state, inClient, "client_");
    report(state, inEngine, "engine_");
    report(state, stalls, "gui_stall_");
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
        QList<lutest::ClassroomFrame> frames;
        waitUntil([&] { return !(frames = s_class->classroom().framesWithTag(2008)).isEmpty(); }, 10000);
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
    // Around the client's own handling of each classroom text: when its socket delivered it and when
    // the handling was done (the page call handed to the web engine).
    auto* socketController = LuStudentWebSocktController::instance();
    auto* client = socketController->findChild<LuWebSocketClient*>();
    if (!client) {
        std::fprintf(stderr, "no classroom client\n");
        return 1;
    }
    QObject::disconnect(client, &LuWebSocketClient::textMessageReceivedSignal, socketController,
        &LuStudentWebSocktController::textMessageReceivedSlot);
    QObject::connect(client, &LuWebSocketClient::textMessageReceivedSignal, [](const QString&) { s_readAt = nowMs(); });
    QObject::connect(client, &LuWebSocketClient::textMessageReceivedSignal, socketController,
        &LuStudentWebSocktController::textMessageReceivedSlot);
    QObject::connect(
        client, &LuWebSocketClient::textMessageReceivedSignal, [](const QString&) { s_handledAt = nowMs(); });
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
