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
    // Stops the watchdog and any entry still waiting, sends the logout, closes the socket.
    void logoutAndClose();
    // Logs the text (one line, secrets masked) and sends it as it stands.
    void sendMessage(const QString& text);
    // Leaves the channel, logs out and signs in to the classroom again after the reconnect delay.
    void reconnect();
    // Starts the download of a companion document into file, ending a download still running.
    void downloadCompanionFile(const QUrl& url, QFile* file);

    bool isConnected() const;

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
};
