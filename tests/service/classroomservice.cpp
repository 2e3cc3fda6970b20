/*
 * Runs a WebSocket classroom on the local host that records what clients do and answers their
 * logins with sample data or with replies a test has set. The sockets belong to ClassroomServer on
 * a worker thread, while ClassroomService is what the test calls from its own thread. Settings and
 * records are shared between the two under m_mutex, and orders that touch sockets or the timer are
 * posted to the server as queued calls. An incoming text is recorded first, then answered by a
 * scripted reply if its tag has one, otherwise by the login logic if it is a login. Settings made
 * before start() are kept and used once the server listens.
 */
#include "classroomservice.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QTimeZone>
#include <QWebSocket>
#include <QWebSocketServer>

#include "localservice.h"

namespace lutest {

namespace {
    constexpr int HeartbeatTag = 11;
    constexpr int LoginTag = 101;

    // Malformed text, an array, or two objects glued together all give an empty object, so callers
    // see missing keys instead of an error.
    QJsonObject parseObject(const QString& text)
    {
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        return document.isObject() ? document.object() : QJsonObject();
    }

    QString compact(const QJsonObject& object)
    {
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }

    QJsonObject person(int id, const QString& cnName, const QString& enName, bool online, int awardCount)
    {
        QJsonObject entry;
        entry.insert(QStringLiteral("userId"), id);
        entry.insert(QStringLiteral("cnName"), cnName);
        entry.insert(QStringLiteral("enName"), enName);
        entry.insert(QStringLiteral("online"), online ? 1 : 0);
        entry.insert(QStringLiteral("awardCount"), awardCount);
        return entry;
    }
} // namespace

// Parses the stored text anew on each call, and gives an empty object if the client sent no valid
// JSON object.
QJsonObject ClassroomFrame::json() const
{
    return parseObject(text);
}

// The server side, living on the service's thread. Every member runs there.
class ClassroomServer : public QObject {
public:
    explicit ClassroomServer(ClassroomService* owner)
        : m_owner(owner)
    {
    }

    // The socket server and timer are created here and not in the constructor, because the
    // constructor runs on the thread that calls start(), while these must belong to the server's
    // thread. Port 0 lets the system pick a free port, which port() then reports.
    bool listen(int port)
    {
        m_server = new QWebSocketServer(QStringLiteral("lu-classroom"), QWebSocketServer::NonSecureMode, this);
        m_server->setMaxPendingConnections(64);
        connect(m_server, &QWebSocketServer::newConnection, this, [this] { onNewConnection(); });
        m_heartbeat = new QTimer(this);
        connect(m_heartbeat, &QTimer::timeout, this, [this] { sendHeartbeats(); });
        return m_server->listen(QHostAddress::LocalHost, static_cast<quint16>(port));
    }

    int port() const { return m_server ? m_server->serverPort() : 0; }

    // Signals are cut before abort(), so the disconnected handler does not run and change m_peers
    // or release the socket a second time.
    void shutDown()
    {
        m_heartbeat->stop();
        const QList<Peer> peers = m_peers;
        for (const Peer& peer : peers) {
            peer.socket->disconnect(this);
            peer.socket->abort();
            peer.socket->deleteLater();
        }
        m_peers.clear();
        m_server->close();
    }

    void setHeartbeatPeriod(int ms)
    {
        if (ms > 0)
            m_heartbeat->start(ms);
        else
            m_heartbeat->stop();
    }

    // Reaches connections that have not logged in too, unlike the heartbeats.
    void pushFrame(const QString& frame)
    {
        for (const Peer& peer : qAsConst(m_peers))
            sendOut(peer.socket, frame);
    }

    void dropAll()
    {
        // abort() can emit disconnected at once, and that handler removes the peer from m_peers.
        // Looping over a copy keeps the iteration valid.
        const QList<Peer> peers = m_peers;
        for (const Peer& peer : peers)
            peer.socket->abort();
    }

    // Ends each connection with a closing handshake that carries the code, where dropAll() just
    // cuts it. The copy is needed for the same reason as there.
    void closeAll(int closeCode)
    {
        const QList<Peer> peers = m_peers;
        for (const Peer& peer : peers)
            peer.socket->close(static_cast<QWebSocketProtocol::CloseCode>(closeCode));
    }

private:
    struct Peer {
        QWebSocket* socket = nullptr;
        int id = 0;
        // Set by a login frame and cleared when answerLogin() refuses it; it decides who gets
        // heartbeats.
        bool loggedIn = false;
        // Set once the socket reports an error, so that the close is recorded as abnormal.
        bool broken = false;
    };

