/*
 * Answers the version check and the installer download for tests, which change the answers from
 * their own thread while the server's threads handle requests. Both sides meet in one State,
 * guarded by its mutex and owned jointly by this object and the handlers. A download goes through
 * the route table, or through a pre-routing handler once chunked sending is on; either way it
 * passes awaitInstallerAnswer(), which counts it and can hold it back until a status is released.
 */
#include "updateroutes.h"

#include <QCryptographicHash>
#include <QJsonObject>

#include <httplib.h>

#include <chrono>
#include <thread>

#include "localservice.h"

namespace lutest {

namespace {
    // The script is longer than one such chunk, so a chunked download always has a second chunk to
    // pause before.
    constexpr size_t s_chunkBytes = 16;
    constexpr int s_chunkPauseMs = 400;
} // namespace

// The handlers hold this by shared pointer instead of reaching through the UpdateRoutes object, so
// it lives on for a handler that is still running when that object is destroyed.
struct UpdateRoutes::State {
    mutable std::mutex mutex;
    // Waiting requests sleep on this until holding is false.
    std::condition_variable released;
    bool hasVersionInfo = true;
    // Empty: the sample version, made when asked, so that it names the port the service listens on.
    QJsonObject versionInfo;
    bool chunked = false;
    // Stays true once set: switching chunks off leaves the handler in place, and it then lets
    // requests pass.
    bool chunkedHandlerInstalled = false;
    bool holding = false;
    int releaseStatus = 200;
    int held = 0;
    int requests = 0;
};

UpdateRoutes::UpdateRoutes(LocalService& service)
    : m_state(std::make_shared<State>())
    , m_service(service)
{
    std::shared_ptr<State> shared = m_state;
    // The route belongs to the service, which therefore outlives it.
    LocalService* owner = &service;
    service.addRoute(
        QStringLiteral("GET"), QString::fromLatin1(s_versionPath), [shared, owner](const RecordedRequest&) {
            std::lock_guard<std::mutex> lock(shared->mutex);
            QJsonObject data;
            // Without version information the reply still succeeds, with an empty data object.
            if (shared->hasVersionInfo) {
                data.insert(QStringLiteral("versionInfo"),
                    shared->versionInfo.isEmpty() ? sampleVersionAt(owner->baseUrl()) : shared->versionInfo);
            }
            Reply reply;
            reply.data = data;
            return reply;
        });

    service.addRoute(QStringLiteral("GET"), QString::fromLatin1(s_installerRoute), [shared](const RecordedRequest&) {
        Reply reply;
        reply.status = awaitInstallerAnswer(*shared);
        reply.rawBody = reply.status == 200 ? installerBody() : QByteArrayLiteral("installer not available");
        reply.contentType = reply.status == 200 ? "application/octet-stream" : "text/plain";
        return reply;
    });
}

// The request is counted before it waits, so a held one already shows in installerRequests(). The
// release status reaches only requests that were waiting; one that arrives with no hold gets 200,
// whatever was released last.
int UpdateRoutes::awaitInstallerAnswer(State& state)
{
    std::unique_lock<std::mutex> lock(state.mutex);
    ++state.requests;
    if (!state.holding)
        return 200;
    ++state.held;
    // The wait gives up the mutex while it sleeps, so the test can read the counters and release.
    // The condition is checked again on waking: a new hold set before this thread runs keeps it
    // waiting.
    state.released.wait(lock, [&] { return !state.holding; });
    --state.held;
    return state.releaseStatus;
}

// The handler is installed at the first call with true, and later calls only change the flag it
// reads.
void UpdateRoutes::setInstallerChunked(bool on)
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->chunked = on;
        if (!on || m_state->chunkedHandlerInstalled)
            return;
        m_state->chunkedHandlerInstalled = true;
    }
    // The service's replies always carry their length: a download of unknown size is answered before
    // the route table, from the server's pre-routing handler.
    std::shared_ptr<State> shared = m_state;
    m_service.server().set_pre_routing_handler([shared](const httplib::Request& request, httplib::Response& response) {
        {
            // This lock has to end before awaitInstallerAnswer(), which takes the same mutex; a
            // thread that locks it twice would block itself.
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (request.path != s_installerRoute || !shared->chunked)
                return httplib::Server::HandlerResponse::Unhandled;
        }
        const int status = awaitInstallerAnswer(*shared);
        if (status != 200) {
            response.status = status;
            response.set_content("installer not available", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        }
        // The provider runs after this handler has returned, so it keeps its own copy of the
        // bytes.
        const QByteArray body = installerBody();
        // The rest follows a pause after the first chunk: long enough for the client to report progress
        // while the body is still coming.
        response.set_chunked_content_provider(
            "application/octet-stream", [body](size_t offset, httplib::DataSink& sink) {
                // The offset is the number of bytes sent so far; at the full size the sink is told
                // that the body is complete.
                if (offset >= size_t(body.size())) {
                    sink.done();
                    return true;
                }
                // With 16-byte chunks this holds at offset 16 only: not at 0, before anything was
                // sent, nor at 32.
                if (offset > 0 && offset <= s_chunkBytes)
                    std::this_thread::sleep_for(std::chrono::milliseconds(s_chunkPauseMs));
                sink.write(body.constData() + offset, std::min<size_t>(s_chunkBytes, size_t(body.size()) - offset));
                return true;
            });
        return httplib::Server::HandlerResponse::Handled;
    });
}

