#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <QString>
#include <QUrl>

#include "core/lusingleton.h"

class LuHttpFileDownloader;
class LuWebSocketClient;
class QFile;
class QTimer;
struct LuWebSocketLoginData;

// The process-wide controller of the classroom socket: signs the student in to the classroom,
// keeps the connection alive (heartbeat and lease watchdog), turns every message of the server into
// an action of the live class, fetches the lesson's companion document, reports the classroom's
// events and offers to reconnect when the connection is lost. GUI thread only.
//
// Created without parent on the first instance() call and kept until the application scope ends.
//
// Every wait of an entry is bounded (LuServerSettings::classroomWaitTimeoutMs): the login answer and
// the companion document that does not come in time fail the entry like a broken document.
//
// Leaving is final: from the moment the student leaves the class (logoutAndClose, an error answer, a
// failed entry, a sign-in elsewhere) nothing that still arrives on that connection is acted on: no
// message, no lease, no reconnect question; a question still open about it closes unanswered.
// Only the service's own answers take the error path: page turns, choices and the courseware's
// broadcasts are data, and once the login has been answered a text that is no message is dropped.
class LuStudentWebSocktController : public QObject, public LuSingleton<LuStudentWebSocktController> {
    Q_OBJECT

public:
    // Longest companion document accepted.
    static constexpr qint64 maxCompanionSize = 1024 * 1024;
    // Longest part of a received text that goes into a log line.
    static constexpr int maxLoggedLength = 2000;
    // The lease watchdog's duration is kept within 1 s and one hour.
    static constexpr int maxLeaseSeconds = 3600;

    // Opens the classroom socket at the address of the active server group.
    void openConnection();
    // Ends the classroom session: stops the watchdog, any entry still waiting and a reconnect not yet
    // signed in, sends the logout, closes the socket. Emits loggedOut().
    void logoutAndClose();
    // Logs the text (one line, secrets masked) and sends it as it stands.
    void sendMessage(const QString& text);
    // Leaves the channel, logs out and signs in to the classroom again after the reconnect delay.
    void reconnect();
    // Starts the download of a companion document into file, ending a download still running.
    void downloadCompanionFile(const QUrl& url, QFile* file);

    bool isConnected() const;
    // From the classroom login until the logout, and while a reconnect waits to log in again: there
    // is a classroom session to leave.
    bool isInClassroom() const;

public slots:
    // Sends the classroom login when connected; otherwise opens the connection, and the login
    // follows it.
    void socketLogin();
    void onConnected();
    void onDisConnected();
    void onSocketError(QAbstractSocket::SocketError error);
    void textMessageReceivedSlot(const QString& text);
    void downloadFinished(bool ok);

signals:
    // True when the lesson's companion document has been downloaded, read and stored.
    void shouldEnterLiveRoom(bool ok);
    // The classroom session is over (logoutAndClose).
    void loggedOut();

private:
    friend class LuSingleton<LuStudentWebSocktController>;

    LuStudentWebSocktController();
    ~LuStudentWebSocktController() override;

    void onErrorAnswer(int code, const QString& text);
    void onMessage(int msgTag, const QVariant& payload);
    void onLoginAnswer(const LuWebSocketLoginData& data);
    void uploadEngineLog();
    void testClassEnd();
    void restartLease();
    void onLeaseExpired();
    void askReconnect();
    // The entry cannot go on: the notice, then shouldEnterLiveRoom(false).
    void failEntry();
    // The class is being left: nothing that arrives from now on is acted on, and no wait, lease or
    // heartbeat runs on.
    void stopActing();
    // Ends the waits of an entry without a verdict: the login answer and the companion download.
    void cancelEntry();
    void stopCompanionDownload();
    void removeCompanionFile();

    LuWebSocketClient* m_client = nullptr;
    bool m_connected = false;
    LuHttpFileDownloader* m_downloader = nullptr;
    bool m_downloading = false;
    // The companion document's file could not be made: the disk failed, not the network.
    bool m_companionNotCreated = false;
    // The current lesson's companion document: a private file of its own, removed once read.
    QFile* m_companionFile = nullptr;
    QTimer* m_leaseTimer = nullptr;
    // From the classroom login until its answer.
    QTimer* m_answerTimer = nullptr;
    bool m_askingReconnect = false;
    // The classroom session: from the login until the logout (a logout is owed).
    bool m_inSession = false;
    // Messages, errors and the lease are acted on: from the login until the class is being left.
    bool m_acting = false;
    // The session's login has been answered: the class is under way.
    bool m_answered = false;
    // How many sessions have ended, so that a question asked before an end knows it is stale.
    quint64 m_sessionsEnded = 0;
    // The sign-in that follows a reconnect decision.
    QTimer* m_reconnectTimer = nullptr;
};
