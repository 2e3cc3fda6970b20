// Resident memory and CPU time of a live class beside a bare web view. This program holds the
// services on loopback (the service with the sample courseware, the classroom socket, the channel
// hub with the teacher on video and audio) and runs two children of itself one after the other:
//   class  the program's main window and live classroom, which signs in to the classroom and stays in
//          class for the time given, with the teacher's video and the courseware page;
//   bare   a plain QWebEngineView window of the program's window size (1920 x 1080) showing the same
//          page for that time.
// Both wait in their event loops (a timer ends the time). Each reads its whole process tree (itself
// and every web engine process below it) once it shows the page and again at the end of the time:
// the sums over the tree of the resident set (VmRSS, which counts pages shared between the
// processes once per process) and of the proportional set (Pss, which shares them out), and the CPU
// time (user + system) and wake-ups (voluntary context switches) the tree used in between, with the
// main process's threads by name. The class runs twice: with the test-pattern camera on (its
// picture drawn, shown and sent) and off (no camera: the tile stays empty), each beside its own bare
// run. The goal is a class at most 1.5 times the bare view's memory, taken on the proportional sums.
// Usage: bench_liveclass_memory [--seconds N] [benchmark flags].
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "app/lumainwindow.h"
#include "app/lustudentcentralwidget.h"
#include "engine/agoraobject.h"
#include "live/lustudentlivecontroller.h"
#include "connection/lustudentwebsocktcontroller.h"
#include "classroomroutes.h"
#include "classroomservice.h"
#include "core/luserversettings.h"
#include "core/lustudentsettings.h"
#include "core/threadmanager.h"
#include "coursewareroutes.h"
#include "localservice.h"
#include "procusage.h"
#include "model/lustudentdatamanager.h"
#include "rtchub.h"
#include "rtcpeer.h"
#include "studentroutes.h"

namespace {
constexpr int s_studentId = 1234;
constexpr int s_lessonId = 3001;
constexpr int s_teacherId = 9001;
int s_seconds = 60;

// The program's window and the bare view's, alike.
const QRect s_windowGeometry(0, 0, 1920, 1080);
// Checks, before the measured time only, whether the class has been entered.
constexpr int s_entryCheckMs = 50;
constexpr int s_entryTimeoutMs = 30000;

struct Usage {
    double selfRssKb = 0;
    double treeRssKb = 0;
    double treePssKb = 0;
    double selfCpuMs = 0;
    double treeCpuMs = 0;
    double selfWakeups = 0;
    double treeWakeups = 0;
    int processes = 0;
    QList<lubench::ThreadUsage> threads;
};

// In a child: reads the tree now and, the time later, again; prints memory at the end, the CPU
// time and wake-ups in between and the main process's threads, then calls `done`.
void measure(std::function<void()> done)
{
    const qint64 self = QCoreApplication::applicationPid();
    const auto start = std::make_shared<QList<lubench::ProcessUsage>>(lubench::readTree(self, false));
    QTimer::singleShot(s_seconds * 1000, qApp, [start, self, done] {
        const QList<lubench::ProcessUsage> used = lubench::difference(*start, lubench::readTree(self));
        double rss = 0;
        double pss = 0;
        double cpu = 0;
        qint64 wakeups = 0;
        for (const lubench::ProcessUsage& process : used) {
            rss += process.rssKb;
            pss += process.pssKb;
            cpu += process.cpuMs;
            wakeups += process.wakeups();
        }
        const lubench::ProcessUsage& main = used.first();
        for (const lubench::ThreadUsage& thread : lubench::threadsByName(main)) {
            std::printf("LU-THREAD %lld %.1f %lld %s\n", static_cast<long long>(thread.tid), thread.cpuMs,
                static_cast<long long>(thread.wakeups), qPrintable(thread.name));
        }
        std::printf("LU-USAGE %.0f %.0f %.0f %.1f %.1f %lld %lld %d\n", main.rssKb, rss, pss, main.cpuMs, cpu,
            static_cast<long long>(main.wakeups()), static_cast<long long>(wakeups), int(used.size()));
        std::fflush(stdout);
        done();
    });
}

// A child: the live classroom of the program, in class for the time given.
int runClass(const QString& api, const QString& classroom, const QString& hub)
{
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    const QString group = LuServerSettings::serverGroup();
    settings.setValue(group + QStringLiteral("/serverApi"), api);
    settings.setValue(group + QStringLiteral("/serverPurchase"), api);
    settings.setValue(group + QStringLiteral("/serverWebSocket"), classroom);
    settings.setValue(group + QStringLiteral("/serverRtc"), hub);
    settings.sync();
    LuStudentSettings::setUserId(s_studentId);
    UserData student;
    student.id = s_studentId;
    student.enName = QStringLiteral("Tom");
    student.accessToken = lutest::LocalService::sampleToken();
    LuStudentDataManager* store = LuStudentDataManager::instance();
    store->setUserData(student);
    LuCourseBriefInfo lesson;
    lesson.id = s_lessonId;
    lesson.duration = 1800;
    store->setCurrentCourseBriefInfo(lesson);
    if (!AgoraObject::Instance(AgoraObject::SelectAppId()))
        return 1;
    LuStudentLiveController::instance();
    LuMainWindow* window = LuMainWindow::instance();
    auto* central = new LuStudentCentralWidget(window);
    window->setCentralWidget(central);
    window->setGeometry(s_windowGeometry);
    window->show();

    window->showWait();
    LuStudentWebSocktController::instance()->socketLogin();
    // Until the class is entered a timer looks; from then on nothing of this child's runs until the
    // time is up.
    QTimer entry;
    QTimer entryLimit;
    entryLimit.setSingleShot(true);
    QObject::connect(&entryLimit, &QTimer::timeout, [] {
        std::fprintf(stderr, "class child: the class was not entered\n");
        QCoreApplication::exit(1);
    });
    QObject::connect(&entry, &QTimer::timeout, [&entry, &entryLimit, store, central] {
        if (!(store->isInLiveRoom() && central->currentPage() == 2))
            return;
        entry.stop();
        entryLimit.stop();
        measure([] { QCoreApplication::exit(0); });
    });
    entry.start(s_entryCheckMs);
    entryLimit.start(s_entryTimeoutMs);
    const int result = QCoreApplication::exec();

    LuStudentLiveController::instance()->quit();
    LuStudentLiveController::destroyInstance();
    LuStudentWebSocktController::destroyInstance();
    LuMainWindow::deleteInstance();
    AgoraObject::destroyInstance();
    ThreadManager::releaseThreads();
    return result;
}

// The page of the bare view: what it asks by prompt or alert goes unanswered, as in a view with no
// one to answer it, instead of a modal dialog that would wait for a hand forever.
class BarePage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptAlert(const QUrl&, const QString&) override { }
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
};

