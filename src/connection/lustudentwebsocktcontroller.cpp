#include "connection/lustudentwebsocktcontroller.h"

#include <QFile>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>
#include <QtDebug>

#include "app/lumainwindow.h"
#include "app/luuploadoperationcontroller.h"
#include "connection/luenginelogupload.h"
#include "live/lustudentlivecontroller.h"
#include "connection/luwebsocketclient.h"
#include "connection/luwebsocketloginmessage.h"
#include "connection/luwebsocketlogoutmessage.h"
#include "core/lulocalstorage.h"
#include "core/lulogger.h"
#include "core/lupathmanager.h"
#include "core/luserversettings.h"
#include "core/threadmanager.h"
#include "model/lucompanioninfo.h"
#include "model/lujsoncodec.h"
#include "model/luoperatingdetail.h"
#include "model/lustudentdatamanager.h"
#include "model/luwebsocketlogindata.h"
#include "model/luxmlparser.h"
#include "service/luhttpfiledownloader.h"
#include "service/lulogmasker.h"
#include "signin/lustudentlogincontroller.h"
#include "widgets/lumessagebox.h"

namespace {
constexpr int MsgTagHeartbeat = 11;
constexpr int MsgTagLogin = 101;
constexpr int MsgTagPageTo = 2007;
constexpr int MsgTagChoice = 2008;
constexpr int MsgTagEndClass = 2009;
constexpr int MsgTagRoomUpdate = 5001;
constexpr int MsgTagRoomUpdateEndTest = 5002;
constexpr int MsgTagAward = 5003;
constexpr int MsgTagSignedInElsewhere = 5005;
constexpr int FirstCoursewareTag = 3000;
constexpr int LastCoursewareTag = 4999;

QString logLine(const QString& text)
{
    return LuLogMasker::maskedLine(text, LuStudentWebSocktController::maxLoggedLength);
}

template <typename T> bool holds(const QVariant& payload)
{
    return payload.userType() == qMetaTypeId<T>();
}
} // namespace

LuStudentWebSocktController::LuStudentWebSocktController()
    : QObject(nullptr)
    , m_client(new LuWebSocketClient(this))
    , m_answerTimer(new QTimer(this))
    , m_reconnectTimer(new QTimer(this))
{
    connect(m_client, &LuWebSocketClient::textMessageReceivedSignal, this,
        &LuStudentWebSocktController::textMessageReceivedSlot);
    connect(m_client, &LuWebSocketClient::connectedSignal, this, &LuStudentWebSocktController::onConnected);
    connect(m_client, &LuWebSocketClient::disconnectedSignal, this, &LuStudentWebSocktController::onDisConnected);
    connect(m_client, &LuWebSocketClient::socketErrorSignal, this, &LuStudentWebSocktController::onSocketError);

    m_answerTimer->setSingleShot(true);
    m_answerTimer->setTimerType(Qt::PreciseTimer);
    connect(m_answerTimer, &QTimer::timeout, this, [this] {
        LuLogger::instance()->errorLog(QStringLiteral("LuStudentWebSocktController 教室登录无应答"));
        failEntry();
    });

    m_reconnectTimer->setSingleShot(true);
    // Precise: a coarse timer may fire up to 5 % early.
    m_reconnectTimer->setTimerType(Qt::PreciseTimer);
    connect(m_reconnectTimer, &QTimer::timeout, this, &LuStudentWebSocktController::socketLogin);
}

LuStudentWebSocktController::~LuStudentWebSocktController()
{
    removeCompanionFile();
}

bool LuStudentWebSocktController::isConnected() const
{
    return m_connected;
}

bool LuStudentWebSocktController::isInClassroom() const
{
    return m_inSession || m_reconnectTimer->isActive();
}

void LuStudentWebSocktController::socketLogin()
{
    if (!m_inSession) {
        m_inSession = true;
        m_acting = true;
        m_answered = false;
        m_reconnectTimer->stop();
    } else if (!m_acting) {
        // The class is being left: a connection that comes up now gets no login.
        return;
    }
    // The whole entry, connection included, waits a bounded time for the login answer.
    if (!m_answerTimer->isActive())
        m_answerTimer->start(LuServerSettings::classroomWaitTimeoutMs());
    if (m_connected) {
        // The login carries the access token: it is not logged.
        LuWebSocketLoginMessage login;
        m_client->sendMessage(login.toJson());
    } else {
        openConnection();
    }
}

void LuStudentWebSocktController::openConnection()
{
    QNetworkRequest request(QUrl(LuServerSettings::serverWebSocket()));
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    m_client->open(request);
}