    // Null for a socket that is no longer listed. The pointer leads into m_peers, so use it before
    // the list changes.
    Peer* peerOf(QWebSocket* socket)
    {
        for (Peer& peer : m_peers) {
            if (peer.socket == socket)
                return &peer;
        }
        return nullptr;
    }

    void onNewConnection()
    {
        while (QWebSocket* socket = m_server->nextPendingConnection()) {
            Peer peer;
            peer.socket = socket;
            peer.id = m_nextId++;
            m_peers.append(peer);

            ClassroomHandshake handshake;
            handshake.connection = peer.id;
            handshake.atMs = m_owner->now();
            handshake.path = socket->requestUrl().path();
            const QNetworkRequest request = socket->request();
            // Names are stored in lower case, so a test looks up "user-agent" however the client
            // spelled it.
            for (const QByteArray& name : request.rawHeaderList())
                handshake.headers.insert(name.toLower(), request.rawHeader(name));
            {
                // m_mutex is not recursive and settings() takes it too, so these blocks stay small
                // and call nothing that locks.
                std::lock_guard<std::mutex> lock(m_owner->m_mutex);
                m_owner->m_handshakes.append(handshake);
                ++m_owner->m_openConnections;
            }

            const int id = peer.id;
            connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString& text) { onText(socket, text); });
            // A connection that breaks (no closing handshake) reports an error before it ends.
            connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
                [this, socket](QAbstractSocket::SocketError) {
                    if (Peer* broken = peerOf(socket))
                        broken->broken = true;
                });
            connect(socket, &QWebSocket::disconnected, this, [this, socket, id] {
                // This points into m_peers, so it must be read before the removal below. The id
                // was captured separately and is there even if the peer is not found.
                const Peer* gone = peerOf(socket);
                ClassroomClose closed;
                closed.connection = id;
                closed.atMs = m_owner->now();
                // A broken connection is recorded with 1006, the code for an end without a closing
                // handshake; otherwise the socket's own code is used.
                closed.closeCode
                    = gone && gone->broken ? QWebSocketProtocol::CloseCodeAbnormalDisconnection : socket->closeCode();
                {
                    std::lock_guard<std::mutex> lock(m_owner->m_mutex);
                    m_owner->m_closes.append(closed);
                    --m_owner->m_openConnections;
                }
                for (int i = 0; i < m_peers.size(); ++i) {
                    if (m_peers.at(i).socket == socket) {
                        m_peers.removeAt(i);
                        break;
                    }
                }
                // The socket is still emitting its signal here, so it must not be deleted
                // directly.
                socket->deleteLater();
            });
        }
    }

    // The frame is stored before any answer goes out, so a test that has seen the answer will also
    // find the frame in frames().
    void onText(QWebSocket* socket, const QString& text)
    {
        Peer* peer = peerOf(socket);
        if (!peer)
            return;
        const QJsonObject message = parseObject(text);
        ClassroomFrame frame;
        frame.connection = peer->id;
        frame.atMs = m_owner->now();
        frame.text = text;
        // Text that is not a JSON object, or that lacks a numeric msgTag, gets -1. Such frames are
        // still recorded, and an answer set for tag -1 would reply to them.
        frame.msgTag
            = message.contains(QStringLiteral("msgTag")) ? message.value(QStringLiteral("msgTag")).toInt(-1) : -1;
        {
            std::lock_guard<std::mutex> lock(m_owner->m_mutex);
            m_owner->m_frames.append(frame);
        }

        const ClassroomService::Settings settings = m_owner->settings();
        // Done before the scripted answers are looked at, so a peer whose login is answered by a
        // script still receives heartbeats.
        if (frame.msgTag == LoginTag)
            peer->loggedIn = true;
        // A scripted answer to the login tag replaces the whole built-in login, including the
        // token and lesson checks.
        if (settings.answers.contains(frame.msgTag)) {
            answer(socket, settings.answers.value(frame.msgTag));
            return;
        }
        if (frame.msgTag == LoginTag)
            answerLogin(peer, message, settings);
    }

    // The first failing check decides the code: a set loginError, then the token (102), then the
    // lesson (103). A wrong token for an unknown lesson therefore gives 102. An empty
    // acceptedToken skips the token check.
    void answerLogin(Peer* peer, const QJsonObject& login, const ClassroomService::Settings& settings)
    {
        const int lessonId = login.value(QStringLiteral("roomId")).toInt(-1);
        // Without a lookup any lesson is accepted, and it starts when the service was created.
        qint64 start = m_owner->m_createdSecs;
        int error = settings.loginError;
        if (error == 0 && !settings.acceptedToken.isEmpty()
            && login.value(QStringLiteral("accessToken")).toString() != settings.acceptedToken)
            error = 102;
        // The lookup runs on the server's thread, with m_mutex free because settings is a copy.
        if (error == 0 && settings.lookup && !settings.lookup(lessonId, &start))
            error = 103;
        if (error != 0) {
            // onText() has already marked the peer as logged in, so a refusal has to take that
            // back.
            peer->loggedIn = false;
            QJsonObject refusal;
            refusal.insert(QStringLiteral("errorCode"), error);
            refusal.insert(QStringLiteral("msgTag"), LoginTag);
            sendOut(peer->socket, compact(refusal));
            return;
        }
        sendOut(peer->socket, compact(m_owner->loginAnswer(login, start)));
    }

    void answer(QWebSocket* socket, const ClassroomAnswer& answer)
    {
        // The client may leave during the delay. The guarded pointer then turns null and the
        // answer is dropped.
        QPointer<QWebSocket> target(socket);
        auto send = [this, target, answer] {
            if (!target)
                return;
            // Texts {a} and {b} leave as one message {a}{b} when glued, otherwise as two. An
            // unglued answer without texts sends nothing, which is a way to leave one tag
            // unanswered.
            if (answer.glued) {
                sendOut(target, answer.texts.join(QString()));
            } else {
                for (const QString& text : answer.texts)
                    sendOut(target, text);
            }
        };
        // Without a delay the reply leaves before the next frame is handled. A delayed one can be
        // overtaken by later answers.
        if (answer.delayMs > 0)
            QTimer::singleShot(answer.delayMs, this, send);
        else
            send();
    }

    void sendHeartbeats()
    {
        QJsonObject heartbeat;
        heartbeat.insert(QStringLiteral("msgTag"), HeartbeatTag);
        heartbeat.insert(QStringLiteral("source"), QStringLiteral("SERVER"));
        heartbeat.insert(QStringLiteral("timestamp"), QDateTime::currentSecsSinceEpoch());
        const QString text = compact(heartbeat);
        for (const Peer& peer : qAsConst(m_peers)) {
            if (peer.loggedIn)
                sendOut(peer.socket, text);
        }
    }

    // Answers, pushes and heartbeats all leave through here, so silent mutes them together. It is
    // read at sending time, so a delayed answer is muted too if silent was set meanwhile. Since
    // settings() locks m_mutex, do not call this with the lock held.
    void sendOut(QWebSocket* socket, const QString& frame)
    {
        if (!m_owner->settings().silent)
            socket->sendTextMessage(frame);
    }

    ClassroomService* m_owner;
    QWebSocketServer* m_server = nullptr;
    QTimer* m_heartbeat = nullptr;
    // Touched only on the server's thread, hence without a lock.
    QList<Peer> m_peers;
    // Ids are not reused while this server lives, but start() creates a new server, which counts
    // from 1 again.
    int m_nextId = 1;
};

