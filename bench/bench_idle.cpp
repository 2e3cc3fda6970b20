// What the program costs while nobody uses it, beside a bare web view window: CPU time and
// wake-ups in a quiet stretch (40 s by default), on the sign-in page, on the schedule and with the
// window minimised, each with and without a PulseAudio server.
//
// This program holds the local service (sign-in, schedule, version check) and runs children of
// itself, one after the other:
//   program  the real start-up (LuApplication::run): the version check shows the window on the
//            sign-in page; for the schedule the student's saved token signs in by itself, as on a
//            second start; minimised, the window is then minimised as its title bar does it (and
//            unmapped, which a window manager does on a desktop);
//   bare     a QWebEngineView window of the program's window size showing a small static page.
// Each child waits in its event loop (a timer ends the stretch), lets the page settle first, then
// reads /proc for itself and its child processes at the start and the end of the stretch: the CPU
// time (user + system) and the wake-ups (voluntary context switches, summed over the threads), and
// prints the main process's threads by name. Goal: at most 2 wake-ups/s and at most twice the bare
// view's CPU time, everywhere.
// Usage: bench_idle [--seconds N] [benchmark flags]; without a sound server (LU_TEST_PULSE unset)
// the runs "with PulseAudio" are skipped.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "benchhome.h"
#include "app/luapplication.h"
#include "app/lumainwindow.h"
#include "core/lustudentsettings.h"
#include "coursewareroutes.h"
#include "homeworkroutes.h"
#include "localservice.h"
#include "mineroutes.h"
#include "procusage.h"
#include "scheduleroutes.h"
#include "signin/lustudentlogincontroller.h"
#include "signinroutes.h"
#include "studentroutes.h"
#include "updateroutes.h"