// A child: a bare web view window of the program's window size showing the same page.
int runBare(const QString& page)
{
    QWebEngineView view;
    view.setPage(new BarePage(&view));
    view.setGeometry(s_windowGeometry);
    view.show();
    QTimer entry;
    entry.setSingleShot(true);
    QObject::connect(&entry, &QTimer::timeout, [] {
        std::fprintf(stderr, "bare child: the page did not load\n");
        QCoreApplication::exit(1);
    });
    entry.start(s_entryTimeoutMs);
    QObject::connect(&view, &QWebEngineView::loadFinished, [&entry](bool ok) {
        if (!ok || !entry.isActive())
            return;
        entry.stop();
        measure([] { QCoreApplication::exit(0); });
    });
    view.load(QUrl(page));
    return QCoreApplication::exec();
}

// The services of both children, in this process.
struct Services {
    lutest::LocalService http;
    std::unique_ptr<lutest::CoursewareRoutes> courseware;
    lutest::ClassroomService classroom;
    lutest::RtcHub hub;
    std::unique_ptr<lutest::RtcPeer> teacher;

    bool start()
    {
        lutest::StudentRoutes::install(http);
        courseware = std::make_unique<lutest::CoursewareRoutes>(http);
        if (!http.start() || !hub.start())
            return false;
        lutest::ClassroomRoutes::install(http, classroom);
        if (!classroom.start())
            return false;
        lutest::RtcPeer::Options options;
        options.hub = QUrl(hub.url());
        options.channel = QStringLiteral("lu-class-%1").arg(s_lessonId);
        options.uid = s_teacherId;
        teacher = std::make_unique<lutest::RtcPeer>(options);
        teacher->start();
        // The hub answers from this thread's event loop.
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [this, &loop] {
            if (teacher->isJoined())
                loop.quit();
        });
        check.start(20);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        return teacher->isJoined();
    }
};
Services* s_services = nullptr;

// Runs a child to its end and reads its report; on failure says why on the error output.
bool runChild(const QStringList& arguments, bool camera, Usage* usage)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments(arguments);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LU_RTC_TEST_CAMERA"), camera ? QStringLiteral("1") : QStringLiteral("0"));
    child.setProcessEnvironment(environment);
    // The services answer from this thread's event loop: wait while running it.
    QEventLoop loop;
    QObject::connect(&child, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot((s_seconds + 120) * 1000, &loop, &QEventLoop::quit);
    child.start();
    loop.exec();
    if (child.state() != QProcess::NotRunning) {
        std::fprintf(stderr, "%s child: no end after %d s\n", qPrintable(arguments.value(1)), s_seconds + 120);
        child.kill();
        child.waitForFinished();
        return false;
    }
    usage->threads.clear();
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> values = line.split(' ');
        if (line.startsWith("LU-THREAD ") && values.size() >= 5) {
            lubench::ThreadUsage thread;
            thread.tid = values.at(1).toLongLong();
            thread.cpuMs = values.at(2).toDouble();
            thread.wakeups = values.at(3).toLongLong();
            thread.name = QString::fromUtf8(values.mid(4).join(' '));
            usage->threads.append(thread);
        } else if (line.startsWith("LU-USAGE ") && values.size() == 9) {
            usage->selfRssKb = values.at(1).toDouble();
            usage->treeRssKb = values.at(2).toDouble();
            usage->treePssKb = values.at(3).toDouble();
            usage->selfCpuMs = values.at(4).toDouble();
            usage->treeCpuMs = values.at(5).toDouble();
            usage->selfWakeups = values.at(6).toDouble();
            usage->treeWakeups = values.at(7).toDouble();
            usage->processes = values.at(8).toInt();
            return true;
        }
    }
    std::fprintf(stderr, "%s child: no report (exit %s %d)\n", qPrintable(arguments.value(1)),
        child.exitStatus() == QProcess::NormalExit ? "code" : "by signal", child.exitCode());
    return false;
}

