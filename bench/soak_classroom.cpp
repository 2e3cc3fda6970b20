// Soak of the classroom connection against the local classroom service (not part of ctest):
//  1. in class for --minutes (default 30): the service sends a heartbeat every second and, every
//     second, a batch of every in-class message kind (room updates, page turn, choice, awards,
//     courseware broadcasts, an unknown tag, a glued frame with "}{" inside a string), each with a
//     sequence number; the client sends its own heartbeat every second;
//  2. --disconnects times (default 200): the service breaks the connection, the lease runs out, the
//     reconnect question is answered "是", and the client signs in again after the reconnect delay
//     (the program's 2000 ms unless --reconnect-delay-ms says otherwise) and re-enters the class.
// Checks: every pushed message reached the controller exactly once, the lease never fired while
// heartbeats came, every reconnect re-entered the class, and resident memory stayed within a fixed
// bound of its level after the warm-up. Prints the figures; exit code 0 when every check held.
// Run it with scripts/soak.sh (a display and a folder of its own).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <cstdio>

#include "app/lumainwindow.h"
#include "app/lustudentcentralwidget.h"
#include "live/lustudentlivecontroller.h"
#include "connection/lustudentwebsocktcontroller.h"
#include "classroomroutes.h"
#include "connection/classroomsetup.h"
#include "classroomservice.h"
#include "core/lupathmanager.h"
#include "core/lustudentsettings.h"
#include "core/threadmanager.h"
#include "localservice.h"
#include "model/lumetatypes.h"
#include "model/lustudentdatamanager.h"
#include "platform/system/luallocatorpolicy.h"
#include "studentroutes.h"
#include "support/messageboxrecorder.h"
#include "widgets/lumessagebox.h"

using lutest::ClassroomService;
using lutest::LocalService;

namespace {
constexpr int kStudentId = 1234;
constexpr int kLessonId = 3001;
// Growth of resident memory allowed over the level after the warm-up.
constexpr qint64 kMemoryBoundKb = 8 * 1024;

QMutex g_seenMutex;
QHash<qint64, int> g_seen;

void countReceived(QtMsgType, const QMessageLogContext&, const QString& message)
{
    static const QRegularExpression sequence(QStringLiteral("\"seq\":(\\d+)"));
    if (!message.contains(QLatin1String("textMessageReceivedSlot:")))
        return;
    const QRegularExpressionMatch match = sequence.match(message);
    if (match.hasMatch()) {
        QMutexLocker lock(&g_seenMutex);
        ++g_seen[match.captured(1).toLongLong()];
    }
}

qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return true;
}
} // namespace