namespace {
int s_seconds = 40;
// From the page shown to the start of the stretch: its requests answered, pictures in, painted.
constexpr int s_settleMs = 8000;

enum Page { SignInPage, SchedulePage, Minimised };
const char* const s_pageNames[] = { "signin", "schedule", "minimised" };

struct Figures {
    double seconds = 0;
    double mainCpuMs = 0;
    double mainWakeups = 0;
    double treeCpuMs = 0;
    double treeWakeups = 0;
    int processes = 0;
    QList<lubench::ThreadUsage> threads;
};

// In a child: reads the tree now and, `seconds` later, again; prints the difference and ends the
// event loop.
void measureThenQuit()
{
    const qint64 self = QCoreApplication::applicationPid();
    const auto start = std::make_shared<QList<lubench::ProcessUsage>>(lubench::readTree(self, false));
    QTimer::singleShot(s_seconds * 1000, qApp, [start, self] {
        const QList<lubench::ProcessUsage> used = lubench::difference(*start, lubench::readTree(self, false));
        double treeCpu = 0;
        qint64 treeWakeups = 0;
        for (const lubench::ProcessUsage& process : used) {
            treeCpu += process.cpuMs;
            treeWakeups += process.wakeups();
        }
        const lubench::ProcessUsage& main = used.first();
        for (const lubench::ThreadUsage& thread : lubench::threadsByName(main)) {
            std::printf("LU-THREAD %lld %.1f %lld %s\n", static_cast<long long>(thread.tid), thread.cpuMs,
                static_cast<long long>(thread.wakeups), qPrintable(thread.name));
        }
        std::printf("LU-IDLE %d %.1f %lld %.1f %lld %d\n", s_seconds, main.cpuMs,
            static_cast<long long>(main.wakeups()), treeCpu, static_cast<long long>(treeWakeups), int(used.size()));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}

void settleThenMeasure()
{
    QTimer::singleShot(s_settleMs, qApp, &measureThenQuit);
}

// The attributes that the program's entry sets before its application object exists.
void setProgramAttributes()
{
    QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
    if (!qEnvironmentVariableIsSet("QT_DEVICE_PIXEL_RATIO") && !qEnvironmentVariableIsSet("QT_AUTO_SCREEN_SCALE_FACTOR")
        && !qEnvironmentVariableIsSet("QT_SCALE_FACTOR") && !qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS"))
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
}

// A child: the program from its own start-up on.
int runProgram(int argc, char** argv, Page page, const QString& api)
{
    setProgramAttributes();
    LuApplication app(argc, argv);
    if (app.isRunning())
        return 2;
    {
        QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("App/ServerModel"), 1);
        for (const char* key : { "serverApi", "serverPurchase", "serverSchedule" })
            settings.setValue(QStringLiteral("ReleaseServerInfo/") + QLatin1String(key), api);
        settings.setValue(QStringLiteral("ReleaseServerInfo/serverWebSocket"),
            QString(api).replace(QStringLiteral("http://"), QStringLiteral("ws://")));
    }
    if (page != SignInPage) {
        // A student who signed in before: the sign-in page signs in again with the saved token.
        LuStudentSettings::setUserName(lutest::SigninRoutes::samplePhones().first());
        LuStudentSettings::setUserId(lutest::StudentRoutes::s_sampleStudentId);
        LuStudentSettings::setAccessToken(lutest::LocalService::sampleToken());
    }
    // Runs once the event loop has started, when the start-up has built the window (still hidden).
    QTimer::singleShot(0, &app, [page] {
        LuMainWindow* window = LuMainWindow::instance();
        if (page == SignInPage) {
            auto shown = std::make_shared<bool>(false);
            QObject::connect(window, &LuMainWindow::mainWindowShowSignal, qApp, [shown] {
                if (!std::exchange(*shown, true))
                    settleThenMeasure();
            });
            return;
        }
        auto signedIn = std::make_shared<bool>(false);
        QObject::connect(LuStudentLoginController::instance(), &LuStudentLoginController::sigLoginFinished, qApp,
            [page, window, signedIn](bool ok) {
                if (std::exchange(*signedIn, true))
                    return;
                if (!ok) {
                    std::fprintf(stderr, "program child: the saved sign-in was refused\n");
                    QCoreApplication::exit(1);
                    return;
                }
                if (page == Minimised) {
                    window->showMinimizeSlot();
                    // Without a window manager nobody takes the window off the screen.
                    QProcess::execute(
                        QStringLiteral("xdotool"), { QStringLiteral("windowunmap"), QString::number(window->winId()) });
                }
                settleThenMeasure();
            });
    });
    return app.run();
}

// A child: a bare web view window of the program's window size.
int runBare(int argc, char** argv)
{
    setProgramAttributes();
    QApplication app(argc, argv);
    QWebEngineView view;
    view.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    view.show();
    QObject::connect(&view, &QWebEngineView::loadFinished, &app, [](bool ok) {
        if (!ok) {
            std::fprintf(stderr, "bare child: the page did not load\n");
            QCoreApplication::exit(1);
            return;
        }
        settleThenMeasure();
    });
    view.setHtml(QStringLiteral("<html><body><h1>Idle</h1><p>A page with nothing to do.</p></body></html>"));
    return app.exec();
}

lutest::LocalService* s_service = nullptr;
QString s_noServer;

// Runs a child to its end and reads its report; on failure says why on the error output.
bool runChild(const QStringList& arguments, bool withPulse, Figures* figures)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments(arguments);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No server where none is wanted: a socket that does not exist (and nothing starts one).
    if (!withPulse)
        environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + s_noServer);
    child.setProcessEnvironment(environment);
    QEventLoop loop;
    QObject::connect(&child, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot((s_seconds + 120) * 1000, &loop, &QEventLoop::quit);
    child.start();
    // The service answers on threads of its own; this loop only waits.
    loop.exec();
    if (child.state() != QProcess::NotRunning) {
        std::fprintf(stderr, "%s child: no end after %d s\n", qPrintable(arguments.value(1)), s_seconds + 120);
        child.kill();
        child.waitForFinished();
        return false;
    }
    bool reported = false;
    figures->threads.clear();
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> values = line.split(' ');
        if (line.startsWith("LU-THREAD ") && values.size() >= 5) {
            lubench::ThreadUsage thread;
            thread.tid = values.at(1).toLongLong();
            thread.cpuMs = values.at(2).toDouble();
            thread.wakeups = values.at(3).toLongLong();
            thread.name = QString::fromUtf8(values.mid(4).join(' '));
            figures->threads.append(thread);
        } else if (line.startsWith("LU-IDLE ") && values.size() == 7) {
            *figures = { values.at(1).toDouble(), values.at(2).toDouble(), values.at(3).toDouble(),
                values.at(4).toDouble(), values.at(5).toDouble(), values.at(6).toInt(), figures->threads };
            reported = true;
        }
    }
    if (!reported) {
        std::fprintf(stderr, "%s child: no report (exit %s %d)\n", qPrintable(arguments.value(1)),
            child.exitStatus() == QProcess::NormalExit ? "code" : "by signal", child.exitCode());
    }
    return reported;
}

void printThreads(const char* who, const Figures& figures)
{
    for (const lubench::ThreadUsage& thread : figures.threads) {
        std::printf("  %-8s %-18s x%-3lld %7.0f ms %8.2f wake-ups/s\n", who, qPrintable(thread.name),
            static_cast<long long>(thread.tid), thread.cpuMs, double(thread.wakeups) / figures.seconds);
    }
}

void BM_Idle(benchmark::State& state)
{
    const Page page = Page(state.range(0));
    const bool withPulse = state.range(1) != 0;
    if (withPulse && qEnvironmentVariableIsEmpty("LU_TEST_PULSE")) {
        state.SkipWithError("no sound server (source scripts/test-sound-server.sh)");
        return;
    }
    Figures program;
    Figures bare;
    for (auto _ : state) {
        // The bare view right before the program, so that both meet the same load.
        if (!runChild(
                { QStringLiteral("--child"), QStringLiteral("bare"), QString::number(s_seconds) }, withPulse, &bare)
            || !runChild({ QStringLiteral("--child"), QStringLiteral("program"), QString::number(page),
                             s_service->baseUrl(), QString::number(s_seconds) },
                withPulse, &program)) {
            state.SkipWithError("a child did not report");
            return;
        }
        state.SetIterationTime(double(s_seconds));
    }
    std::printf("\n%s, %s PulseAudio, %d s: threads of the main processes\n", s_pageNames[page],
        withPulse ? "with" : "without", s_seconds);
    printThreads("program", program);
    printThreads("bare", bare);
    std::fflush(stdout);
    state.counters["program_cpu_s"] = program.mainCpuMs / 1000;
    state.counters["bare_cpu_s"] = bare.mainCpuMs / 1000;
    state.counters["cpu_ratio"] = bare.mainCpuMs > 0 ? program.mainCpuMs / bare.mainCpuMs : 0;
    state.counters["program_wakeups_per_s"] = program.mainWakeups / program.seconds;
    state.counters["bare_wakeups_per_s"] = bare.mainWakeups / bare.seconds;
    state.counters["program_tree_cpu_s"] = program.treeCpuMs / 1000;
    state.counters["bare_tree_cpu_s"] = bare.treeCpuMs / 1000;
    state.counters["program_tree_wakeups_per_s"] = program.treeWakeups / program.seconds;
    state.counters["bare_tree_wakeups_per_s"] = bare.treeWakeups / bare.seconds;
    state.counters["program_processes"] = program.processes;
    state.counters["bare_processes"] = bare.processes;
}
BENCHMARK(BM_Idle)
    ->ArgNames({ "page", "pulse" })
    ->ArgsProduct({ { SignInPage, SchedulePage, Minimised }, { 1, 0 } })
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
} // namespace

