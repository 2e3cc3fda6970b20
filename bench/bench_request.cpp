// One service round trip through the request framework (LuHttpRequest on the network thread, with
// its settings reads, logging and decoding) against a bare QNetworkAccessManager GET of the same
// loopback URL on the local service.
//
// Like for like: every framework request owns its client and manager, so it opens a connection of
// its own; the bare GET it is compared with does the same (a fresh manager each time). The three
// kinds run interleaved, round by round, so that a change of the machine's load hits them alike,
// and the figures are medians. Target: the framework within 1.2x of the bare round trip. A bare
// manager that keeps its connection alive is reported for reference; the local service answers it
// as fast as a fresh connection (TCP_NODELAY), where it was held back by Nagle's algorithm before.
//
// Beside the wall time, the client's CPU time of each round trip: the process's CPU time less that
// of the local service's threads (which serve both kinds alike), so that the cost of the framework
// on the caller's and the network threads shows apart from the server's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <dirent.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include "core/luserversettings.h"
#include "core/threadmanager.h"
#include "localservice.h"
#include "model/lujsoncodec.h"
#include "service/luhttprequest.h"

namespace {
lutest::LocalService* s_service = nullptr;
double s_frameworkUs = 0;
double s_bareFreshUs = 0;
double s_bareKeptUs = 0;
double s_frameworkCpuUs = 0;
double s_bareFreshCpuUs = 0;
// The threads of the local service (named after the program, as every thread it starts).
std::vector<clockid_t> s_serviceClocks;
// An object on the request thread, to wait for what that thread has to do.
QObject* s_httpContext = nullptr;

const QString s_path = QStringLiteral("/bench/ping");

class PingRequest : public LuHttpRequest {
public:
    void slotRequest() override { sendCall(LuHttpOperation::Get, s_path, WithToken); }

protected:
    void messageParsing(const QByteArray& body) override
    {
        answerReply(body, &LuJsonCodec::isReplySucceeded, { QStringLiteral("PingRequest"), DataError });
    }
};

double microseconds(const timespec& t)
{
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

QByteArray threadName(const QByteArray& tid)
{
    QFile file(QStringLiteral("/proc/self/task/%1/comm").arg(QString::fromLatin1(tid)));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// Finds the service's threads: those that carry the program's name, but for the main thread. Qt
// names its own threads (the network thread, the request thread).
void findServiceThreads()
{
    const QByteArray self = QByteArray::number(::getpid());
    const QByteArray programName = threadName(self);
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return;
    while (const dirent* entry = ::readdir(tasks)) {
        const QByteArray tid(entry->d_name);
        if (tid.startsWith('.') || tid == self || threadName(tid) != programName)
            continue;
        // The CPU clock of another thread of this process, by its thread id (Linux).
        s_serviceClocks.push_back(clockid_t((~clockid_t(tid.toInt()) << 3) | 6));
    }
    ::closedir(tasks);
}

// CPU time of the process less that of the service's threads, in microseconds.
double clientCpuUs()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    double us = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    for (clockid_t clock : s_serviceClocks) {
        timespec t {};
        if (::clock_gettime(clock, &t) == 0)
            us -= microseconds(t);
    }
    return us;
}

double frameworkRoundTrip(bool& failed)
{
    // From the creation of the request (its client and manager) to its answer, as a caller sees it.
    const auto start = std::chrono::steady_clock::now();
    QEventLoop loop;
    auto* request = new PingRequest;
    // A child of the request (made before it moves) tells when the request has been deleted.
    QPointer<QObject> sentinel = new QObject(request);
    request->moveToThread(ThreadManager::httpThread());
    QObject::connect(request, &LuHttpRequest::requestFinishedSignal, &loop, [&](bool ok, int, const QString&) {
        failed = failed || !ok;
        loop.quit();
    });
    request->startRequest();
    loop.exec();
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    // The request deletes itself (its client and manager) after answering; that is not timed, as the
    // bare manager's deletion is not, but it is counted in the client's CPU time like the other's.
    // Each call taken by the request thread (which makes the pointer's value visible here) lets it
    // run what it had queued before: in the end the request's deletion with its client and manager.
    for (int i = 0; i < 1000 && sentinel; ++i)
        QMetaObject::invokeMethod(
            s_httpContext, [] {}, Qt::BlockingQueuedConnection);
    return us;
}

// From the creation of the manager (unless one is kept) to the end of the reply.
double bareRoundTrip(QNetworkAccessManager* kept, bool& failed)
{
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<QNetworkAccessManager> fresh;
    QNetworkAccessManager* manager = kept;
    if (!manager) {
        fresh = std::make_unique<QNetworkAccessManager>();
        manager = fresh.get();
    }
    QEventLoop loop;
    QNetworkRequest request(QUrl(s_service->baseUrl() + s_path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = manager->get(request);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    benchmark::DoNotOptimize(reply->readAll());
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    // Cleaning up is not timed, as the framework's requests delete themselves after answering.
    failed = failed || reply->error() != QNetworkReply::NoError;
    delete reply;
    fresh.reset();
    return us;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One round: a framework request, a bare GET with a fresh manager, a bare GET on a kept-alive one.
void BM_FrameworkAgainstBare(benchmark::State& state)
{
    QNetworkAccessManager kept;
    bool failed = false;
    bareRoundTrip(&kept, failed); // opens the kept connection
    std::vector<double> framework, fresh, keptAlive, frameworkCpu, freshCpu;
    for (auto _ : state) {
        double cpu = clientCpuUs();
        framework.push_back(frameworkRoundTrip(failed));
        frameworkCpu.push_back(clientCpuUs() - cpu);
        cpu = clientCpuUs();
        fresh.push_back(bareRoundTrip(nullptr, failed));
        freshCpu.push_back(clientCpuUs() - cpu);
        keptAlive.push_back(bareRoundTrip(&kept, failed));
    }
    if (failed) {
        state.SkipWithError("a request failed");
        return;
    }
    s_frameworkUs = median(framework);
    s_bareFreshUs = median(fresh);
    s_bareKeptUs = median(keptAlive);
    s_frameworkCpuUs = median(frameworkCpu);
    s_bareFreshCpuUs = median(freshCpu);
    state.counters["framework_us"] = s_frameworkUs;
    state.counters["bare_fresh_us"] = s_bareFreshUs;
    state.counters["bare_kept_alive_us"] = s_bareKeptUs;
    state.counters["framework_cpu_us"] = s_frameworkCpuUs;
    state.counters["bare_fresh_cpu_us"] = s_bareFreshCpuUs;
}

BENCHMARK(BM_FrameworkAgainstBare)->Unit(benchmark::kMillisecond)->Iterations(400);
} // namespace

int main(int argc, char** argv)
{
    // Logs and settings of this run stay in a folder of their own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("no_proxy", "127.0.0.1,localhost");
    QCoreApplication app(argc, argv);
    QDir::setCurrent(home.path());
    // The log files are written as in the program; echoing every entry to a terminal would time
    // the terminal rather than the framework.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    lutest::LocalService service;
    service.addRoute(QStringLiteral("GET"), s_path, [](const lutest::RecordedRequest&) { return lutest::Reply(); });
    if (!service.start()) {
        std::fprintf(stderr, "cannot start the local service\n");
        return 1;
    }
    s_service = &service;
    {
        QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
        settings.setValue(LuServerSettings::serverGroup() + QStringLiteral("/serverApi"), service.baseUrl());
    }
    ThreadManager::ensureStarted(ThreadManager::httpThread());
    QObject httpContext;
    httpContext.moveToThread(ThreadManager::httpThread());
    s_httpContext = &httpContext;
    {
        // The service starts its workers when it starts listening; one call makes sure.
        bool failed = false;
        bareRoundTrip(nullptr, failed);
        findServiceThreads();
        if (failed || s_serviceClocks.empty()) {
            std::fprintf(stderr, "cannot reach the local service or find its threads\n");
            return 1;
        }
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (s_frameworkUs > 0 && s_bareFreshUs > 0) {
        std::printf("median round trip: framework %.0f us, bare (fresh manager) %.0f us, bare (kept-alive "
                    "manager) %.0f us\n",
            s_frameworkUs, s_bareFreshUs, s_bareKeptUs);
        std::printf("framework / bare round trip, each on a connection of its own: %.2f (target <= 1.2)\n",
            s_frameworkUs / s_bareFreshUs);
        std::printf("median client CPU: framework %.0f us, bare (fresh manager) %.0f us; framework / bare: %.2f "
                    "(target <= 1.2)\n",
            s_frameworkCpuUs, s_bareFreshCpuUs, s_bareFreshCpuUs > 0 ? s_frameworkCpuUs / s_bareFreshCpuUs : 0.0);
    }

    QMetaObject::invokeMethod(
        &httpContext, [&httpContext] { httpContext.moveToThread(QCoreApplication::instance()->thread()); },
        Qt::BlockingQueuedConnection);
    ThreadManager::releaseThreads();
    service.stop();
    return 0;
}
