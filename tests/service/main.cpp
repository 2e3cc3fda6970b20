// lu-local-service: the local stand-in of the teaching service with its sample data, for using the
// client without the real service. Listens on 127.0.0.1 until interrupted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QPair>

#include "classroomroutes.h"
#include "classroomservice.h"
#include "coursewareroutes.h"
#include "demoteacher.h"
#include "homeworkroutes.h"
#include "localservice.h"
#include "rtchub.h"
#include "rtcpeers.h"
#include "scheduleroutes.h"
#include "mineroutes.h"
#include "signinroutes.h"
#include "studentroutes.h"
#include "updateroutes.h"

namespace {
volatile std::sig_atomic_t s_stop = 0;

void onSignal(int)
{
    s_stop = 1;
}
} // namespace

int main(int argc, char** argv)
{
    // The channel hub, its peers and the classroom socket run Qt event loops on threads of their own.
    QCoreApplication app(argc, argv);
    int port = 18080;
    QString mediaDir = lutest::ScheduleRoutes::defaultMediaDir();
    int rtcPort = 0;
    QStringList peers;
    // Seconds between the demo teacher's page turns; 0 leaves the demo classes to the client.
    int teacherPace = 30;
    // A home network rather than memory speed: the pace of every answer and upload, and the delays of
    // single routes.
    lutest::Pace pace;
    QList<QPair<QString, int>> routeDelays;
    bool validPace = true;
    const auto size = [&validPace](const char* text) {
        const std::optional<qint64> bytes = lutest::parseByteSize(QString::fromLocal8Bit(text));
        validPace = validPace && bytes.has_value();
        return bytes.value_or(0);
    };
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--media") == 0 && i + 1 < argc) {
            mediaDir = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--rtc-port") == 0 && i + 1 < argc) {
            rtcPort = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--peer") == 0 && i + 1 < argc) {
            peers.append(QString::fromLocal8Bit(argv[++i]));
        } else if (std::strcmp(argv[i], "--teacher-pace") == 0 && i + 1 < argc) {
            teacherPace = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--rate") == 0 && i + 1 < argc) {
            pace.bytesPerSecond = size(argv[++i]);
        } else if (std::strcmp(argv[i], "--piece") == 0 && i + 1 < argc) {
            pace.pieceBytes = int(std::clamp<qint64>(size(argv[++i]), 1, 16 * 1000 * 1000));
        } else if (std::strcmp(argv[i], "--first-byte-delay") == 0 && i + 1 < argc) {
            pace.firstByteDelayMs = std::max(0, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--stall-after") == 0 && i + 1 < argc) {
            pace.stallAfterBytes = size(argv[++i]);
        } else if (std::strcmp(argv[i], "--upload-rate") == 0 && i + 1 < argc) {
            pace.readBytesPerSecond = size(argv[++i]);
        } else if (std::strcmp(argv[i], "--upload-stall-after") == 0 && i + 1 < argc) {
            pace.readStallAfterBytes = size(argv[++i]);
        } else if (std::strcmp(argv[i], "--delay") == 0 && i + 1 < argc) {
            const QString delay = QString::fromLocal8Bit(argv[++i]);
            const int equals = delay.lastIndexOf(QLatin1Char('='));
            bool ok = false;
            const int ms = equals > 0 ? delay.mid(equals + 1).toInt(&ok) : 0;
            validPace = validPace && ok && ms >= 0 && delay.startsWith(QLatin1Char('/'));
            routeDelays.append({ delay.left(equals), ms });
        } else {
            std::fprintf(stderr,
                "usage: %s [--port N] [--media FOLDER] [--rtc-port N] [--peer CHANNEL:UID[:#RRGGBB[:HZ]]]... "
                "[--teacher-pace SECONDS] [--rate BYTES] [--piece BYTES] [--first-byte-delay MS] "
                "[--stall-after BYTES] [--upload-rate BYTES] [--upload-stall-after BYTES] [--delay PATH=MS]...\n"
                "  BYTES: a number, with k (1000) or M (1000000): --rate 2M --piece 64k\n",
                argv[0]);
            return 2;
        }
    }
    if (!validPace) {
        std::fprintf(stderr, "invalid pace\n");
        return 2;
    }
    // The channel hub listens two ports above the service unless told otherwise.
    if (rtcPort == 0)
        rtcPort = port + 2;
    if (port <= 0 || port >= 65535 || rtcPort <= 0 || rtcPort > 65535 || teacherPace < 0) {
        std::fprintf(stderr, "invalid port\n");
        return 2;
    }

    lutest::LocalService service;
    // The sample student, schedule and records, the sign-in of the sample phone numbers (code
    // 246810), and the version check with its installer.
    lutest::StudentRoutes::install(service);
    // The homework of the latest class record, with its clips and pictures, over the student's.
    lutest::HomeworkRoutes homework(service);
    // The demo schedule and course, with the preview videos, over the sample student's.
    lutest::ScheduleRoutes schedule(service, mediaDir);
    // The personal centre: profile, class records with covers, lesson details, the H5 pages.
    lutest::MineRoutes mine(service);
    lutest::SigninRoutes signin(service);
    lutest::UpdateRoutes updates(service);
    // The sample courseware of the lessons.
    lutest::CoursewareRoutes courseware(service);
    service.setPace(pace);
    for (const auto& delay : qAsConst(routeDelays)) {
        lutest::Script script;
        script.delayMs = delay.second;
        service.script(delay.first, script);
    }
    if (!service.start(port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("lu-local-service listening on %s\n", qPrintable(service.baseUrl()));
    lutest::RtcHub hub;
    if (!hub.start(rtcPort)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d for the channel hub\n", rtcPort);
        return 1;
    }
    std::printf("channel hub listening on %s\n", qPrintable(hub.url()));
    // Scripted members of channels. Unless told otherwise, the teacher of the lessons that can be
    // entered now waits in their channels, on video (red) and audio (a 440 Hz tone).
    if (peers.isEmpty()) {
        for (const int lesson : { lutest::ScheduleRoutes::s_soonLessonId, lutest::ScheduleRoutes::s_runningLessonId })
            peers.append(QStringLiteral("lu-class-%1:9001:#e02020:440").arg(lesson));
    }
    lutest::RtcPeers scripted;
    for (const QString& peer : qAsConst(peers)) {
        if (!scripted.add(hub.url(), peer)) {
            std::fprintf(stderr, "invalid --peer %s\n", qPrintable(peer));
            return 2;
        }
    }
    // The classroom socket of the demo lessons, on the next port.
    lutest::ClassroomService classroom;
    classroom.setServerHeartbeatMs(5000);
    lutest::ClassroomRoutes::install(
        service, classroom, [&schedule] { return schedule.schedule(QDateTime::currentDateTime()); });
    if (!classroom.start(port + 1)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d for the classroom socket\n", port + 1);
        return 1;
    }
    std::printf("classroom socket listening on %s\n", qPrintable(classroom.url()));
    // The teacher turns the four sample pages and then ends the class.
    std::unique_ptr<lutest::DemoTeacher> teacher;
    if (teacherPace > 0)
        teacher = std::make_unique<lutest::DemoTeacher>(classroom, teacherPace, 4);
    std::fflush(stdout);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    sigset_t mask;
    sigemptyset(&mask);
    while (!s_stop)
        sigsuspend(&mask);
    teacher.reset();
    classroom.stop();
    scripted.stopAll();
    hub.stop();
    service.stop();
    return 0;
}
