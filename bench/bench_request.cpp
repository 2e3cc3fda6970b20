// One service round trip through the request framework (LuHttpRequest on the network thread,
// with its logging and decoding) against a bare QNetworkAccessManager GET of the same loopback URL
// on the local service. The framework should stay within 1.5x of the bare round trip.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include "core/luserversettings.h"
#include "core/threadmanager.h"
#include "localservice.h"
#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"
#include "service/luhttpclient.h"
#include "service/luhttprequest.h"

namespace {
lutest::LocalService* g_service = nullptr;
double g_frameworkNs = 0;
double g_bareFreshNs = 0;
double g_bareSharedNs = 0;

const QString kPath = QStringLiteral("/bench/ping");

class PingRequest : public LuHttpRequest {
public:
    void slotRequest() override
    {
        const QNetworkRequest request = serviceRequest(kPath, true);
        client->sendRequest(2, request, QByteArray());
        logRequest(request.url());
    }

protected:
    void messageParsing(const QByteArray& body) override
    {
        LuReplyStatus status;
        const bool ok = LuJsonCodec::isReplySucceeded(body, &status);
        logOutcome(QStringLiteral("PingRequest"), ok ? QStringLiteral("正常返回") : QStringLiteral("数据返回异常"));
        emit requestFinishedSignal(ok, status.errorCode, status.errorMessage);
        finishRequest();
    }
};

template <typename Body> double timeIterations(benchmark::State& state, Body body)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        body();
    const auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    return state.iterations() ? ns / double(state.iterations()) : 0;
}

void BM_LuHttpRequest(benchmark::State& state)
{
    bool failed = false;
    g_frameworkNs = timeIterations(state, [&] {
        QEventLoop loop;
        auto* request = new PingRequest;
        request->moveToThread(ThreadManager::httpThread());
        QObject::connect(request, &LuHttpRequest::requestFinishedSignal, &loop, [&](bool ok, int, const QString&) {
            failed = failed || !ok;
            loop.quit();
        });
        request->startRequest();
        loop.exec();
    });
    if (failed)
        state.SkipWithError("a request failed");
}

void bareGet(QNetworkAccessManager& manager, const QUrl& url, bool& failed)
{
    QEventLoop loop;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = manager.get(request);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    benchmark::DoNotOptimize(reply->readAll());
    failed = failed || reply->error() != QNetworkReply::NoError;
    reply->deleteLater();
}

// Like for like: the framework gives every request its own manager, so a fresh connection.
void BM_BareFreshManager(benchmark::State& state)
{
    const QUrl url(g_service->baseUrl() + kPath);
    bool failed = false;
    g_bareFreshNs = timeIterations(state, [&] {
        QNetworkAccessManager manager;
        bareGet(manager, url, failed);
    });
    if (failed)
        state.SkipWithError("a request failed");
}

// For reference: one manager that keeps its connection alive.
void BM_BareSharedManager(benchmark::State& state)
{
    const QUrl url(g_service->baseUrl() + kPath);
    QNetworkAccessManager manager;
    bool failed = false;
    g_bareSharedNs = timeIterations(state, [&] { bareGet(manager, url, failed); });
    if (failed)
        state.SkipWithError("a request failed");
}

BENCHMARK(BM_LuHttpRequest)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_BareFreshManager)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_BareSharedManager)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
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
    service.addRoute(QStringLiteral("GET"), kPath, [](const lutest::RecordedRequest&) { return lutest::Reply(); });
    if (!service.start()) {
        std::fprintf(stderr, "cannot start the local service\n");
        return 1;
    }
    g_service = &service;
    {
        QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
        settings.setValue(LuServerSettings::serverGroup() + QStringLiteral("/serverApi"), service.baseUrl());
    }
    ThreadManager::ensureStarted(ThreadManager::httpThread());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (g_frameworkNs > 0 && g_bareFreshNs > 0) {
        std::printf(
            "framework / bare round trip (fresh manager each): %.2f (target <= 1.5)\n", g_frameworkNs / g_bareFreshNs);
    }
    if (g_frameworkNs > 0 && g_bareSharedNs > 0)
        std::printf("framework / bare round trip (kept-alive manager): %.2f\n", g_frameworkNs / g_bareSharedNs);

    ThreadManager::releaseThreads();
    service.stop();
    return 0;
}