ClassroomService::ClassroomService()
    : m_createdSecs(QDateTime::currentSecsSinceEpoch())
{
    // The atMs values of the records count from here, also across a stop and a new start.
    m_clock.start();
    m_settings.acceptedToken = LocalService::sampleToken();
}

// The server uses the mutex, settings and records of this object, so its thread must end before
// they are destroyed.
ClassroomService::~ClassroomService()
{
    stop();
}

// A running service returns true at once and keeps its port, whatever port is asked for. If
// listening fails, port() is 0.
bool ClassroomService::start(int port)
{
    if (m_thread.isRunning())
        return true;
    const bool listening = m_thread.start(
        QStringLiteral("lu-classroom"), new ClassroomServer(this),
        [this, port](ClassroomServer* server) {
            const bool ok = server->listen(port);
            // Read back from the server, since the requested port may have been 0.
            m_port = server->port();
            server->setHeartbeatPeriod(settings().serverHeartbeatMs);
            return ok;
        },
        [](ClassroomServer* server) { server->shutDown(); });
    if (!listening)
        m_port = 0;
    return listening;
}

// Settings and records survive, so they can still be read after the stop and apply to the next
// start.
void ClassroomService::stop()
{
    if (!m_thread.isRunning())
        return;
    m_thread.stop();
    m_port = 0;
}