void LuStudentWebSocktController::logoutAndClose()
{
    stopActing();
    m_reconnectTimer->stop();
    if (m_leaseTimer)
        m_leaseTimer->stop();
    cancelEntry();
    LuWebSocketLogoutMessage logout;
    sendMessage(logout.toJson());
    m_client->close();
    if (m_inSession) {
        m_inSession = false;
        ++m_sessionsEnded;
    }
    emit loggedOut();
}

void LuStudentWebSocktController::stopActing()
{
    m_acting = false;
    m_answerTimer->stop();
    // The connection is kept only for the logout: it is not held alive any more.
    if (m_leaseTimer)
        m_leaseTimer->stop();
    m_client->stopHeartbeat();
}

void LuStudentWebSocktController::sendMessage(const QString& text)
{
    LuLogger::instance()->debugLog(QStringLiteral("student websocket send message") + logLine(text));
    m_client->sendMessage(text);
}

void LuStudentWebSocktController::reconnect()
{
    LuLogger::instance()->debugLog(QStringLiteral("重连"));
    LuMainWindow::instance()->showWait();
    LuStudentLiveController::instance()->leaveChannel();
    logoutAndClose();
    // Any leaving before it comes stops it (logoutAndClose).
    m_reconnectTimer->start(LuServerSettings::classroomReconnectDelayMs());
}

void LuStudentWebSocktController::downloadCompanionFile(const QUrl& url, QFile* file)
{
    // A download still running belongs to an earlier login answer.
    stopCompanionDownload();
    if (!m_downloader) {
        m_downloader = new LuHttpFileDownloader(this);
        m_downloader->setMaxFileSize(maxCompanionSize);
        connect(m_downloader, &LuHttpFileDownloader::downloadFinished, this,
            &LuStudentWebSocktController::downloadFinished);
    }
    m_downloading = true;
    const int timeoutSeconds = (LuServerSettings::classroomWaitTimeoutMs() + 999) / 1000;
    m_downloader->download(url, file, timeoutSeconds);
}

void LuStudentWebSocktController::onConnected()
{
    m_connected = true;
    socketLogin();
}

void LuStudentWebSocktController::onDisConnected()
{
    m_connected = false;
}

void LuStudentWebSocktController::onSocketError(QAbstractSocket::SocketError error)
{
    LuLogger::instance()->debugLog(
        QStringLiteral("websocket报错 LuStudentWebSocktController::onSocketError %1").arg(error));
    // A connection that the student has left (or is leaving) is nobody's concern any more.
    if (!m_acting)
        return;
    // Once the class is under way, the lease decides whether the connection is lost.
    if (m_leaseTimer && m_leaseTimer->isActive())
        return;
    m_answerTimer->stop();
    LuMainWindow::instance()->hideWait();
    askReconnect();
}

void LuStudentWebSocktController::textMessageReceivedSlot(const QString& text)
{
    LuLogger::instance()->debugLog(QStringLiteral("LuWebSocktController::textMessageReceivedSlot:") + logLine(text));
    // Texts still on their way when the class was left (a heartbeat glued behind the end of class,
    // say) belong to a class that is over.
    if (!m_acting)
        return;
    int msgTag = 0;
    QVariant payload;
    bool unusable = false;
    LuWebSocketLoginData loginData = LuStudentDataManager::instance()->webSocketLoginData();
    const int code = LuJsonCodec::parseWebSocketMessage(text, &msgTag, &payload, &loginData, &unusable);
    if (code != 0) {
        // Once the login is answered, the class does not end over a text that is no message.
        if (unusable && m_answered) {
            LuLogger::instance()->errorLog(
                QStringLiteral("LuStudentWebSocktController 丢弃无法解析的消息:") + logLine(text));
            return;
        }
        onErrorAnswer(code, text);
        return;
    }

    LuStudentDataManager* store = LuStudentDataManager::instance();
    LuStudentLiveController* live = LuStudentLiveController::instance();
    switch (msgTag) {
    case MsgTagLogin:
        if (holds<LuWebSocketLoginData>(payload))
            onLoginAnswer(payload.value<LuWebSocketLoginData>());
        break;
    case MsgTagRoomUpdate:
    case MsgTagRoomUpdateEndTest:
        if (!holds<LuWebSocketLoginData>(payload))
            break;
        store->setWebSocketLoginData(payload.value<LuWebSocketLoginData>(), true);
        if (msgTag == MsgTagRoomUpdateEndTest)
            testClassEnd();
        break;
    case MsgTagHeartbeat:
        testClassEnd();
        // The end-of-class test may have ended the class: then there is no lease to keep.
        if (m_acting)
            restartLease();
        break;
    case MsgTagPageTo:
        if (holds<LuCourseCurrentPageInfo>(payload)) {
            const LuCourseCurrentPageInfo page = payload.value<LuCourseCurrentPageInfo>();
            live->pageTo(store->courseWebView(), page.pageIndex, page.pageStep);
        }
        break;
    case MsgTagChoice:
        live->choice(store->courseWebView(), payload.toString());
        break;
    case MsgTagEndClass:
        live->classEnd();
        break;
    case MsgTagAward:
        if (holds<LuWebSocketAwardData>(payload)) {
            // The message's "awardCount" is the student's total after the award, "count" the
            // awards it adds.
            const LuWebSocketAwardData award = payload.value<LuWebSocketAwardData>();
            live->award(award.userId, award.count, award.awardCount);
        }
        break;
    case MsgTagSignedInElsewhere:
        stopActing();
        LuMessageBox::showMessage(
            QStringLiteral("您的账号已经在其他设备上登录"), QStringLiteral("知道了"), LuMainWindow::instance());
        live->quit();
        LuStudentLoginController::instance()->logout();
        break;
    default:
        if (msgTag >= FirstCoursewareTag && msgTag <= LastCoursewareTag)
            live->broadcastMessage(store->courseWebView(), text);
        break;
    }
}

