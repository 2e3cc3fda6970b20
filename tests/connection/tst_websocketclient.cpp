// The classroom socket client against the local classroom service.
#include <QNetworkRequest>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocketServer>
#include <QtTest>

#include "connection/luwebsocketclient.h"
#include "classroomservice.h"
#include "core/lulogger.h"
#include "core/lupathmanager.h"
#include "model/lumetatypes.h"
#include "support/logreader.h"

using lutest::ClassroomService;

namespace {
QNetworkRequest requestFor(const QString& url)
{
    return QNetworkRequest(QUrl(url));
}

} // namespace

// Each test builds a client of its own but shares the one service, so what the service has
// recorded must be cleared between tests. Qt Test runs the private slots in the order of their
// declaration; connectClient is no slot, so it isn't taken for a test.
class TestWebSocketClient : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void connectsAndClosesNormally();
    void gluedFrameGivesOneSignalPerText();
    void heartbeatInterval_data();
    void heartbeatInterval();
    void heartbeatRunsUntilDisconnect();
    void closeAndSendBeforeOpen();
    void insecureAddressIsRefused();
    void oversizedMessageClosesConnection();
    void tlsErrorsFailTheConnection();

private:
    bool connectClient(LuWebSocketClient& client);

    ClassroomService service;
};

void TestWebSocketClient::initTestCase()
{
    // The signal spies store signal arguments as QVariant, which needs their types registered
    // before a spy is set up. The error tests read SocketError back that way.
    registerLuMetaTypes();
    qRegisterMetaType<QAbstractSocket::SocketError>();
    QVERIFY(service.start());
}

void TestWebSocketClient::init()
{
    service.clearRecords();
    service.clearAnswers();
}

void TestWebSocketClient::cleanup()
{
    // The test's client is gone by now, but the service learns of the closing only through its
    // socket, a moment later. Without this wait, a late close record of one test could be counted
    // in the next.
    QTRY_COMPARE(service.openConnections(), 0);
}

// Gives false when no connection comes up within five seconds. The spy is set up before open() so
// that the signal can't slip past it.
bool TestWebSocketClient::connectClient(LuWebSocketClient& client)
{
    QSignalSpy connected(&client, &LuWebSocketClient::connectedSignal);
    client.open(requestFor(service.url()));
    return connected.wait(5000);
}

void TestWebSocketClient::connectsAndClosesNormally()
{
    LuWebSocketClient client;
    QSignalSpy disconnected(&client, &LuWebSocketClient::disconnectedSignal);
    QVERIFY(connectClient(client));
    client.sendMessage(QStringLiteral("{\"msgTag\":3001}"));
    QTRY_COMPARE(service.frames().size(), 1);
    QCOMPARE(service.frames().constFirst().msgTag, 3001);

    client.close();
    // Both ends are awaited: the client's signal and the service's close record come through the
    // event loop, in no fixed order.
    QTRY_COMPARE(disconnected.size(), 1);
    QTRY_COMPARE(service.closes().size(), 1);
    // 1000 is WebSocket's code for a normal closure, so the client must finish the closing
    // handshake instead of just dropping the socket.
    QCOMPARE(service.closes().constFirst().closeCode, 1000);
}

void TestWebSocketClient::gluedFrameGivesOneSignalPerText()
{
    LuWebSocketClient client;
    QSignalSpy texts(&client, &LuWebSocketClient::textMessageReceivedSignal);
    QVERIFY(connectClient(client));
    // The second text has "}{" inside a JSON string. Cutting the frame wherever "}{" occurs would
    // give four pieces; the three signals expected here need a split that knows when it is inside
    // a string.
    service.pushGlued({ R"({"msgTag":11})", R"({"msgTag":3000,"t":"}{"})", R"({"msgTag":2009})" });
    QTRY_COMPARE(texts.size(), 3);
    QCOMPARE(texts.at(0).at(0).toString(), QStringLiteral(R"({"msgTag":11})"));
    QCOMPARE(texts.at(1).at(0).toString(), QStringLiteral(R"({"msgTag":3000,"t":"}{"})"));
    QCOMPARE(texts.at(2).at(0).toString(), QStringLiteral(R"({"msgTag":2009})"));
    client.close();
}

