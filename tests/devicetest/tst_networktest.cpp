#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include "engine/agoraevent.h"
#include "engine/agoraobject.h"
#include "devicetest/lunetworktestwidget.h"
#include "core/lustudentsettings.h"
#include "devicetesthelpers.h"
#include "localservice.h"
#include "platform/rtc/lurtclastmileprobe.h"
#include "platform/rtc/lurtcengine.h"
#include "support/agoraeventrecorder.h"
#include "widgets/luchartletbutton.h"

using devicetest::callCount;

namespace {
const QString AppId = QStringLiteral("0123456789abcdef0123456789abcdef");

// A service too busy to take connections: it listens with an accept queue of one and never
// accepts, and one connection fills the queue; the system then leaves every further connection
// attempt unanswered.
class BusyListener {
public:
    BusyListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_fd, 0) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_filler.connectToHost(QStringLiteral("127.0.0.1"), m_port);
        m_filler.waitForConnected(2000);
    }
    ~BusyListener()
    {
        m_filler.abort();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    quint16 port() const { return m_port; }
    bool full() { return m_filler.state() == QAbstractSocket::ConnectedState; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
    QTcpSocket m_filler;
};

// Points the service settings at a service that does not answer: one stopped (connections
// refused) or one too busy to take them (connections left waiting).
bool pointAtDeadService(bool busy, BusyListener& listener)
{
    if (busy) {
        if (!listener.full())
            return false;
        devicetest::setServerApi(QStringLiteral("http://127.0.0.1:%1").arg(listener.port()));
        return true;
    }
    // A port nobody listens on: the service's own, once it is closed.
    lutest::LocalService stopped;
    if (!stopped.start())
        return false;
    const QString api = stopped.baseUrl();
    stopped.stop();
    devicetest::setServerApi(api);
    return true;
}

// Downloads that keep a line busy: as much as the line takes, over a few connections (so that their
// backing off after a loss never leaves the line idle), from sockets of the test to a server of
// the test that reads and forgets it.
class LineFiller : public QObject {
public:
    static constexpr int s_connections = 3;

    bool start()
    {
        if (!m_server.listen(QHostAddress::LocalHost))
            return false;
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* peer = m_server.nextPendingConnection())
                connect(peer, &QTcpSocket::readyRead, peer, [peer] { peer->readAll(); });
        });
        for (QTcpSocket& sender : m_senders) {
            connect(&sender, &QTcpSocket::connected, this, [this, &sender] { fill(sender); });
            connect(&sender, &QTcpSocket::bytesWritten, this, [this, &sender](qint64 bytes) {
                m_sent += bytes;
                fill(sender);
            });
            sender.connectToHost(QHostAddress::LocalHost, m_server.serverPort());
        }
        return true;
    }
    qint64 sent() const { return m_sent; }

private:
    static void fill(QTcpSocket& sender)
    {
        static const QByteArray s_chunk(16 * 1024, 'x');
        while (sender.bytesToWrite() < 4 * s_chunk.size())
            sender.write(s_chunk);
    }

    QTcpServer m_server;
    QTcpSocket m_senders[s_connections];
    qint64 m_sent = 0;
};

// The qualities of the last-mile reports that reach an object.
class QualityWatcher : public QObject {
public:
    explicit QualityWatcher(QObject* watched)
        : QObject(watched)
    {
        watched->installEventFilter(this);
    }
    QList<int> qualities() const { return m_qualities; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (auto* report = dynamic_cast<AgoraEvent*>(event)) {
            if (const auto* lastmile = report->payloadAs<AgoraLastmilePayload>())
                m_qualities.append(lastmile->quality);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QList<int> m_qualities;
};

void addDeadServiceRows()
{
    QTest::addColumn<bool>("busy");
    QTest::newRow("service stopped") << false;
    QTest::newRow("service too busy to answer") << true;
}

void postQuality(QObject* receiver, int quality)
{
    auto* payload = new AgoraLastmilePayload;
    payload->quality = quality;
    AgoraEvent event(AgoraEvent::LastmileQuality, payload);
    QCoreApplication::sendEvent(receiver, &event);
}

QString shownStatus(LuNetworkTestWidget* page)
{
    page->repaint();
    return page->statusText();
}
} // namespace

// The last-mile probe of the engine stand-in against the local service (answering, stopped and too
// busy to answer), and the network test page that judges its reports.
class TestNetworkTest : public QObject {
    Q_OBJECT

private:
    lutest::LocalService m_service;

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        devicetest::setServerApi(m_service.baseUrl());
        QVERIFY(AgoraObject::Instance(AppId));
    }

    void cleanupTestCase()
    {
        AgoraObject::destroyInstance();
        m_service.stop();
    }

    void cleanup()
    {
        AgoraObject::Instance()->EnableLastmileTest(false);
        AgoraObject::Instance()->SetEventReceiver(nullptr);
        devicetest::setServerApi(m_service.baseUrl());
        LuRtcEngine::clearCalls();
    }

