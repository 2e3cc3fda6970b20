// Resident memory and CPU time of a live class beside a bare web view. This program holds the
// services on loopback (the service with the sample courseware, the classroom socket, the channel
// hub with the teacher on video and audio) and runs two children of itself one after the other:
//   class  the program's main window and live classroom, which signs in to the classroom and stays in
//          class for the time given, with the teacher's video and the courseware page;
//   bare   a plain QWebEngineView of the courseware view's size showing the same page for that time.
// Each child reads its whole process tree (itself and every web engine process below it) once it
// shows the page and again at the end of the time: the sums over the tree of the resident set
// (VmRSS, which counts pages shared between the processes once per process) and of the proportional
// set (Pss, which shares them out), and the CPU time (user + system) the tree used in between. The
// goal is a class at most 1.5 times the bare view's memory, taken on the proportional sums.
// Usage: bench_liveclass_memory [--seconds N] [benchmark flags].
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "app/lumainwindow.h"
#include "app/lustudentcentralwidget.h"
#include "classroom/agoraobject.h"
#include "classroom/lustudentlivecontroller.h"
#include "classroom/lustudentwebsocktcontroller.h"
#include "classroomroutes.h"
#include "classroomservice.h"
#include "core/luserversettings.h"
#include "core/lustudentsettings.h"
#include "core/threadmanager.h"
#include "coursewareroutes.h"
#include "localservice.h"
#include "model/lustudentdatamanager.h"
#include "processtree.h"
#include "rtchub.h"
#include "rtcpeer.h"
#include "studentroutes.h"

namespace {
constexpr int s_studentId = 1234;
constexpr int s_lessonId = 3001;
constexpr int s_teacherId = 9001;
int s_seconds = 60;

// The tree at the end of the time, with the CPU time used since `start`.
void printUsage(const Usage& start, const Usage& end)
{
    std::printf("LU-USAGE %.0f %.0f %.0f %.0f %.0f %d\n", end.selfRssKb, end.treeRssKb, end.treePssKb,
        end.selfCpuMs - start.selfCpuMs, end.treeCpuMs - start.treeCpuMs, end.processes);
    std::fflush(stdout);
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
    window->setGeometry(0, 0, 1920, 1080);
    window->show();

    window->showWait();
    LuStudentWebSocktController::instance()->socketLogin();
    QDeadlineTimer entry(30000);
    while (!entry.hasExpired() && !(store->isInLiveRoom() && central->currentPage() == 2))
        QTest::qWait(50);
    if (!store->isInLiveRoom()) {
        std::fprintf(stderr, "class child: the class was not entered\n");
        return 1;
    }
    const Usage start = measureTree();
    QTest::qWait(s_seconds * 1000);
    printUsage(start, measureTree());

    LuStudentLiveController::instance()->quit();
    LuStudentLiveController::destroyInstance();
    LuStudentWebSocktController::destroyInstance();
    LuMainWindow::deleteInstance();
    AgoraObject::destroyInstance();
    ThreadManager::releaseThreads();
    return 0;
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

// A child: a bare web view of the courseware view's size showing the same page.
int runBare(const QString& page)
{
    QWebEngineView view;
    view.setPage(new BarePage(&view));
    view.resize(835, 469);
    view.show();
    bool loaded = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&loaded](bool ok) { loaded = ok; });
    view.load(QUrl(page));
    QDeadlineTimer entry(30000);
    while (!entry.hasExpired() && !loaded)
        QTest::qWait(50);
    if (!loaded) {
        std::fprintf(stderr, "bare child: the page did not load\n");
        return 1;
    }
    const Usage start = measureTree();
    QTest::qWait(s_seconds * 1000);
    printUsage(start, measureTree());
    return 0;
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
        QDeadlineTimer joined(10000);
        while (!joined.hasExpired() && !teacher->isJoined())
            QTest::qWait(20);
        return teacher->isJoined();
    }
};
Services* s_services = nullptr;

// Runs a child to its end and reads its report; on failure says why on the error output.
bool runChild(const QStringList& arguments, Usage* usage)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments(arguments);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    // The services answer from this thread's event loop: wait while running it.
    QDeadlineTimer deadline((s_seconds + 120) * 1000);
    while (child.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(50);
    if (child.state() != QProcess::NotRunning) {
        std::fprintf(stderr, "%s child: no end after %d s\n", qPrintable(arguments.value(1)), s_seconds + 120);
        child.kill();
        child.waitForFinished();
        return false;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("LU-USAGE "))
            continue;
        const QList<QByteArray> values = line.mid(9).split(' ');
        if (values.size() != 6)
            break;
        *usage = { values.at(0).toDouble(), values.at(1).toDouble(), values.at(2).toDouble(), values.at(3).toDouble(),
            values.at(4).toDouble(), values.at(5).toInt() };
        return true;
    }
    std::fprintf(stderr, "%s child: no report (exit %s %d)\n", qPrintable(arguments.value(1)),
        child.exitStatus() == QProcess::NormalExit ? "code" : "by signal", child.exitCode());
    return false;
}

void BM_InClassBesideBareView(benchmark::State& state)
{
    Usage inClass;
    Usage bare;
    for (auto _ : state) {
        const QString page = lutest::CoursewareRoutes::coursewareUrl(s_services->http.baseUrl(), s_lessonId)
            + QStringLiteral("/page1/0");
        if (!runChild({ QStringLiteral("--child"), QStringLiteral("class"), s_services->http.baseUrl(),
                          s_services->classroom.url(), s_services->hub.url(), QString::number(s_seconds) },
                &inClass)
            || !runChild(
                { QStringLiteral("--child"), QStringLiteral("bare"), page, QString::number(s_seconds) }, &bare)) {
            state.SkipWithError("a child did not report");
            return;
        }
        state.SetIterationTime(double(s_seconds));
    }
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
    state.counters["class_main_cpu_s"] = inClass.selfCpuMs / 1000;
    state.counters["bare_main_cpu_s"] = bare.selfCpuMs / 1000;
    state.counters["class_processes"] = inClass.processes;
    state.counters["bare_processes"] = bare.processes;
}
BENCHMARK(BM_InClassBesideBareView)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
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
    qputenv("LU_RTC_TEST_CAMERA", "1");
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