// A request still in the hold would keep its server thread waiting for good, so it is let go with
// an error.
UpdateRoutes::~UpdateRoutes()
{
    releaseInstaller(500);
}

QByteArray UpdateRoutes::installerBody()
{
    return QByteArrayLiteral("#!/bin/sh\n"
                             "# Stand-in installer of the local service: shows that it ran by writing the\n"
                             "# path it was started from into a marker file.\n"
                             "marker=\"${LU_INSTALLER_MARKER:-$1}\"\n"
                             "[ -n \"$marker\" ] && printf '%s\\n' \"$0\" > \"$marker\"\n"
                             "exit 0\n");
}

// The digest is computed from the served bytes, so a changed script keeps matching its version
// record.
QString UpdateRoutes::installerMd5()
{
    return QString::fromLatin1(QCryptographicHash::hash(installerBody(), QCryptographicHash::Md5).toHex().toUpper());
}

QString UpdateRoutes::installerUrl() const
{
    return QString(m_service.baseUrl() + QLatin1String(s_installerRoute));
}

QJsonObject UpdateRoutes::sampleVersion() const
{
    return sampleVersionAt(m_service.baseUrl());
}

// The address is a parameter and the function static, so the route's handler can call it without
// the UpdateRoutes object.
QJsonObject UpdateRoutes::sampleVersionAt(const QString& baseUrl)
{
    QJsonObject info;
    info.insert(QStringLiteral("id"), 1);
    info.insert(QStringLiteral("appId"), 2);
    info.insert(QStringLiteral("buildId"), 4);
    info.insert(QStringLiteral("buildVersion"), QStringLiteral("8.18.pm"));
    info.insert(QStringLiteral("url"), QString(baseUrl + QLatin1String(s_installerRoute)));
    info.insert(QStringLiteral("remark"), QStringLiteral("当前已是最新版本"));
    info.insert(QStringLiteral("forceUpdate"), 0);
    info.insert(QStringLiteral("fileMd5"), installerMd5());
    return info;
}

// Starts from the sample and overwrites the keys that differ; appId and url stay those of the
// sample.
QJsonObject UpdateRoutes::newerVersion(bool forced, const QString& md5) const
{
    QJsonObject info = sampleVersion();
    info.insert(QStringLiteral("id"), 2);
    info.insert(QStringLiteral("buildId"), 5);
    info.insert(QStringLiteral("buildVersion"), QStringLiteral("8.19.0"));
    info.insert(QStringLiteral("remark"),
        QStringLiteral("1. 课堂画面更清晰\n2. 修复了作业录音偶尔中断的问题\n\n3. 更新后请重新登录"));
    info.insert(QStringLiteral("forceUpdate"), forced ? 1 : 0);
    info.insert(QStringLiteral("fileMd5"), md5);
    return info;
}

// Also brings the record back after removeVersionInfo().
void UpdateRoutes::setVersionInfo(const QJsonObject& info)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->hasVersionInfo = true;
    m_state->versionInfo = info;
}

void UpdateRoutes::removeVersionInfo()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->hasVersionInfo = false;
}

void UpdateRoutes::holdInstaller()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->holding = true;
}

// Both values change under one lock, so a woken request cannot see the hold gone with an old
// status. Several requests may be waiting, hence notify_all().
void UpdateRoutes::releaseInstaller(int status)
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->holding = false;
        m_state->releaseStatus = status;
    }
    m_state->released.notify_all();
}

int UpdateRoutes::heldRequests() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->held;
}

int UpdateRoutes::installerRequests() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->requests;
}

} // namespace lutest