int main(int argc, char** argv)
{
    // A world of its own for every process, in a temporary home.
    QTemporaryDir home;
    lubench::usePrivateHome(home.path());

    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) {
        QDir::setCurrent(home.path() + QStringLiteral("/work"));
        if (std::strcmp(argv[2], "bare") == 0 && argc == 4) {
            s_seconds = std::max(1, std::atoi(argv[3]));
            return runBare(argc, argv);
        }
        if (std::strcmp(argv[2], "program") == 0 && argc == 6) {
            s_seconds = std::max(1, std::atoi(argv[5]));
            const QString api = QString::fromLocal8Bit(argv[4]);
            // The program's own arguments are its name alone.
            int programArgc = 1;
            return runProgram(programArgc, argv, Page(std::atoi(argv[3])), api);
        }
        return 2;
    }
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            s_seconds = std::max(1, std::atoi(argv[i + 1]));
    }
    QCoreApplication app(argc, argv);
    QDir::setCurrent(home.path());
    s_noServer = home.path() + QStringLiteral("/no-sound-server");

    lutest::LocalService service;
    lutest::StudentRoutes::install(service);
    lutest::HomeworkRoutes homework(service);
    lutest::ScheduleRoutes schedule(service, lutest::ScheduleRoutes::defaultMediaDir());
    lutest::MineRoutes mine(service);
    lutest::SigninRoutes signin(service);
    lutest::UpdateRoutes updates(service);
    lutest::CoursewareRoutes courseware(service);
    if (!service.start()) {
        std::fprintf(stderr, "the local service could not be started\n");
        return 1;
    }
    s_service = &service;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    service.stop();
    return 0;
}