    void qualityOf_data()
    {
        QTest::addColumn<QVector<int>>("roundTrips");
        QTest::addColumn<int>("quality");
        QTest::newRow("no attempt yet") << QVector<int> {} << 0;
        QTest::newRow("all failed") << QVector<int> { -1, -1, -1 } << 6;
        QTest::newRow("one failed alone") << QVector<int> { -1 } << 6;
        QTest::newRow("40 % lost") << QVector<int> { 5, -1, 5, -1, 5 } << 5;
        QTest::newRow("half lost") << QVector<int> { 5, -1 } << 5;
        QTest::newRow("20 % lost, fast") << QVector<int> { 5, 5, -1, 5, 5 } << 1;
        QTest::newRow("49 ms") << QVector<int> { 49 } << 1;
        QTest::newRow("50 ms") << QVector<int> { 50 } << 2;
        QTest::newRow("99 ms") << QVector<int> { 99 } << 2;
        QTest::newRow("100 ms") << QVector<int> { 100 } << 3;
        QTest::newRow("199 ms") << QVector<int> { 199 } << 3;
        QTest::newRow("200 ms") << QVector<int> { 200 } << 4;
        QTest::newRow("399 ms") << QVector<int> { 399 } << 4;
        QTest::newRow("400 ms") << QVector<int> { 400 } << 5;
        QTest::newRow("median, not mean") << QVector<int> { 10, 20, 900 } << 1;
        QTest::newRow("median of an even count") << QVector<int> { 40, 60 } << 2;
    }
    void qualityOf()
    {
        QFETCH(QVector<int>, roundTrips);
        QFETCH(int, quality);
        QCOMPARE(LuRtcLastmileProbe::qualityOf(roundTrips), quality);
    }

    // The probe connects to the service's host about once a second and reports every two seconds;
    // a TCP connection is all it makes, no request.
    void probeMeasuresTheService()
    {
        AgoraEventRecorder recorder;
        AgoraObject::Instance()->SetEventReceiver(&recorder);
        m_service.clearRequests();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(AgoraObject::Instance()->EnableLastmileTest(true));
        QVERIFY(recorder.waitFor(AgoraEvent::LastmileQuality, nullptr, 5000));
        const qint64 first = clock.elapsed();
        QVERIFY2(first >= 1500, qPrintable(QString::number(first)));
        QVERIFY(recorder.waitFor(
            AgoraEvent::LastmileQuality, [&](const auto&) { return recorder.count(AgoraEvent::LastmileQuality) >= 2; },
            5000));
        const qint64 second = clock.elapsed();
        QVERIFY2(second - first >= 1500 && second - first <= 3000, qPrintable(QString::number(second - first)));
        for (const auto& report : recorder.entriesOf(AgoraEvent::LastmileQuality))
            QCOMPARE(report.value, 1);
        QVERIFY(m_service.requests().isEmpty());
    }

    void probeFindsTheLineDown_data() { addDeadServiceRows(); }
    void probeFindsTheLineDown()
    {
        QFETCH(bool, busy);
        BusyListener listener;
        if (busy) {
            QVERIFY(listener.full());
            // A further connection is neither taken nor refused: it waits.
            QTcpSocket late;
            late.connectToHost(QStringLiteral("127.0.0.1"), listener.port());
            QVERIFY(!late.waitForConnected(1200));
            QCOMPARE(late.error(), QAbstractSocket::SocketTimeoutError);
            late.abort();
        }
        QVERIFY(pointAtDeadService(busy, listener));
        AgoraEventRecorder recorder;
        AgoraObject::Instance()->SetEventReceiver(&recorder);
        QVERIFY(AgoraObject::Instance()->EnableLastmileTest(true));
        QVERIFY(recorder.waitFor(AgoraEvent::LastmileQuality, nullptr, 5000));
        QCOMPARE(recorder.entriesOf(AgoraEvent::LastmileQuality).constFirst().value, 6);
    }

