// lu-local-service: the local stand-in of the teaching service with its sample data, for using the
// client without the real service. Listens on 127.0.0.1 until interrupted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <condition_variable>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QDateTime>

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
        } else {
            std::fprintf(stderr,
                "usage: %s [--port N] [--media FOLDER] [--rtc-port N] [--peer CHANNEL:UID[:#RRGGBB[:HZ]]]... "
                "[--teacher-pace SECONDS]\n",
                argv[0]);
            return 2;
        }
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