int ClassroomService::port() const
{
    return m_port;
}

// Contains port 0 while the service is not running, so ask after start(). The server does not
// check the path; it only records it in the handshake.
QString ClassroomService::url() const
{
    return QStringLiteral("ws://127.0.0.1:%1/ws").arg(m_port);
}

// The edit runs with m_mutex held, so it must not call settings() or another member that locks, or
// it would deadlock. It runs before this returns, which is why the setters may capture their
// arguments by reference.
void ClassroomService::change(const std::function<void(Settings&)>& edit)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    edit(m_settings);
}

// Returns a copy, so the caller works on one consistent state and holds no lock.
ClassroomService::Settings ClassroomService::settings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

void ClassroomService::setLessonLookup(const LessonLookup& lookup)
{
    change([&](Settings& settings) { settings.lookup = lookup; });
}

void ClassroomService::setAcceptedToken(const QString& token)
{
    change([&](Settings& settings) { settings.acceptedToken = token; });
}

// companionPath() begins with a slash, so the address is given without one at its end.
void ClassroomService::setCompanionBaseUrl(const QString& baseUrl)
{
    change([&](Settings& settings) { settings.companionBaseUrl = baseUrl; });
}

// Shows in logins answered from now on; clients already connected are not told.
void ClassroomService::setTeacherOnline(bool online)
{
    change([&](Settings& settings) { settings.teacherOnline = online; });
}

// This is just the value reported to the client at login. The server's own heartbeats follow
// setServerHeartbeatMs().
void ClassroomService::setHeartbeatInterval(int seconds)
{
    change([&](Settings& settings) { settings.heartbeatInterval = seconds; });
}

// Also only reported at login; the server ends no connection because of it.
void ClassroomService::setLeaseExpirationDuration(int seconds)
{
    change([&](Settings& settings) { settings.leaseExpirationDuration = seconds; });
}

// The value is stored for a later start() and, if a server runs, also posted to it, because a
// QTimer must be started and stopped on its own thread. Zero or less turns the heartbeats off.
void ClassroomService::setServerHeartbeatMs(int ms)
{
    change([ms](Settings& settings) { settings.serverHeartbeatMs = ms; });
    if (ClassroomServer* server = m_thread.server())
        QMetaObject::invokeMethod(
            server, [server, ms] { server->setHeartbeatPeriod(ms); }, Qt::QueuedConnection);
}

void ClassroomService::setSilent(bool silent)
{
    change([&](Settings& settings) { settings.silent = silent; });
}

// Any code but 0 refuses each login that has no scripted answer; 0 brings back the token and
// lesson checks.
void ClassroomService::setLoginError(int code)
{
    change([&](Settings& settings) { settings.loginError = code; });
}

// A second answer for the same tag replaces the first, and it stays in force until clearAnswers().
void ClassroomService::setAnswer(int msgTag, const ClassroomAnswer& answer)
{
    change([&](Settings& settings) { settings.answers.insert(msgTag, answer); });
}

void ClassroomService::clearAnswers()
{
    change([&](Settings& settings) { settings.answers.clear(); });
}