int main(int argc, char* argv[])
{
    // As the program does.
    LuAllocatorPolicy::limitArenas();
    QApplication app(argc, argv);
    int minutes = 30;
    int disconnects = 200;
    // The program's own delay unless given.
    int reconnectDelayMs = -1;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--minutes"))
            minutes = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--disconnects"))
            disconnects = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--reconnect-delay-ms"))
            reconnectDelayMs = args.at(i + 1).toInt();
    }
    registerLuMetaTypes();

    LocalService http;
    lutest::StudentRoutes::install(http);
    ClassroomService classroom;
    if (!http.start() || !classroom.start())
        return 2;
    lutest::ClassroomRoutes::install(http, classroom);
    const qint64 start = QDateTime::currentSecsSinceEpoch() - 60;
    classroom.setLessonLookup([start](int, qint64* startSecs) {
        *startSecs = start;
        return true;
    });
    classroom.setHeartbeatInterval(1);
    classroom.setLeaseExpirationDuration(3);
    classroom.setServerHeartbeatMs(1000);

    classroomtest::useServices(http.baseUrl(), classroom.url());
    if (reconnectDelayMs >= 0)
        classroomtest::setServerValue(QStringLiteral("Classroom/reconnectDelayMs"), reconnectDelayMs);
    classroomtest::signIn(kStudentId, LocalService::sampleToken(), kLessonId, 24 * 3600);

    LuMainWindow* window = LuMainWindow::instance();
    window->setCentralWidget(new LuStudentCentralWidget(window));
    window->showOnWorkArea();
    LuMessageBoxRecorder boxes(LuMessageBoxRecorder::Confirm);
    qInstallMessageHandler(countReceived);

    LuStudentWebSocktController* socket = LuStudentWebSocktController::instance();
    LuStudentLiveController::instance();
    QSignalSpy verdicts(socket, &LuStudentWebSocktController::shouldEnterLiveRoom);
    socket->socketLogin();
    if (!waitFor([&] { return verdicts.size() == 1; }, 20000) || !verdicts.constFirst().at(0).toBool()) {
        std::fprintf(stderr, "could not enter the class\n");
        return 1;
    }

    // One break and reconnect before the measured part: the first question, wait overlay and
    // re-entry build what they keep for the rest of the run.
    verdicts.clear();
    classroom.dropConnections();
    if (!waitFor([&] { return verdicts.size() == 1; }, 20000)) {
        std::fprintf(stderr, "the warm-up reconnect did not re-enter the class\n");
        return 1;
    }
    boxes.texts.clear();

    // Phase 1.
    qint64 nextSeq = 1;
    qint64 sent = 0;
    const auto message = [&nextSeq, &sent](int msgTag, QJsonObject object) {
        object.insert(QStringLiteral("msgTag"), msgTag);
        object.insert(QStringLiteral("seq"), nextSeq++);
        ++sent;
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    };
    const auto pushBatch = [&] {
        classroom.push(message(5001, { { "pageIndex", 2 } }));
        classroom.push(message(5002, { { "stageIndex", 1 } }));
        classroom.push(message(2007, { { "pageIndex", 3 }, { "pageStep", 1 } }));
        classroom.push(message(2008, { { "select", 1 } }));
        classroom.push(
            message(5003, { { "count", 1 }, { "student", QJsonObject { { "userId", 1301 }, { "awardCount", 4 } } } }));
        classroom.push(message(3000 + static_cast<int>(nextSeq % 2000), { { "page", "x" } }));
        classroom.push(message(9999, {}));
        classroom.pushGlued({ message(2007, { { "pageIndex", 4 } }), message(4999, { { "t", "}{" } }),
            message(5003,
                { { "count", 2 }, { "student", QJsonObject { { "userId", kStudentId }, { "awardCount", 9 } } } }) });
    };

    QElapsedTimer clock;
    clock.start();
    const qint64 phaseOneMs = qint64(minutes) * 60 * 1000;
    const qint64 warmUpMs = qMin<qint64>(120000, phaseOneMs / 4);
    qint64 baselineKb = -1;
    qint64 peakKb = 0;
    qint64 nextBatch = 0;
    qint64 nextSample = 0;
    const int clientBeatsBefore = classroom.framesWithTag(11).size();
    while (clock.elapsed() < phaseOneMs) {
        if (clock.elapsed() >= nextBatch) {
            pushBatch();
            nextBatch += 1000;
        }
        if (clock.elapsed() >= nextSample) {
            const qint64 rss = residentKb();
            if (clock.elapsed() >= warmUpMs && baselineKb < 0)
                baselineKb = rss;
            if (baselineKb >= 0)
                peakKb = qMax(peakKb, rss);
            nextSample += 10000;
            if (nextSample % 60000 == 0)
                std::printf("%3lld min: rss %lld kB, sent %lld\n", static_cast<long long>(clock.elapsed() / 60000),
                    static_cast<long long>(rss), static_cast<long long>(sent));
            std::fflush(stdout);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    waitFor([&] { return false; }, 2000);
    const int clientBeats = classroom.framesWithTag(11).size() - clientBeatsBefore;
    const int questionsInPhaseOne = boxes.texts.size();
    const qint64 phaseOneEndKb = residentKb();

    // Phase 2.
    int reentered = 0;
    QElapsedTimer reconnectClock;
    reconnectClock.start();
    for (int i = 0; i < disconnects; ++i) {
        if (i % 20 == 0) {
            std::printf("reconnect %3d: rss %lld kB\n", i, static_cast<long long>(residentKb()));
            std::fflush(stdout);
        }
        // Every re-entry uploads the engine log; the service in this process forgets what it has
        // received, so that only the client's memory is measured.
        http.clearRequests();
        http.clearUploads();
        verdicts.clear();
        const int handshakes = classroom.handshakes().size();
        classroom.dropConnections();
        if (!waitFor([&] { return verdicts.size() >= 1; }, 20000)) {
            std::fprintf(stderr, "reconnect %d: no re-entry\n", i + 1);
            break;
        }
        waitFor([&] { return false; }, 100);
        if (verdicts.size() == 1 && verdicts.constFirst().at(0).toBool()
            && classroom.handshakes().size() == handshakes + 1)
            ++reentered;
        // Delivered before the next break: a break drops what the service has not written yet.
        const qint64 seq = nextSeq;
        classroom.push(message(2007, { { "pageIndex", 1 } }));
        waitFor(
            [seq] {
                QMutexLocker lock(&g_seenMutex);
                return g_seen.contains(seq);
            },
            5000);
    }
    waitFor([&] { return false; }, 2000);
    const qint64 endKb = residentKb();

    // Every sequence number once.
    int missing = 0;
    int doubled = 0;
    {
        QMutexLocker lock(&g_seenMutex);
        for (qint64 seq = 1; seq < nextSeq; ++seq) {
            const int times = g_seen.value(seq);
            missing += times == 0 ? 1 : 0;
            doubled += times > 1 ? 1 : 0;
        }
    }
    const int questions = boxes.texts.count(QStringLiteral("网络开小差了,是否重连?"));
    const bool ok = missing == 0 && doubled == 0 && questionsInPhaseOne == 0 && reentered == disconnects
        && questions == disconnects && boxes.texts.size() == questions && peakKb - baselineKb <= kMemoryBoundKb
        && endKb - baselineKb <= kMemoryBoundKb;

    std::printf("in class: %d min, %lld messages pushed, client heartbeats sent %d (%.2f/s), questions %d\n", minutes,
        static_cast<long long>(sent), clientBeats, clientBeats / (phaseOneMs / 1000.0), questionsInPhaseOne);
    std::printf("reconnects: %d of %d re-entered in %.1f s, questions %d, other notices %d\n", reentered, disconnects,
        reconnectClock.elapsed() / 1000.0, questions, static_cast<int>(boxes.texts.size()) - questions);
    std::printf("messages: %lld sent, %d missing, %d doubled\n", static_cast<long long>(nextSeq - 1), missing, doubled);
    std::printf("memory: %lld kB after warm-up, peak %lld kB (+%lld), end of phase 1 %lld kB, end %lld kB (+%lld); "
                "bound +%lld kB\n",
        static_cast<long long>(baselineKb), static_cast<long long>(peakKb), static_cast<long long>(peakKb - baselineKb),
        static_cast<long long>(phaseOneEndKb), static_cast<long long>(endKb),
        static_cast<long long>(endKb - baselineKb), static_cast<long long>(kMemoryBoundKb));
    std::printf("%s\n", ok ? "PASS" : "FAIL");

    qInstallMessageHandler(nullptr);
    LuStudentLiveController::instance()->quit();
    waitFor([&] { return classroom.openConnections() == 0; }, 5000);
    classroomtest::tearDown();
    classroom.stop();
    http.stop();
    return ok ? 0 : 1;
}