void TestWebSocketClient::heartbeatInterval_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("intervalMs");
    QTest::newRow("0 means 30 s") << 0 << 30000;
    QTest::newRow("negative means 30 s") << -5 << 30000;
    QTest::newRow("5 s") << 5 << 5000;
    // 7200 s would be 7200000 ms; the interval stops at 3600000 ms, one hour.
    QTest::newRow("two hours kept to one") << 7200 << 3600000;
    // Multiplied by 1000 as it stands, this overflowed into a negative interval.
    QTest::newRow("largest int") << INT_MAX << 3600000;
}

void TestWebSocketClient::heartbeatInterval()
{
    QFETCH(int, seconds);
    QFETCH(int, intervalMs);
    LuWebSocketClient client;
    client.startHeartbeat(seconds);
    // The timer is reached as a child object of the client, so this test depends on the client
    // staying its parent.
    auto* timer = client.findChild<QTimer*>();
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), intervalMs);
    // The log names the seconds as they were passed in, not the interval used: the row with -5
    // expects "-5s" although the timer runs at 30 s.
    QVERIFY(readLogFiles(QStringLiteral("_debug.txt")).contains(QStringLiteral("开启心跳包:%1s").arg(seconds)));
    // A running heartbeat keeps its interval.
    client.startHeartbeat(10);
    QCOMPARE(timer->interval(), intervalMs);
}

void TestWebSocketClient::heartbeatRunsUntilDisconnect()
{
    LuWebSocketClient client;
    QVERIFY(connectClient(client));
    client.startHeartbeat(1);
    // Four beats give three gaps to average over. At one beat a second they are there after about
    // four seconds, well inside the limit of eight.
    QTRY_VERIFY_WITH_TIMEOUT(service.framesWithTag(11).size() >= 4, 8000);
    const QList<lutest::ClassroomFrame> beats = service.framesWithTag(11);
    // On average: a timer that fires late keeps its schedule, so the next gap is shorter.
    const qint64 gap = (beats.at(3).atMs - beats.at(0).atMs) / 3;
    // Beats at 0, 1300, 2000 and 3000 ms give (3000 - 0) / 3 = 1000 ms, so one late beat alone
    // doesn't fail the test.
    QVERIFY2(gap >= 800 && gap <= 1500, qPrintable(QString::number(gap)));
    const QJsonObject beat = beats.constFirst().json();
    QCOMPARE(beat.value("clientReceivers").toArray(), QJsonArray());
    QVERIFY(!beat.contains("accessToken"));

    QSignalSpy disconnected(&client, &LuWebSocketClient::disconnectedSignal);
    service.closeConnections(1000);
    QVERIFY(disconnected.wait(5000));
    // The timer object must outlive the disconnect and merely be stopped, as the pointer found
    // here is used without a check.
    QVERIFY(!client.findChild<QTimer*>()->isActive());
    // A new connection has no heartbeat until it is started again.
    QVERIFY(connectClient(client));
    QVERIFY(!client.findChild<QTimer*>()->isActive());
    client.close();
}

void TestWebSocketClient::closeAndSendBeforeOpen()
{
    LuWebSocketClient client;
    QSignalSpy errors(&client, &LuWebSocketClient::socketErrorSignal);
    client.close();
    client.sendMessage(QStringLiteral("{\"msgTag\":11}"));
    QCOMPARE(errors.size(), 0);
    // No child objects at all: neither the constructor nor close() or sendMessage() may leave a
    // socket or timer behind before open() is called.
    QVERIFY(client.findChildren<QObject*>().isEmpty());
}