void LuStudentWebSocktController::onErrorAnswer(int code, const QString& text)
{
    LuLogger::instance()->errorLog(QStringLiteral("WebSocket message error:") + QString::number(code) + logLine(text));
    LuMainWindow* window = LuMainWindow::instance();
    window->hideWait();
    // An answer, of whatever kind, ends the wait for the login answer; one that leaves the class
    // ends the class's messages as well, before its notice waits for the student.
    m_answerTimer->stop();
    if (code >= 101 && code <= 106)
        stopActing();

    // The report names the lesson that was left, before anything below forgets it.
    const LuStudentDataManager* store = LuStudentDataManager::instance();
    const int className = store->webSocketLoginData().realRoomId;
    const int classSchId = store->currentCourseBriefInfo().id;

    switch (code) {
    case 101:
    case 103:
    case 104:
    case 105:
        LuMessageBox::showMessage(QStringLiteral("进入教室失败!"), QStringLiteral("确定"), window);
        LuStudentLiveController::instance()->quit();
        window->setCurrentPage(1);
        break;
    case 102:
        LuMessageBox::showMessage(QStringLiteral("登录过期!"), QStringLiteral("确定"), window);
        LuStudentLiveController::instance()->quit();
        // Clears the saved token and the student's records, and shows the sign-in page.
        LuStudentLoginController::instance()->logout();
        break;
    case 106:
        LuMessageBox::showMessage(QStringLiteral("用户正在上课!"), QStringLiteral("确定"), window);
        LuStudentLiveController::instance()->quit();
        window->setCurrentPage(1);
        break;
    default:
        break;
    }

    LuUploadOperationController::instance()->uploadOperation(LuOperatingDetail(
        3, 4, QStringLiteral("WebSocket返回异常 code : %1").arg(code), className, classSchId, QString()));
    LuUploadOperationController::instance()->uploadErrorLog();
}

void LuStudentWebSocktController::onLoginAnswer(const LuWebSocketLoginData& data)
{
    m_answerTimer->stop();
    m_answered = true;
    m_client->startHeartbeat(data.heartbeatInterval);
    LuStudentDataManager* store = LuStudentDataManager::instance();
    store->setWebSocketLoginData(data, true);
    const qint64 classTime = data.currentTime - data.startTime;
    store->setClassTime(static_cast<int>(qBound<qint64>(INT_MIN, classTime, INT_MAX)));

    // Each lesson's document goes into a private file of its own.
    removeCompanionFile();
    QTemporaryFile file(LuPathManager::instance()->privateTempDir() + QStringLiteral("Companion-XXXXXX.xml"));
    file.setAutoRemove(false);
    m_companionNotCreated = !file.open();
    if (m_companionNotCreated) {
        LuLocalStorage::logWriteFailure(
            QStringLiteral("LuStudentWebSocktController"), file.fileTemplate(), file.errorString());
    } else {
        m_companionFile = new QFile(file.fileName(), this);
        file.close();
    }
    downloadCompanionFile(QUrl(data.companionUrl), m_companionFile);

    uploadEngineLog();
}

void LuStudentWebSocktController::uploadEngineLog()
{
    const LuStudentDataManager* store = LuStudentDataManager::instance();
    const int className = store->webSocketLoginData().realRoomId;
    const int classSchId = store->currentCourseBriefInfo().id;
    LuEngineLogUpload::start(ThreadManager::httpThread(), this, [className, classSchId](const QString& logUrl) {
        LuUploadOperationController::instance()->uploadOperation(
            LuOperatingDetail(3, 0, QStringLiteral("WebSocket学生登录正常"), className, classSchId, logUrl));
        LuLogger::instance()->debugLog(QStringLiteral("进入教室上传埋点日志"));
    });
}

