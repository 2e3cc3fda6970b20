/*
 * Times TCP connects to one host and turns the newest results into a quality grade. start arms two
 * repeating timers: one runs attempt, which ends in record with a round trip or -1, the other runs
 * report, which grades the stored window and tells the handler. A generation number ties each
 * attempt to its run, so a result that comes after stop or a restart is dropped.
 */
#include "platform/rtc/lurtclastmileprobe.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "platform/rtc/lurtcengineeventhandler.h"
#include "platform/rtc/lurtctypes.h"

LuRtcLastmileProbe::LuRtcLastmileProbe(QObject* parent)
    : QObject(parent)
{
}

LuRtcLastmileProbe::~LuRtcLastmileProbe() = default;

int LuRtcLastmileProbe::qualityOf(const QVector<int>& roundTrips)
{
    if (roundTrips.isEmpty())
        return LuRtc::QualityUnknown;
    QVector<int> answered;
    for (int roundTrip : roundTrips) {
        if (roundTrip >= 0)
            answered.append(roundTrip);
    }
    if (answered.isEmpty())
        return LuRtc::QualityDown;
    const int lost = roundTrips.size() - answered.size();
    // Loss of 40 % in whole numbers: of 5 attempts, 2 lost give 20 >= 20 and end here, 1 lost
    // gives 10 and goes on to the median.
    if (lost * 10 >= roundTrips.size() * 4)
        return LuRtc::QualityVeryBad;
    std::sort(answered.begin(), answered.end());
    const int middle = answered.size() / 2;
    // An even count averages the middle two, and 2.0 keeps the half: 40 and 59 give 49.5, still
    // under 50.
    const double median
        = answered.size() % 2 ? answered.at(middle) : (answered.at(middle - 1) + answered.at(middle)) / 2.0;
    if (median < 50)
        return LuRtc::QualityExcellent;
    if (median < 100)
        return LuRtc::QualityGood;
    if (median < 200)
        return LuRtc::QualityPoor;
    if (median < 400)
        return LuRtc::QualityBad;
    return LuRtc::QualityVeryBad;
}

void LuRtcLastmileProbe::start(const QString& host, quint16 port)
{
    stop();
    m_host = host;
    m_port = port;
    if (!m_attemptTimer) {
        m_attemptTimer = new QTimer(this);
        connect(m_attemptTimer, &QTimer::timeout, this, &LuRtcLastmileProbe::attempt);
        m_reportTimer = new QTimer(this);
        connect(m_reportTimer, &QTimer::timeout, this, &LuRtcLastmileProbe::report);
    }
    m_attemptTimer->start(s_attemptIntervalMs);
    m_reportTimer->start(s_reportIntervalMs);
    // The timer first fires after a full interval, so the first attempt is made by hand.
    attempt();
}

void LuRtcLastmileProbe::stop()
{
    if (m_attemptTimer) {
        m_attemptTimer->stop();
        m_reportTimer->stop();
    }
    // Attempts still under way end by themselves without being counted.
    ++m_generation;
    m_roundTrips.clear();
}

void LuRtcLastmileProbe::attempt()
{
    if (m_host.isEmpty() || m_port == 0) {
        record(-1);
        return;
    }
    auto* socket = new QTcpSocket(this);
    auto* timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    QElapsedTimer clock;
    clock.start();
    // Each attempt counts once: connected, refused or out of time, whichever comes first; and only
    // for the run that made it.
    const auto done = std::make_shared<bool>(false);
    const int generation = m_generation;
    const auto finish = [this, socket, timeout, done, generation](int roundTrip) {
        if (*done)
            return;
        *done = true;
        timeout->stop();
        // Disconnected before abort, so that closing the socket cannot call back into this object.
        // Deletion is deferred because this runs inside a signal of the socket or of its child
        // timer, which goes with it.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        if (generation == m_generation)
            record(roundTrip);
    };
    connect(socket, &QTcpSocket::connected, this, [finish, clock] { finish(int(clock.elapsed())); });
    connect(socket, &QTcpSocket::errorOccurred, this, [finish] { finish(-1); });
    connect(timeout, &QTimer::timeout, this, [finish] { finish(-1); });
    timeout->start(s_attemptTimeoutMs);
    socket->connectToHost(m_host, m_port);
}

void LuRtcLastmileProbe::record(int roundTrip)
{
    m_roundTrips.append(roundTrip);
    if (m_roundTrips.size() > s_window)
        m_roundTrips.removeFirst();
}

void LuRtcLastmileProbe::report()
{
    const int quality = qualityOf(m_roundTrips);
    // No attempt has finished in this run yet, so the handler hears nothing.
    if (quality == LuRtc::QualityUnknown)
        return;
    if (LuRtcEngineEventHandler* handler = m_handler)
        handler->onLastmileQuality(quality);
}
