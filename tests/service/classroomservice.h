#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

#include "serverthread.h"

namespace lutest {

class ClassroomServer;

// One text frame that the classroom service received.
struct ClassroomFrame {
    // Connections are numbered from 1 in the order of their handshakes.
    int connection = 0;
    // Milliseconds since the service was made (a monotonic clock shared by every record).
    qint64 atMs = 0;
    QString text;
    // "msgTag" of the frame, -1 when the frame is not a JSON object with one.
    int msgTag = -1;

    QJsonObject json() const;
};

// One opening handshake.
struct ClassroomHandshake {
    int connection = 0;
    qint64 atMs = 0;
    QString path;
    // Header names in lower case.
    QMap<QByteArray, QByteArray> headers;
};

// The end of one connection.
struct ClassroomClose {
    int connection = 0;
    qint64 atMs = 0;
    // The close code the peer sent (1000 normal closure), or 1006 when the connection just broke.
    int closeCode = 0;
};

// How the service answers one kind of message (keyed by its msgTag).
struct ClassroomAnswer {
    // Sent in order, each in a frame of its own unless glued.
    QStringList texts;
    // All texts in one frame, written back to back.
    bool glued = false;
    int delayMs = 0;
};

// The classroom WebSocket of the local service on 127.0.0.1, on a thread of its own, so that it
// keeps answering while the client's thread waits in a dialog.
//
// A classroom login (msgTag 101) is answered with the classroom login data of its lesson (see
// loginAnswer), or with an error answer {"errorCode": n}: 102 for a token other than the accepted
// one, 103 for a lesson that the lookup does not know, or the code set with setLoginError. After a
// login the connection gets the server heartbeat (msgTag 11) at the set period and every push.
// Every answer can be replaced per msgTag, every frame is recorded with its time, and the service
// can push any text, fall silent, drop or close connections at any moment. Thread-safe.
//
// The protocol: one JSON object per client frame, keyed by "msgTag" (11 heartbeat, 101 login with
// "accessToken", 102 logout, 2008 choice, 6001 award and stage, 3000-4999 courseware broadcasts);
// server frames may hold several objects back to back.
class ClassroomService {
public:
    // The start (seconds since 1970, UTC) of a lesson by its id; false for a lesson not held here.
    using LessonLookup = std::function<bool(int lessonId, qint64* startSecs)>;

    ClassroomService();
    ~ClassroomService();
    ClassroomService(const ClassroomService&) = delete;
    ClassroomService& operator=(const ClassroomService&) = delete;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool start(int port = 0);
    void stop();
    int port() const;
    // "ws://127.0.0.1:<port>/ws"
    QString url() const;

    // The sample classroom. Defaults: every lesson is held and began when the service was made,
    // the sample token is accepted, companion documents are named below no base address.
    void setLessonLookup(const LessonLookup& lookup);
    void setAcceptedToken(const QString& token);
    // Base (http://host:port) of the service that serves "/classroom/companion/<lesson>.xml".
    void setCompanionBaseUrl(const QString& baseUrl);
    void setTeacherOnline(bool online);
    // What the login answer tells the client (seconds; defaults 30 and 30).
    void setHeartbeatInterval(int seconds);
    void setLeaseExpirationDuration(int seconds);
    // Period of the server heartbeat to logged-in connections; 0 (the default) sends none.
    void setServerHeartbeatMs(int ms);
    // A silent service sends nothing at all: no answer, no heartbeat, no push.
    void setSilent(bool silent);
    // Non-zero: every login is answered {"errorCode": code}.
    void setLoginError(int code);
    // Replaces the answer to a msgTag (101 included); an answer without texts answers nothing.
    void setAnswer(int msgTag, const ClassroomAnswer& answer);
    void clearAnswers();

    // The sample login answer for a login message of a lesson that began at startSecs.
    QJsonObject loginAnswer(const QJsonObject& login, qint64 startSecs) const;
    // "yyyy-MM-dd HH:mm:ss" of a moment as the wall clock of UTC+8 shows it.
    static QString utc8Text(qint64 secsSinceEpoch);
    // The path below the companion base address of a lesson's companion document.
    static QString companionPath(int lessonId);

    // To every connection that has logged in: one frame holding the text, or the texts glued.
    void push(const QString& text);
    void pushGlued(const QStringList& texts);
    // Breaks every connection without a closing handshake.
    void dropConnections();
    // Closes every connection with the code.
    void closeConnections(int closeCode);

    QList<ClassroomFrame> frames() const;
    QList<ClassroomFrame> framesWithTag(int msgTag) const;
    QList<ClassroomHandshake> handshakes() const;
    QList<ClassroomClose> closes() const;
    int openConnections() const;
    void clearRecords();
    // Milliseconds on the clock of the records.
    qint64 now() const;

private:
    friend class ClassroomServer;

    struct Settings {
        LessonLookup lookup;
        QString acceptedToken;
        QString companionBaseUrl;
        bool teacherOnline = true;
        int heartbeatInterval = 30;
        int leaseExpirationDuration = 30;
        int serverHeartbeatMs = 0;
        bool silent = false;
        int loginError = 0;
        QMap<int, ClassroomAnswer> answers;
    };

    Settings settings() const;
    void change(const std::function<void(Settings&)>& edit);

    mutable std::mutex m_mutex;
    Settings m_settings;
    QList<ClassroomFrame> m_frames;
    QList<ClassroomHandshake> m_handshakes;
    QList<ClassroomClose> m_closes;
    int m_openConnections = 0;
    qint64 m_createdSecs = 0;
    QElapsedTimer m_clock;

    ServerThread<ClassroomServer> m_thread;
    int m_port = 0;
};

} // namespace lutest
