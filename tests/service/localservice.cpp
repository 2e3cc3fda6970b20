#include "localservice.h"

#include <chrono>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <httplib.h>

namespace lutest {

namespace {
    QString qs(const std::string& text)
    {
        return QString::fromStdString(text);
    }

    QByteArray envelope(const QJsonValue& data, int total, int errorCode, bool success, const QString& errorMessage)
    {
        QJsonObject object;
        object.insert(QStringLiteral("errorCode"), errorCode);
        object.insert(QStringLiteral("success"), success);
        object.insert(QStringLiteral("errorMessage"), errorMessage);
        object.insert(QStringLiteral("total"), total);
        object.insert(QStringLiteral("data"), data);
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }

    QJsonValue otherType(const QJsonValue& value)
    {
        if (value.isString())
            return 12345;
        return QStringLiteral("wrong type");
    }

    // Only the file name's own characters survive into a served address.
    QString safeName(const QString& name)
    {
        QString result;
        for (const QChar c : name) {
            if (c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_'))
                result += c;
        }
        return result.isEmpty() ? QStringLiteral("file") : result;
    }
} // namespace

bool RecordedRequest::hasHeader(const QString& name) const
{
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString RecordedRequest::header(const QString& name) const
{
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return QString();
}

LocalService::LocalService()
    : m_svr(std::make_unique<httplib::Server>())
{
    // Each client keeps its connection while its request lives; a wide pool keeps a hundred
    // requests in flight from queueing behind each other.
    m_svr->new_task_queue = [] { return new httplib::ThreadPool(64); };
    m_svr->set_keep_alive_timeout(2);
    // An answer goes out in several writes (headers, then body); without this, Nagle's algorithm holds
    // the body back until the client acknowledges the headers, which a kept-alive client delays by
    // tens of milliseconds.
    m_svr->set_tcp_nodelay(true);
    auto handler
        = [this](const httplib::Request& request, httplib::Response& response) { dispatch(request, &response); };
    m_svr->Get(".*", handler);
    m_svr->Post(".*", handler);
    m_svr->Put(".*", handler);
    m_svr->Delete(".*", handler);
    m_svr->Patch(".*", handler);
    addBuiltInRoutes();
}

LocalService::~LocalService()
{
    stop();
}

bool LocalService::start(int port)
{
    if (m_listener.joinable())
        return true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = false;
    }
    if (port == 0) {
        m_boundPort = m_svr->bind_to_any_port("127.0.0.1");
        if (m_boundPort <= 0)
            return false;
    } else {
        if (!m_svr->bind_to_port("127.0.0.1", port))
            return false;
        m_boundPort = port;
    }
    m_listenerDone = false;
    m_listener = std::thread([this] {
        m_svr->listen_after_bind();
        m_listenerDone = true;
    });
    // stop() only reaches a server whose accept loop runs.
    while (!m_svr->is_running() && !m_listenerDone)
        std::this_thread::yield();
    return true;
}

void LocalService::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_stopCondition.notify_all();
    if (m_listener.joinable()) {
        m_svr->stop();
        m_listener.join();
    }
}

int LocalService::port() const
{
    return m_boundPort;
}

QString LocalService::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_boundPort);
}

httplib::Server& LocalService::server()
{
    return *m_svr;
}

void LocalService::addRoute(const QString& method, const QString& pathPattern, Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes.push_back({ method.toUpper().toStdString(), std::regex(pathPattern.toStdString()), std::move(handler) });
}

LocalService::Handler LocalService::routeFor(const QString& method, const QString& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string wanted = method.toUpper().toStdString();
    const std::string target = path.toStdString();
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        if (it->method == wanted && std::regex_match(target, it->pattern))
            return it->handler;
    }
    return Handler();
}

void LocalService::script(const QString& path, const Script& script)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scripts[path] = script;
}

void LocalService::clearScripts()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scripts.clear();
}

QList<RecordedRequest> LocalService::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recorded;
}

QList<RecordedRequest> LocalService::requestsTo(const QString& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<RecordedRequest> result;
    for (const RecordedRequest& request : m_recorded) {
        if (request.path == path)
            result.append(request);
    }
    return result;
}

void LocalService::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_recorded.clear();
}

void LocalService::clearUploads()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_uploads.clear();
}

QByteArray LocalService::uploadedFile(const QString& url) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_uploads.value(QUrl(url).path());
}

QString LocalService::sampleToken()
{
    return QStringLiteral("sample-access-token-4f1c");
}

QJsonObject LocalService::sampleStudent() const
{
    QJsonObject user;
    user.insert(QStringLiteral("id"), 1234);
    user.insert(QStringLiteral("sex"), 1);
    user.insert(QStringLiteral("portrait"), QString(baseUrl() + QStringLiteral("/uploads/sample/portrait.png")));
    user.insert(QStringLiteral("cnName"), QStringLiteral("小明"));
    user.insert(QStringLiteral("enName"), QStringLiteral("Tom"));
    user.insert(QStringLiteral("phone"), QStringLiteral("13800000000"));
    user.insert(QStringLiteral("isUse"), 1);
    user.insert(QStringLiteral("birDate"), QStringLiteral("2014-06-01"));
    user.insert(QStringLiteral("age"), 10);
    user.insert(QStringLiteral("status"), 1);
    user.insert(QStringLiteral("mvpCnt"), 3);
    user.insert(QStringLiteral("awardCnt"), 120);
    user.insert(QStringLiteral("totalLessonCnt"), 48);
    user.insert(QStringLiteral("hasLessonCnt"), 30);
    user.insert(QStringLiteral("refundLessonCnt"), 0);
    user.insert(QStringLiteral("lastLoginTime"), QStringLiteral("2024-01-01 08:00:00"));
    user.insert(QStringLiteral("accessToken"), sampleToken());
    return user;
}