void TestWebSocketClient::insecureAddressIsRefused()
{
    LuWebSocketClient client;
    QSignalSpy errors(&client, &LuWebSocketClient::socketErrorSignal);
    QSignalSpy connected(&client, &LuWebSocketClient::connectedSignal);
    // The host isn't a loopback address, which is what makes plain ws unacceptable here.
    client.open(requestFor(QStringLiteral("ws://192.0.2.1:%1/ws").arg(service.port())));
    // Never inside the caller's own call.
    QCOMPARE(errors.size(), 0);
    QVERIFY(errors.wait(2000));
    // The error code tells a refusal by the client itself from a connection that was tried and
    // failed.
    QCOMPARE(errors.constFirst().at(0).value<QAbstractSocket::SocketError>(), QAbstractSocket::SocketAccessError);
    QCOMPARE(connected.size(), 0);
}

void TestWebSocketClient::oversizedMessageClosesConnection()
{
    LuWebSocketClient client;
    QSignalSpy texts(&client, &LuWebSocketClient::textMessageReceivedSignal);
    QSignalSpy disconnected(&client, &LuWebSocketClient::disconnectedSignal);
    QVERIFY(connectClient(client));
    // The text around the filler, {"t":" and "}, is 6 + 2 = 8 characters. With an ASCII filler
    // each character is one byte in UTF-8, so the message is exactly as long as the limit.
    const QString largest = QStringLiteral("{\"t\":\"%1\"}")
                                .arg(QString(LuWebSocketClient::maxIncomingMessageSize - 8, QLatin1Char('a')));
    QCOMPARE(largest.toUtf8().size(), LuWebSocketClient::maxIncomingMessageSize);
    service.push(largest);
    QTRY_COMPARE_WITH_TIMEOUT(texts.size(), 1, 10000);
    // One space more makes the message one byte too long while it stays valid JSON, so only its
    // size can be the reason for the disconnect. The count of texts stays at 1 because the message
    // isn't delivered either.
    service.push(largest + QLatin1Char(' '));
    QVERIFY(disconnected.wait(10000));
    QCOMPARE(texts.size(), 1);
}

void TestWebSocketClient::tlsErrorsFailTheConnection()
{
    // A TLS server whose certificate nobody trusts.
    QTemporaryDir dir;
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
        { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-keyout",
            dir.filePath("key.pem"), "-out", dir.filePath("cert.pem") });
    // waitForFinished() also gives false when the program can't be started, so a machine without
    // openssl skips the test instead of failing it.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        QSKIP("openssl cannot make a certificate here");
    QFile certFile(dir.filePath("cert.pem"));
    QFile keyFile(dir.filePath("key.pem"));
    QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    QSslConfiguration tls;
    tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
    // The key was written with -nodes, that is unencrypted, so no passphrase is needed to read it.
    tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    QWebSocketServer server(QStringLiteral("untrusted"), QWebSocketServer::SecureMode);
    server.setSslConfiguration(tls);
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QSignalSpy accepted(&server, &QWebSocketServer::newConnection);

    LuWebSocketClient client;
    QSignalSpy errors(&client, &LuWebSocketClient::socketErrorSignal);
    QSignalSpy connected(&client, &LuWebSocketClient::connectedSignal);
    // With wss the address passes the client's check for insecure ones, so the error has to come
    // from the TLS handshake. listen() was given no port and took a free one, hence serverPort().
    client.open(requestFor(QStringLiteral("wss://127.0.0.1:%1/ws").arg(server.serverPort())));
    QVERIFY(errors.wait(10000));
    QCOMPARE(errors.constFirst().at(0).value<QAbstractSocket::SocketError>(), QAbstractSocket::SslHandshakeFailedError);
    QCOMPARE(connected.size(), 0);
    // The server reports a connection only after the WebSocket handshake, so zero here shows that
    // the client never went on past the bad certificate.
    QCOMPARE(accepted.size(), 0);
}

QTEST_MAIN(TestWebSocketClient)
#include "tst_websocketclient.moc"