void LuStudentWebSocktController::downloadFinished(bool ok)
{
    m_downloading = false;
    QFile* file = m_companionFile;
    LuMainWindow* window = LuMainWindow::instance();
    if (ok && file && file->open(QIODevice::ReadOnly)) {
        LuCompanionInfo info;
        const bool read = LuXmlParser::companionXmlDataParse(file, &info);
        file->close();
        removeCompanionFile();
        if (read) {
            LuStudentDataManager::instance()->setCompanionInfo(info);
            qDebug() << "emit shouldEnterLiveRoom(true)************";
            emit shouldEnterLiveRoom(true);
            return;
        }
        qWarning() << "companionXml file Parse Failed";
        stopActing();
        LuMessageBox::showMessage(QStringLiteral("网络异常!"), QStringLiteral("确定"), window);
    } else if (ok) {
        stopActing();
        LuMessageBox::showMessage(QStringLiteral("网络异常!"), QStringLiteral("确定"), window);
        qWarning() << "mXmlFile open Failed";
    } else if (m_companionNotCreated || (m_downloader && m_downloader->writeFailed())) {
        // The disk, not the network, kept the document out.
        if (!m_companionNotCreated)
            LuLocalStorage::logWriteFailure(QStringLiteral("LuStudentWebSocktController"),
                file ? file->fileName() : QString(), QStringLiteral("companion document not written"));
        stopActing();
        LuMessageBox::showMessage(LuLocalStorage::writeFailedMessage(), QStringLiteral("确定"), window);
    } else {
        stopActing();
        LuMessageBox::showMessage(QStringLiteral("网络异常!"), QStringLiteral("确定"), window);
        qWarning() << "mXmlFile fileDownloadFinished failed!";
    }
    removeCompanionFile();
    emit shouldEnterLiveRoom(false);
}

void LuStudentWebSocktController::failEntry()
{
    stopActing();
    cancelEntry();
    LuMessageBox::showMessage(QStringLiteral("网络异常!"), QStringLiteral("确定"), LuMainWindow::instance());
    emit shouldEnterLiveRoom(false);
}

void LuStudentWebSocktController::cancelEntry()
{
    m_answerTimer->stop();
    stopCompanionDownload();
    removeCompanionFile();
}

void LuStudentWebSocktController::stopCompanionDownload()
{
    if (!m_downloading)
        return;
    // The download ends without a verdict, and its downloader goes with it, so that nothing of it
    // can reach a later download.
    m_downloading = false;
    LuHttpFileDownloader* previous = m_downloader;
    m_downloader = nullptr;
    previous->disconnect(this);
    previous->abort();
    previous->deleteLater();
}

void LuStudentWebSocktController::removeCompanionFile()
{
    if (!m_companionFile)
        return;
    m_companionFile->close();
    QFile::remove(m_companionFile->fileName());
    // A downloader that was stopped may still hold it until its last signal has gone by.
    m_companionFile->deleteLater();
    m_companionFile = nullptr;
}

void LuStudentWebSocktController::testClassEnd()
{
    const LuStudentDataManager* store = LuStudentDataManager::instance();
    if (store->classTime() >= store->currentCourseBriefInfo().duration && !store->webSocketLoginData().teacher.online)
        LuStudentLiveController::instance()->classEnd();
}

void LuStudentWebSocktController::restartLease()
{
    if (!m_leaseTimer) {
        m_leaseTimer = new QTimer(this);
        m_leaseTimer->setTimerType(Qt::PreciseTimer);
        connect(m_leaseTimer, &QTimer::timeout, this, &LuStudentWebSocktController::onLeaseExpired);
    }
    m_leaseTimer->stop();
    // seconds * 1000 must not overflow, whatever the server sent.
    const int seconds
        = qBound(1, LuStudentDataManager::instance()->webSocketLoginData().leaseExpirationDuration, maxLeaseSeconds);
    m_leaseTimer->start(seconds * 1000);
}

void LuStudentWebSocktController::onLeaseExpired()
{
    m_leaseTimer->stop();
    if (!m_acting)
        return;
    askReconnect();
}

void LuStudentWebSocktController::askReconnect()
{
    // One question at a time: a second loss while it is open changes nothing.
    if (m_askingReconnect)
        return;
    m_askingReconnect = true;
    const quint64 ended = m_sessionsEnded;
    LuMainWindow* window = LuMainWindow::instance();
    // The question is about this session: it closes when the class is left meanwhile.
    const bool reconnectNow = LuMessageBox::showQuestionUntil(QStringLiteral("网络开小差了,是否重连?"),
        QStringLiteral("是"), QStringLiteral("否"), this, &LuStudentWebSocktController::loggedOut);
    m_askingReconnect = false;
    if (ended != m_sessionsEnded)
        return;
    if (reconnectNow) {
        reconnect();
    } else {
        LuStudentLiveController::instance()->quit();
        window->setCurrentPage(1);
    }
}
