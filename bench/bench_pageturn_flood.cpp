// A flood of page turns in a live class: the classroom service sends msgTag 2007 at a steady rate
// (1,000 a second by default) for a time (30 s), each turn to the next page, and the class's memory is
// followed from before the flood to a while after it (60 s). This program holds the services on
// loopback (the service with the sample courseware, the classroom socket) and runs the class as a
// child of itself, so that the figures are the class's alone: the child samples the resident set of
// itself and of its whole process tree (itself and the web engine's processes) four times a second.
// Figures: the resident sets before the flood, at their peak, when the flood ends and after the
// settling time (MB); how long the last turn took to reach the page ("backlog"); how many turns were
// sent and how many reached the page function, and how often the page heard the room after a turn.
// Usage: bench_pageturn_flood [--seconds N] [--rate N] [--settle N] [benchmark flags].
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>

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
#include "studentroutes.h"

namespace {
constexpr int s_studentId = 1234;
constexpr int s_lessonId = 3001;
int s_floodSeconds = 30;
int s_rate = 1000;
int s_settleSeconds = 60;

// What the child saw of its memory, in kB.
// Resident memory of this process and of its whole tree (the web engine's processes), in kB.
struct Resident {
    double selfKb = 0;
    double treeKb = 0;
};

Resident resident()
{
    Resident now;
    const QList<lubench::ProcessUsage> tree = lubench::readTree(QCoreApplication::applicationPid());
    for (const lubench::ProcessUsage& process : tree)
        now.treeKb += process.rssKb;
    if (!tree.isEmpty())
        now.selfKb = tree.first().rssKb;
    return now;
}

struct Memory {
    double beforeSelf = 0;
    double beforeTree = 0;
    double peakSelf = 0;
    double peakTree = 0;
    double floodEndSelf = 0;
    double floodEndTree = 0;
    double settledSelf = 0;
    double settledTree = 0;
};

// The child: the program's live classroom, in class through the flood and the settling time.
int runClass(const QString& api, const QString& classroom)
{
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    const QString group = LuServerSettings::serverGroup();
    settings.setValue(group + QStringLiteral("/serverApi"), api);
    settings.setValue(group + QStringLiteral("/serverPurchase"), api);
    settings.setValue(group + QStringLiteral("/serverWebSocket"), classroom);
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
    lesson.duration = 24 * 3600;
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
    // The courseware settles before the figures start.
    QTest::qWait(3000);

    Memory memory;
    const Resident before = resident();
    memory.beforeSelf = memory.peakSelf = before.selfKb;
    memory.beforeTree = memory.peakTree = before.treeKb;
    std::printf("LU-READY\n");
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    bool floodEndTaken = false;
    while (clock.elapsed() < qint64(s_floodSeconds + s_settleSeconds) * 1000) {
        QTest::qWait(250);
        const Resident now = resident();
        memory.peakSelf = std::max(memory.peakSelf, now.selfKb);
        memory.peakTree = std::max(memory.peakTree, now.treeKb);
        if (!floodEndTaken && clock.elapsed() >= qint64(s_floodSeconds) * 1000) {
            floodEndTaken = true;
            memory.floodEndSelf = now.selfKb;
            memory.floodEndTree = now.treeKb;
        }
        memory.settledSelf = now.selfKb;
        memory.settledTree = now.treeKb;
    }
    std::printf("LU-MEMORY %.0f %.0f %.0f %.0f %.0f %.0f %.0f %.0f\n", memory.beforeSelf, memory.beforeTree,
        memory.peakSelf, memory.peakTree, memory.floodEndSelf, memory.floodEndTree, memory.settledSelf,
        memory.settledTree);
    std::fflush(stdout);

    LuStudentLiveController::instance()->quit();
    LuStudentLiveController::destroyInstance();
    LuStudentWebSocktController::destroyInstance();
    LuMainWindow::deleteInstance();
    AgoraObject::destroyInstance();
    ThreadManager::releaseThreads();
    return 0;
}

// The services of the child, in this process.
struct Services {
    lutest::LocalService http;
    std::unique_ptr<lutest::CoursewareRoutes> courseware;
    lutest::ClassroomService classroom;