void LocalService::addBuiltInRoutes()
{
    addRoute(QStringLiteral("GET"), QStringLiteral("/qm-common/common/getCurTimeStamp"), [](const RecordedRequest&) {
        Reply reply;
        reply.data = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return reply;
    });
    addRoute(QStringLiteral("GET"), QStringLiteral("/qm-client/profile/2/4"), [this](const RecordedRequest&) {
        QJsonObject version;
        version.insert(QStringLiteral("id"), 1);
        version.insert(QStringLiteral("appId"), 2);
        version.insert(QStringLiteral("buildId"), 4);
        version.insert(QStringLiteral("buildVersion"), QStringLiteral("8.18.pm"));
        version.insert(QStringLiteral("url"), QString(baseUrl() + QStringLiteral("/uploads/sample/Update.exe")));
        version.insert(QStringLiteral("remark"), QStringLiteral("修复已知问题"));
        version.insert(QStringLiteral("forceUpdate"), 0);
        version.insert(QStringLiteral("fileMd5"), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
        Reply reply;
        reply.data = QJsonObject { { QStringLiteral("versionInfo"), version } };
        return reply;
    });
    addRoute(QStringLiteral("POST"), QStringLiteral("/qm-client/opt-detail"),
        [](const RecordedRequest&) { return Reply(); });
    addRoute(QStringLiteral("GET"), QStringLiteral("/qm-common/oauth/refresh"), [this](const RecordedRequest&) {
        Reply reply;
        reply.data = sampleStudent();
        return reply;
    });
    addRoute(QStringLiteral("POST"), QStringLiteral("/file/upload"), [this](const RecordedRequest& request) {
        QJsonArray urls;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const RecordedPart& part : request.parts) {
            if (part.name != QLatin1String("file"))
                continue;
            const QString path = QStringLiteral("/uploads/%1/%2").arg(++m_uploadCounter).arg(safeName(part.fileName));
            m_uploads.insert(path, part.content);
            urls.append(QString(baseUrl() + path));
        }
        Reply reply;
        reply.data = urls;
        return reply;
    });
    addRoute(QStringLiteral("GET"), QStringLiteral("/uploads/.*"), [this](const RecordedRequest& request) {
        Reply reply;
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_uploads.constFind(request.path);
        if (it == m_uploads.cend()) {
            reply.status = 404;
            reply.rawBody = QByteArray("not found");
        } else {
            reply.rawBody = it.value();
            reply.contentType = "application/octet-stream";
        }
        return reply;
    });
}

bool LocalService::waitOrStop(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_stopCondition.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

void LocalService::dispatch(const httplib::Request& request, void* responsePointer)
{
    auto& response = *static_cast<httplib::Response*>(responsePointer);

    RecordedRequest record;
    record.method = qs(request.method);
    record.path = qs(request.path);
    const auto queryStart = request.target.find('?');
    if (queryStart != std::string::npos)
        record.query = qs(request.target.substr(queryStart + 1));
    for (const auto& header : request.headers)
        record.headers.insert(qs(header.first), qs(header.second));
    record.body = QByteArray::fromStdString(request.body);
    for (const auto& file : request.files) {
        record.parts.append({ qs(file.second.name), qs(file.second.filename), qs(file.second.content_type),
            QByteArray::fromStdString(file.second.content) });
    }

    std::optional<Script> script;
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_recorded.append(record);
        const auto found = m_scripts.find(record.path);
        if (found != m_scripts.end())
            script = found->second;
        const std::string method = request.method == "HEAD" ? std::string("GET") : request.method;
        for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
            if (it->method == method && std::regex_match(request.path, it->pattern)) {
                handler = it->handler;
                break;
            }
        }
    }

    if (script && script->delayMs > 0 && !waitOrStop(script->delayMs)) {
        response.status = 503;
        return;
    }
    if (script && script->location) {
        response.status = script->httpStatus.value_or(302);
        response.set_header("Location", script->location->toStdString());
        response.set_content(script->fixedBody.value_or(QByteArray("redirect")).toStdString(), "text/plain");
        return;
    }
    if (script && script->fixedBody) {
        response.status = script->httpStatus.value_or(200);
        response.set_content(script->fixedBody->toStdString(), "application/json;charset=UTF-8");
        return;
    }
    if (script && script->httpStatus && *script->httpStatus != 200) {
        response.status = *script->httpStatus;
        response.set_content("scripted failure", "text/plain");
        return;
    }
    if (script && script->malformed) {
        response.status = 200;
        response.set_content("{\"errorCode\":0,\"success\":tr<html>", "application/json;charset=UTF-8");
        return;
    }
    if (!handler) {
        response.status = 404;
        response.set_content(envelope(QJsonValue(), 0, 404, false, QStringLiteral("no such endpoint")).toStdString(),
            "application/json;charset=UTF-8");
        return;
    }

    Reply reply = handler(record);
    response.status = reply.status;
    if (reply.rawBody) {
        response.set_content(reply.rawBody->toStdString(), reply.contentType.toStdString());
        return;
    }
    int errorCode = 0;
    bool success = true;
    QString errorMessage;
    QJsonValue data = reply.data;
    if (script) {
        errorCode = script->errorCode.value_or(errorCode);
        success = script->success.value_or(success);
        errorMessage = script->errorMessage.value_or(errorMessage);
        if (script->wrongTypes)
            data = otherType(data);
    }
    response.set_content(
        envelope(data, reply.total, errorCode, success, errorMessage).toStdString(), reply.contentType.toStdString());
}

} // namespace lutest
