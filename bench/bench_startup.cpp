// How long the program takes from its start to its window on the screen, beside a bare web view
// window and a bare widget window started the same way, in one run.
//
// This program holds the local service (version check, sign-in) and runs children of itself, one
// after the other, each round in a new order:
//   program  the real start-up (the entry's attributes, LuApplication::run): the version check
//            shows the window on the sign-in page; with a saved sign-in ("signed_in") the page then
//            signs in by itself and the student frame comes up, as on a second start;
//   eager    the same, with every page of the page host made before the window comes up, as the
//            start-up did before it left the signed-in pages until the window was on the screen;
//   unlimited the program with Qt's pixmap cache held at its default size: the wait overlay and the
//            video tiles limit it to 1 KB, which the program's own picture library must make up for;
//            the figure to compare the signed-in frame with;
//   webview  a QWebEngineView window of the program's window size showing a small page;
//   widgets  a plain widget window of that size.
// The time runs from just before the parent starts the child (fork and exec) to the moment the
// child's window is mapped: the window system's first expose of it (CLOCK_MONOTONIC on both
// sides). The program child also reports when its first picture was painted, when every page of
// its page host existed, and, signed in, when the student frame was shown.
// Goals: the program within 1.2 times the bare web view; signed in, the student frame within 1.2
// times that of the program with the pixmap cache unlimited.
// Usage: bench_startup [--rounds N] [benchmark flags]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPixmapCache>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "benchhome.h"
#include "app/luapplication.h"
#include "app/lumainwindow.h"
#include "app/lustudentcentralwidget.h"
#include "core/lustudentsettings.h"
#include "localservice.h"
#include "platform/system/luallocatorpolicy.h"
#include "scheduleroutes.h"
#include "signin/lustudentlogincontroller.h"
#include "signinroutes.h"
#include "studentroutes.h"
#include "updateroutes.h"

namespace {
int s_rounds = 11;

double monotonicMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

void report(const char* what)
{
    std::printf("LU-STARTUP %s %.3f\n", what, monotonicMs());
    std::fflush(stdout);
}

// In a child: notes the first expose of a top-level window, and the end of the event that painted
// it; `mapped` runs once, after the paint.
class MapWatch : public QObject {
public:
    explicit MapWatch(std::function<void()> mapped)
        : m_mapped(std::move(mapped))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window && window->isTopLevel() && window->type() == Qt::Window && window->isExposed()) {
                m_seen = true;
                report("mapped");
                // Widgets paint while the expose is delivered: the next turn of the loop comes after.
                QTimer::singleShot(0, qApp, [this] {
                    report("painted");
                    m_mapped();
                });
            }
        }
        return false;
    }

private:
    std::function<void()> m_mapped;
    bool m_seen = false;
};