void printThreads(const char* who, const Usage& usage)
{
    for (const lubench::ThreadUsage& thread : usage.threads) {
        std::printf("  %-6s %-18s x%-3lld %7.0f ms %8.1f wake-ups/s\n", who, qPrintable(thread.name),
            static_cast<long long>(thread.tid), thread.cpuMs, double(thread.wakeups) / s_seconds);
    }
}

void BM_InClassBesideBareView(benchmark::State& state)
{
    const bool camera = state.range(0) != 0;
    Usage inClass;
    Usage bare;
    for (auto _ : state) {
        const QString page = lutest::CoursewareRoutes::coursewareUrl(s_services->http.baseUrl(), s_lessonId)
            + QStringLiteral("/page1/0");
        if (!runChild({ QStringLiteral("--child"), QStringLiteral("class"), s_services->http.baseUrl(),
                          s_services->classroom.url(), s_services->hub.url(), QString::number(s_seconds) },
                camera, &inClass)
            || !runChild({ QStringLiteral("--child"), QStringLiteral("bare"), page, QString::number(s_seconds) },
                camera, &bare)) {
            state.SkipWithError("a child did not report");
            return;
        }
        state.SetIterationTime(double(s_seconds));
    }
    std::printf(
        "\nIn class with the test camera %s, %d s: threads of the main processes\n", camera ? "on" : "off", s_seconds);
    printThreads("class", inClass);
    printThreads("bare", bare);
    std::fflush(stdout);
    state.counters["class_tree_rss_MB"] = inClass.treeRssKb / 1024;
    state.counters["bare_tree_rss_MB"] = bare.treeRssKb / 1024;
    state.counters["class_tree_pss_MB"] = inClass.treePssKb / 1024;
    state.counters["bare_tree_pss_MB"] = bare.treePssKb / 1024;
    state.counters["class_main_rss_MB"] = inClass.selfRssKb / 1024;
    state.counters["bare_main_rss_MB"] = bare.selfRssKb / 1024;
    state.counters["pss_ratio"] = bare.treePssKb > 0 ? inClass.treePssKb / bare.treePssKb : 0;
    state.counters["rss_ratio"] = bare.treeRssKb > 0 ? inClass.treeRssKb / bare.treeRssKb : 0;
    state.counters["class_cpu_s"] = inClass.treeCpuMs / 1000;
    state.counters["bare_cpu_s"] = bare.treeCpuMs / 1000;
    state.counters["cpu_ratio"] = bare.treeCpuMs > 0 ? inClass.treeCpuMs / bare.treeCpuMs : 0;
    state.counters["class_main_cpu_s"] = inClass.selfCpuMs / 1000;
    state.counters["bare_main_cpu_s"] = bare.selfCpuMs / 1000;
    state.counters["main_cpu_ratio"] = bare.selfCpuMs > 0 ? inClass.selfCpuMs / bare.selfCpuMs : 0;
    state.counters["class_main_wakeups_per_s"] = inClass.selfWakeups / s_seconds;
    state.counters["bare_main_wakeups_per_s"] = bare.selfWakeups / s_seconds;
    state.counters["class_tree_wakeups_per_s"] = inClass.treeWakeups / s_seconds;
    state.counters["bare_tree_wakeups_per_s"] = bare.treeWakeups / s_seconds;
    state.counters["class_processes"] = inClass.processes;
    state.counters["bare_processes"] = bare.processes;
}
BENCHMARK(BM_InClassBesideBareView)
    ->ArgName("camera")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
} // namespace

int main(int argc, char** argv)
{
    // A world of its own: settings, logs and caches in a temporary home.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0) {
        // Each child has a home (made above) and a working folder of its own.
        QTemporaryDir work;
        QDir::setCurrent(work.path());
        const QStringList arguments = app.arguments();
        if (arguments.value(2) == QLatin1String("class") && arguments.size() == 7) {
            s_seconds = arguments.at(6).toInt();
            return runClass(arguments.at(3), arguments.at(4), arguments.at(5));
        }
        if (arguments.value(2) == QLatin1String("bare") && arguments.size() == 5) {
            s_seconds = arguments.at(4).toInt();
            return runBare(arguments.at(3));
        }
        return 2;
    }
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            s_seconds = std::max(1, std::atoi(argv[i + 1]));
    }
    QDir::setCurrent(home.path());
    Services services;
    s_services = &services;
    if (!services.start()) {
        std::fprintf(stderr, "the services could not be started\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    services.teacher->stop();
    return 0;
}