    bool start()
    {
        lutest::StudentRoutes::install(http);
        courseware = std::make_unique<lutest::CoursewareRoutes>(http);
        if (!http.start())
            return false;
        lutest::ClassroomRoutes::install(http, classroom);
        return classroom.start();
    }
};
Services* s_services = nullptr;

QString pageTurn(int page)
{
    return QStringLiteral("{\"msgTag\":2007,\"pageIndex\":%1,\"pageStep\":0}").arg(page);
}

void BM_PageTurnFlood(benchmark::State& state)
{
    Memory memory;
    double backlogMs = -1;
    int sent = 0;
    int reachedPage = 0;
    int roomInformation = 0;
    for (auto _ : state) {
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({ QStringLiteral("--child"), s_services->http.baseUrl(), s_services->classroom.url(),
            QString::number(s_floodSeconds), QString::number(s_settleSeconds) });
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        QByteArray output;
        // The services answer from this thread's event loop: every wait runs it.
        QDeadlineTimer ready(60000);
        while (!output.contains("LU-READY") && child.state() != QProcess::NotRunning && !ready.hasExpired()) {
            QTest::qWait(50);
            output += child.readAllStandardOutput();
        }
        if (!output.contains("LU-READY")) {
            child.kill();
            child.waitForFinished();
            state.SkipWithError("the class was not entered");
            return;
        }
        s_services->courseware->clearReports();

        // The flood: the turns due by now, every few milliseconds, one frame each.
        const int total = s_floodSeconds * s_rate;
        QElapsedTimer flood;
        flood.start();
        double lastSentAtMs = 0;
        while (sent < total) {
            const int due = std::min(total, int(flood.elapsed() * s_rate / 1000) + 1);
            for (; sent < due; ++sent)
                s_services->classroom.push(pageTurn(sent + 1));
            lastSentAtMs = double(QDateTime::currentMSecsSinceEpoch());
            QTest::qWait(5);
        }
        // The backlog: until the last page reaches the page function.
        const QString last = QStringLiteral("{\"pageIndex\":%1,\"pageStep\":0}").arg(total);
        QDeadlineTimer drained(qint64(s_settleSeconds + 60) * 1000);
        while (!drained.hasExpired() && backlogMs < 0) {
            QTest::qWait(50);
            for (const auto& report : s_services->courseware->reportsOf(QStringLiteral("pageTo"))) {
                if (report.data == last)
                    backlogMs = std::max(0.0, report.atMs - lastSentAtMs);
            }
        }
        QDeadlineTimer end(qint64(s_settleSeconds + 120) * 1000);
        while (child.state() != QProcess::NotRunning && !end.hasExpired()) {
            QTest::qWait(50);
            output += child.readAllStandardOutput();
        }
        output += child.readAllStandardOutput();
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished();
        }
        reachedPage = s_services->courseware->reportsOf(QStringLiteral("pageTo")).size();
        roomInformation = s_services->courseware->reportsOf(QStringLiteral("passInformation")).size();
        const int at = output.indexOf("LU-MEMORY ");
        const QList<QByteArray> values = output.mid(at + 10).split('\n').value(0).split(' ');
        if (at < 0 || values.size() != 8) {
            state.SkipWithError("the class gave no memory figures");
            return;
        }
        memory = { values.at(0).toDouble(), values.at(1).toDouble(), values.at(2).toDouble(), values.at(3).toDouble(),
            values.at(4).toDouble(), values.at(5).toDouble(), values.at(6).toDouble(), values.at(7).toDouble() };
        state.SetIterationTime(double(s_floodSeconds + s_settleSeconds));
    }
    state.counters["main_before_MB"] = memory.beforeSelf / 1024;
    state.counters["main_peak_MB"] = memory.peakSelf / 1024;
    state.counters["main_flood_end_MB"] = memory.floodEndSelf / 1024;
    state.counters["main_settled_MB"] = memory.settledSelf / 1024;
    state.counters["tree_before_MB"] = memory.beforeTree / 1024;
    state.counters["tree_peak_MB"] = memory.peakTree / 1024;
    state.counters["tree_flood_end_MB"] = memory.floodEndTree / 1024;
    state.counters["tree_settled_MB"] = memory.settledTree / 1024;
    state.counters["backlog_s"] = backlogMs / 1000;
    state.counters["turns_sent"] = sent;
    state.counters["turns_on_page"] = reachedPage;
    state.counters["room_information"] = roomInformation;
}
BENCHMARK(BM_PageTurnFlood)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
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
    // The class logs every message; the terminal would only slow it down.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0) {
        QTemporaryDir work;
        QDir::setCurrent(work.path());
        const QStringList arguments = app.arguments();
        if (arguments.size() != 6)
            return 2;
        s_floodSeconds = arguments.at(4).toInt();
        s_settleSeconds = arguments.at(5).toInt();
        return runClass(arguments.at(2), arguments.at(3));
    }
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            s_floodSeconds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--rate") == 0)
            s_rate = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--settle") == 0)
            s_settleSeconds = std::max(1, std::atoi(argv[i + 1]));
    }
    QDir::setCurrent(home.path());
    Services services;
    s_services = &services;
    if (!services.start()) {
        std::fprintf(stderr, "the services could not be started\n");
        return 1;
    }
    // Benchmark's own flags only: the program's were taken above.
    int benchArgc = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark", 11) == 0)
            argv[benchArgc++] = argv[i];
    }
    benchmark::Initialize(&benchArgc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