// The attributes that the program's entry sets before its application object exists.
void setProgramAttributes()
{
    QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
    if (!qEnvironmentVariableIsSet("QT_DEVICE_PIXEL_RATIO") && !qEnvironmentVariableIsSet("QT_AUTO_SCREEN_SCALE_FACTOR")
        && !qEnvironmentVariableIsSet("QT_SCALE_FACTOR") && !qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS"))
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
}

// Holds Qt's pixmap cache at its default size: put back at once whenever the program lowers it (every
// event passes here, including those sent while a screen is being built).
class PixmapCacheKeeper : public QObject {
public:
    PixmapCacheKeeper()
        : m_limit(QPixmapCache::cacheLimit())
    {
    }

protected:
    bool eventFilter(QObject*, QEvent*) override
    {
        if (QPixmapCache::cacheLimit() != m_limit)
            QPixmapCache::setCacheLimit(m_limit);
        return false;
    }

private:
    const int m_limit;
};

// Ends the child a moment after `ready`, so that the parent reads a whole report.
void quitSoon()
{
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

int runProgram(int argc, char** argv, bool signedIn, bool eager, bool unlimitedPixmapCache)
{
    LuAllocatorPolicy::limitArenas();
    setProgramAttributes();
    LuApplication app(argc, argv);
    if (app.isRunning())
        return 2;
    PixmapCacheKeeper keeper;
    if (unlimitedPixmapCache)
        app.installEventFilter(&keeper);
    auto pending = std::make_shared<int>(signedIn ? 3 : 2);
    const auto done = [pending] {
        if (--*pending == 0)
            quitSoon();
    };
    MapWatch watch(done);
    app.installEventFilter(&watch);
    // Runs once the event loop has started, when the start-up has built the window (still hidden).
    QTimer::singleShot(0, &app, [signedIn, eager, done] {
        auto* central = static_cast<LuStudentCentralWidget*>(LuMainWindow::instance()->centralWidget());
        // Before the version check has answered: the window is still hidden.
        if (eager)
            central->buildRemainingPages();
        const auto built = [done] {
            report("built");
            done();
        };
        if (central->hasAllPages())
            built();
        else
            QObject::connect(central, &LuStudentCentralWidget::pagesBuilt, qApp, built);
        if (!signedIn)
            return;
        QObject::connect(
            LuStudentLoginController::instance(), &LuStudentLoginController::sigLoginFinished, qApp, [done](bool ok) {
                if (!ok) {
                    std::fprintf(stderr, "program child: the saved sign-in was refused\n");
                    QCoreApplication::exit(1);
                    return;
                }
                report("signedin");
                done();
            });
    });
    return app.run();
}

int runWebView(int argc, char** argv)
{
    setProgramAttributes();
    QApplication app(argc, argv);
    MapWatch watch(&quitSoon);
    app.installEventFilter(&watch);
    QWebEngineView view;
    view.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    view.setHtml(QStringLiteral("<html><body><h1>Start</h1><p>A small page.</p></body></html>"));
    view.show();
    return app.exec();
}

int runWidgets(int argc, char** argv)
{
    setProgramAttributes();
    QApplication app(argc, argv);
    MapWatch watch(&quitSoon);
    app.installEventFilter(&watch);
    QWidget window;
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.show();
    return app.exec();
}

lutest::LocalService* s_service = nullptr;

// The milliseconds from the start of the child to each of its reports; empty when it failed.
std::map<std::string, double> runChild(const QStringList& arguments)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments(arguments);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QObject::connect(&child, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    const double started = monotonicMs();
    child.start();
    // The service answers on threads of its own; this loop only waits.
    loop.exec();
    if (child.state() != QProcess::NotRunning) {
        std::fprintf(stderr, "%s child: no end after 60 s\n", qPrintable(arguments.value(1)));
        child.kill();
        child.waitForFinished();
        return {};
    }
    std::map<std::string, double> times;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> values = line.split(' ');
        if (line.startsWith("LU-STARTUP ") && values.size() == 3)
            times[values.at(1).toStdString()] = values.at(2).toDouble() - started;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !times.count("mapped")) {
        std::fprintf(stderr, "%s child: no report (exit %s %d)\n", qPrintable(arguments.value(1)),
            child.exitStatus() == QProcess::NormalExit ? "code" : "by signal", child.exitCode());
        return {};
    }
    return times;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Before every program child: a first start has no saved sign-in, a second one the sample
// student's token.
void prepareSignIn(bool signedIn)
{
    if (signedIn) {
        LuStudentSettings::setUserName(lutest::SigninRoutes::samplePhones().first());
        LuStudentSettings::setUserId(lutest::StudentRoutes::s_sampleStudentId);
        LuStudentSettings::setAccessToken(lutest::LocalService::sampleToken());
    } else {
        LuStudentSettings::setUserName(QString());
        LuStudentSettings::setUserId(-1);
        LuStudentSettings::setAccessToken(QString());
    }
}

void BM_Startup(benchmark::State& state)
{
    const bool signedIn = state.range(0) != 0;
    const QString kinds[] = { QStringLiteral("program"), QStringLiteral("eager"), QStringLiteral("unlimited"),
        QStringLiteral("webview"), QStringLiteral("widgets") };
    constexpr int kindCount = 5;
    std::map<std::string, std::vector<double>> figures;
    std::vector<double> ratios;
    std::vector<double> eagerRatios;
    std::vector<double> signedInRatios;
    for (auto _ : state) {
        for (int round = 0; round < s_rounds; ++round) {
            std::map<std::string, double> mapped;
            // Each kind takes each place in the order in turn, so that all meet the same load.
            for (int k = 0; k < kindCount; ++k) {
                const QString& kind = kinds[(round + k) % kindCount];
                if (kind == QLatin1String("program") || kind == QLatin1String("eager")
                    || kind == QLatin1String("unlimited"))
                    prepareSignIn(signedIn);
                const std::map<std::string, double> times
                    = runChild({ QStringLiteral("--child"), kind, QString::number(signedIn ? 1 : 0) });
                if (times.empty()) {
                    state.SkipWithError("a child did not report");
                    return;
                }
                for (const auto& [what, ms] : times)
                    figures[kind.toStdString() + "_" + what].push_back(ms);
                mapped[kind.toStdString()] = times.at("mapped");
            }
            ratios.push_back(mapped["program"] / mapped["webview"]);
            eagerRatios.push_back(mapped["eager"] / mapped["webview"]);
            if (signedIn)
                signedInRatios.push_back(figures["program_signedin"].back() / figures["unlimited_signedin"].back());
            std::printf("round %2d: program %6.0f ms (painted %6.0f, every page %6.0f%s), all pages first %6.0f ms, "
                        "web view %6.0f ms, widgets %6.0f ms, ratio %.2f (all pages first %.2f)\n",
                round + 1, mapped["program"], figures["program_painted"].back(), figures["program_built"].back(),
                signedIn
                    ? qPrintable(QStringLiteral(", signed in %1").arg(figures["program_signedin"].back(), 0, 'f', 0))
                    : "",
                mapped["eager"], mapped["webview"], mapped["widgets"], ratios.back(), eagerRatios.back());
            if (signedIn)
                std::printf("          signed in: program %6.0f ms, pixmap cache unlimited %6.0f ms, ratio %.2f\n",
                    figures["program_signedin"].back(), figures["unlimited_signedin"].back(), signedInRatios.back());
            std::fflush(stdout);
        }
        state.SetIterationTime(median(figures["program_mapped"]) / 1000);
    }
    state.counters["program_ms"] = median(figures["program_mapped"]);
    state.counters["program_painted_ms"] = median(figures["program_painted"]);
    state.counters["program_built_ms"] = median(figures["program_built"]);
    if (signedIn)
        state.counters["program_signedin_ms"] = median(figures["program_signedin"]);
    if (signedIn) {
        state.counters["eager_signedin_ms"] = median(figures["eager_signedin"]);
        state.counters["unlimited_signedin_ms"] = median(figures["unlimited_signedin"]);
        state.counters["signedin_ratio_of_medians"]
            = median(figures["program_signedin"]) / median(figures["unlimited_signedin"]);
        state.counters["signedin_median_ratio"] = median(signedInRatios);
    }
    state.counters["eager_ms"] = median(figures["eager_mapped"]);
    state.counters["eager_median_ratio"] = median(eagerRatios);
    state.counters["webview_ms"] = median(figures["webview_mapped"]);
    state.counters["widgets_ms"] = median(figures["widgets_mapped"]);
    state.counters["ratio_of_medians"] = median(figures["program_mapped"]) / median(figures["webview_mapped"]);
    state.counters["median_ratio"] = median(ratios);
}
BENCHMARK(BM_Startup)
    ->ArgName("signed_in")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        // The parent's world: its temporary home, and its work folder with the endpoints.
        QDir::setCurrent(QString::fromLocal8Bit(qgetenv("HOME")) + QStringLiteral("/work"));
        // The program's own arguments are its name alone.
        int childArgc = 1;
        if (std::strcmp(argv[2], "program") == 0 || std::strcmp(argv[2], "eager") == 0
            || std::strcmp(argv[2], "unlimited") == 0)
            return runProgram(childArgc, argv, std::atoi(argv[3]) != 0, std::strcmp(argv[2], "eager") == 0,
                std::strcmp(argv[2], "unlimited") == 0);
        if (std::strcmp(argv[2], "webview") == 0)
            return runWebView(childArgc, argv);
        if (std::strcmp(argv[2], "widgets") == 0)
            return runWidgets(childArgc, argv);
        return 2;
    }
    // A world of its own for every process, in a temporary home.
    QTemporaryDir home;
    lubench::usePrivateHome(home.path());

    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            s_rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    QCoreApplication app(argc, argv);
    QDir::setCurrent(home.path() + QStringLiteral("/work"));

    lutest::LocalService service;
    lutest::StudentRoutes::install(service);
    lutest::ScheduleRoutes schedule(service, lutest::ScheduleRoutes::defaultMediaDir());
    lutest::SigninRoutes signin(service);
    lutest::UpdateRoutes updates(service);
    if (!service.start()) {
        std::fprintf(stderr, "the local service could not be started\n");
        return 1;
    }
    s_service = &service;
    // The children's endpoints: the local service in release mode, read from their working folder.
    {
        QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
        const QString api = service.baseUrl();
        settings.setValue(QStringLiteral("App/ServerModel"), 1);
        for (const char* key : { "serverApi", "serverPurchase", "serverSchedule" })
            settings.setValue(QStringLiteral("ReleaseServerInfo/") + QLatin1String(key), api);
        settings.setValue(QStringLiteral("ReleaseServerInfo/serverWebSocket"),
            QString(api).replace(QStringLiteral("http://"), QStringLiteral("ws://")));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    service.stop();
    return 0;
}