    // Six seconds of count-down, the verdict from the engine's last report, and the button usable
    // from the seventh second; hiding the page meanwhile does not stop the test, and a finished
    // page never tests again.
    void goodNetwork()
    {
        LuNetworkTestWidget page;
        page.resize(853, 664);
        QSignalSpy verdict(&page, &LuNetworkTestWidget::signalsNetworkTestContinue);
        LuStudentSettings::setNetworkName(QString());
        page.show();
        QVERIFY(page.isTesting());
        QCOMPARE(page.secondsLeft(), 6);
        QVERIFY(!page.continueButton()->isEnabled());
        QCOMPARE(shownStatus(&page), QStringLiteral("Network testing, please be patient."));
        QCOMPARE(callCount(QStringLiteral("enableLastmileTest")), 1);

        QTRY_COMPARE_WITH_TIMEOUT(page.secondsLeft(), 5, 3000);
        page.hide();
        QTRY_COMPARE_WITH_TIMEOUT(page.secondsLeft(), 4, 3000);
        page.show();
        QCOMPARE(callCount(QStringLiteral("enableLastmileTest")), 1);
        // Pressing before the end does nothing.
        QTest::mouseClick(page.continueButton(), Qt::LeftButton);
        page.slotNetworkTestState();
        QCOMPARE(verdict.count(), 0);

        QTRY_COMPARE_WITH_TIMEOUT(page.secondsLeft(), 0, 6000);
        QCOMPARE(shownStatus(&page), QStringLiteral("The network is good."));
        QVERIFY(page.isNetworkGood());
        QVERIFY(page.isTesting());
        QTRY_VERIFY_WITH_TIMEOUT(page.continueButton()->isEnabled(), 3000);
        QVERIFY(page.isFinished());
        QCOMPARE(callCount(QStringLiteral("disableLastmileTest")), 1);
        QVERIFY(LuStudentSettings::networkName().isEmpty());

        QTest::mouseClick(page.continueButton(), Qt::LeftButton);
        QCOMPARE(verdict.count(), 1);
        QCOMPARE(verdict.constFirst().constFirst().toBool(), true);
        QCOMPARE(LuStudentSettings::networkName(), QStringLiteral("NetworkGood"));
        QCOMPARE(callCount(QStringLiteral("disableLastmileTest")), 2);
        QTest::mouseClick(page.continueButton(), Qt::LeftButton);
        QCOMPARE(verdict.count(), 2);

        page.hide();
        page.show();
        QCOMPARE(callCount(QStringLiteral("enableLastmileTest")), 1);
        QCOMPARE(shownStatus(&page), QStringLiteral("The network is good."));
    }

    void poorNetworkWhenTheServiceIsDown_data() { addDeadServiceRows(); }
    void poorNetworkWhenTheServiceIsDown()
    {
        QFETCH(bool, busy);
        BusyListener listener;
        QVERIFY(pointAtDeadService(busy, listener));
        LuNetworkTestWidget page;
        page.resize(853, 664);
        QSignalSpy verdict(&page, &LuNetworkTestWidget::signalsNetworkTestContinue);
        page.show();
        QTRY_VERIFY_WITH_TIMEOUT(page.continueButton()->isEnabled(), 9000);
        QCOMPARE(shownStatus(&page), QStringLiteral("The network is poor."));
        QTest::mouseClick(page.continueButton(), Qt::LeftButton);
        QCOMPARE(verdict.count(), 1);
        QCOMPARE(verdict.constFirst().constFirst().toBool(), false);
        QCOMPARE(LuStudentSettings::networkName(), QStringLiteral("NetworkBad"));
    }

    // On a slow line (slowline.sh: a throttled loopback) busy with a download, the service still
    // answers, but late: the probe finds the line slow rather than down, and the page judges it poor.
    void slowLineIsPoor()
    {
        if (qEnvironmentVariable("LU_SLOW_LINE") != QLatin1String("1"))
            QSKIP("runs on the slow line of slowline.sh");
        LineFiller download;
        QVERIFY(download.start());
        // A second of the line's 32 kB/s, so that its queue is full.
        QTRY_VERIFY_WITH_TIMEOUT(download.sent() >= 32 * 1024, 5000);

        LuNetworkTestWidget page;
        page.resize(853, 664);
        QualityWatcher reports(&page);
        page.show();
        QTRY_VERIFY_WITH_TIMEOUT(page.continueButton()->isEnabled(), 9000);
        QCOMPARE(shownStatus(&page), QStringLiteral("The network is poor."));
        const QList<int> qualities = reports.qualities();
        qInfo() << "qualities reported" << qualities;
        QVERIFY(qualities.size() >= 2);
        // The first report judges two attempts; the later ones the fuller window.
        for (int i = 1; i < qualities.size(); ++i)
            QVERIFY2(qualities.at(i) >= 3 && qualities.at(i) <= 5, qPrintable(QString::number(qualities.at(i))));
        QTest::mouseClick(page.continueButton(), Qt::LeftButton);
        QCOMPARE(LuStudentSettings::networkName(), QStringLiteral("NetworkBad"));
    }

    // The verdict follows the last report of a quality from 1 to 6; other values are ignored.
    void verdictFollowsLastReport_data()
    {
        QTest::addColumn<QList<int>>("qualities");
        QTest::addColumn<bool>("good");
        QTest::newRow("none") << QList<int> {} << false;
        QTest::newRow("2, 2, 3") << QList<int> { 2, 2, 3 } << false;
        QTest::newRow("5, 1") << QList<int> { 5, 1 } << true;
        QTest::newRow("2, then out of range") << QList<int> { 2, 0, 7 } << true;
        QTest::newRow("6") << QList<int> { 6 } << false;
    }
    void verdictFollowsLastReport()
    {
        QFETCH(QList<int>, qualities);
        QFETCH(bool, good);
        LuNetworkTestWidget page;
        for (int quality : qualities)
            postQuality(&page, quality);
        QCOMPARE(page.isNetworkGood(), good);
    }
};

QTEST_MAIN(TestNetworkTest)
#include "tst_networktest.moc"