// Uses a fixed offset of eight hours, whatever the machine's zone: 0 gives 1970-01-01 08:00:00.
QString ClassroomService::utc8Text(qint64 secsSinceEpoch)
{
    return QDateTime::fromSecsSinceEpoch(secsSinceEpoch, QTimeZone(8 * 3600))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The route added by ClassroomRoutes::install() matches this form, so change both together.
QString ClassroomService::companionPath(int lessonId)
{
    return QStringLiteral("/classroom/companion/%1.xml").arg(lessonId);
}

// Ids missing from the login become -1. Note the two time formats: currentTime is UTC+8 text,
// while startTime is plain seconds since the epoch. Lesson 12 gives channel lu-class-12 and
// realRoomId 70012.
QJsonObject ClassroomService::loginAnswer(const QJsonObject& login, qint64 startSecs) const
{
    const Settings current = settings();
    const int lessonId = login.value(QStringLiteral("roomId")).toInt(-1);
    const int studentId = login.value(QStringLiteral("userId")).toInt(-1);

    QJsonObject answer;
    answer.insert(QStringLiteral("msgTag"), LoginTag);
    answer.insert(QStringLiteral("errorCode"), 0);
    answer.insert(QStringLiteral("channelName"), QStringLiteral("lu-class-%1").arg(lessonId));
    answer.insert(QStringLiteral("companionUrl"), QString(current.companionBaseUrl + companionPath(lessonId)));
    answer.insert(QStringLiteral("currentTime"), utc8Text(QDateTime::currentSecsSinceEpoch()));
    answer.insert(QStringLiteral("startTime"), startSecs);
    answer.insert(QStringLiteral("pageIndex"), 1);
    answer.insert(QStringLiteral("pageStep"), 0);
    answer.insert(QStringLiteral("roomId"), lessonId);
    answer.insert(QStringLiteral("realRoomId"), 70000 + lessonId);
    answer.insert(QStringLiteral("stageIndex"), 0);
    answer.insert(QStringLiteral("heartbeatInterval"), current.heartbeatInterval);
    answer.insert(QStringLiteral("leaseExpirationDuration"), current.leaseExpirationDuration);
    answer.insert(QStringLiteral("teacher"),
        person(9001, QStringLiteral("李老师"), QStringLiteral("Miss Lee"), current.teacherOnline, 0));
    // The student who logs in comes first, followed by one classmate who is online and one who is
    // not.
    QJsonArray students;
    students.append(person(studentId, QStringLiteral("汤姆"), QStringLiteral("Tom"), true, 0));
    students.append(person(1301, QStringLiteral("莉莉"), QStringLiteral("Lily"), true, 2));
    students.append(person(1302, QStringLiteral("麦克斯"), QStringLiteral("Max"), false, 1));
    answer.insert(QStringLiteral("student"), students);
    return answer;
}

// Returns before the frame is sent. Pushes from one thread keep their order, and without a server
// the text is discarded.
void ClassroomService::push(const QString& text)
{
    if (ClassroomServer* server = m_thread.server())
        QMetaObject::invokeMethod(
            server, [server, text] { server->pushFrame(text); }, Qt::QueuedConnection);
}

// Sends the texts as a single message, to test how a client splits joined objects.
void ClassroomService::pushGlued(const QStringList& texts)
{
    push(texts.join(QString()));
}

void ClassroomService::dropConnections()
{
    if (ClassroomServer* server = m_thread.server())
        QMetaObject::invokeMethod(
            server, [server] { server->dropAll(); }, Qt::QueuedConnection);
}

void ClassroomService::closeConnections(int closeCode)
{
    if (ClassroomServer* server = m_thread.server())
        QMetaObject::invokeMethod(
            server, [server, closeCode] { server->closeAll(closeCode); }, Qt::QueuedConnection);
}

QList<ClassroomFrame> ClassroomService::frames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

// Tag -1 picks out the frames that had no usable msgTag.
QList<ClassroomFrame> ClassroomService::framesWithTag(int msgTag) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<ClassroomFrame> result;
    for (const ClassroomFrame& frame : m_frames) {
        if (frame.msgTag == msgTag)
            result.append(frame);
    }
    return result;
}

QList<ClassroomHandshake> ClassroomService::handshakes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handshakes;
}

QList<ClassroomClose> ClassroomService::closes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closes;
}

int ClassroomService::openConnections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_openConnections;
}

// The count of open connections stays, because clearing the records closes none of them.
void ClassroomService::clearRecords()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frames.clear();
    m_handshakes.clear();
    m_closes.clear();
}

// Frames, handshakes and closes share this clock, so their atMs values can be compared with each
// other.
qint64 ClassroomService::now() const
{
    return m_clock.elapsed();
}

} // namespace lutest
