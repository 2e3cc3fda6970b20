/*
 * Turns requests that httplib accepts into records, runs them through scripts and a route table,
 * and sends the chosen answer back at a set pace. Both entry lambdas of the constructor build a
 * RecordedRequest and hand it to dispatch, which stores it, picks script, pace and handler under
 * one lock, and answers after letting the lock go. m_mutex guards routes, scripts, pace, records,
 * uploads and the stop flag; it is not recursive, so code that holds it must not call a member
 * that locks it. Delays go through waitOrStop, so that stop can cut them short.
 */
#include "localservice.h"

#include <chrono>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

#include <httplib.h>

namespace lutest {

namespace {
    QString qs(const std::string& text)
    {
        return QString::fromStdString(text);
    }

    // A default QJsonValue is JSON null, so a route that sets no data still sends the key, as
    // "data": null.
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

    // Testing for text alone is enough to change the type each time: a text becomes a number,
    // while null, numbers, lists and objects become a text.
    QJsonValue otherType(const QJsonValue& value)
    {
        if (value.isString())
            return 12345;
        return QStringLiteral("wrong type");
    }

    // Only the file name's own characters survive into a served address.
    QString safeName(const QString& name)
    {
        // Characters outside the set are dropped, not replaced: "my photo(1).png" becomes
        // "myphoto1.png". Letters of other scripts count as letters and stay.
        QString result;
        for (const QChar c : name) {
            if (c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_'))
                result += c;
        }
        // A name with nothing left, such as "" or "///", still needs a last path segment.
        return result.isEmpty() ? QStringLiteral("file") : result;
    }
} // namespace

// The map's keys keep the case they were sent in and compare by case, so a plain lookup for
// "range" would miss "Range"; hence the scan.
bool RecordedRequest::hasHeader(const QString& name) const
{
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// An absent header and one sent empty both give an empty string here; hasHeader tells them apart.
QString RecordedRequest::header(const QString& name) const
{
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return QString();
}

// Registers catch-all handlers for each method, so that routing happens in dispatch and not in the
// library. The built-in routes go in last here but before anything a caller can add, which is what
// lets callers override them.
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
    // Requests without a body come here, read whole by the library.
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        RecordedRequest record;
        record.body = QByteArray::fromStdString(request.body);
        for (const auto& file : request.files) {
            record.parts.append({ qs(file.second.name), qs(file.second.filename), qs(file.second.content_type),
                QByteArray::fromStdString(file.second.content) });
        }
        dispatch(request, std::move(record), response);
    };
    // Requests with a body are read here, at the pace's read rate.
    auto reader = [this](const httplib::Request& request, httplib::Response& response,
                      const httplib::ContentReader& content) {
        RecordedRequest record;
        // The pace is looked up before any body byte is read, because the path is known from the
        // request line while dispatch runs only after the whole body has arrived.
        ReadPacer pacer(paceFor(qs(request.path)), [this](int ms) { return waitOrStop(ms); });
        qint64 received = 0;
        bool stopped = false;
        // Shared by plain and multipart bodies, so received counts content bytes over all parts of
        // a request. Returning false tells the library to stop reading.
        const auto take = [&](QByteArray& into, const char* data, size_t length) {
            into.append(data, int(length));
            received += qint64(length);
            stopped = !pacer.advance(received);
            return !stopped;
        };
        if (request.is_multipart_form_data()) {
            content(
                [&](const httplib::MultipartFormData& part) {
                    // The library announces a part before it delivers that part's content, so
                    // parts.last() in the next callback is the part the bytes belong to.
                    record.parts.append({ qs(part.name), qs(part.filename), qs(part.content_type), QByteArray() });
                    return true;
                },
                [&](const char* data, size_t length) { return take(record.parts.last().content, data, length); });
        } else {
            content([&](const char* data, size_t length) { return take(record.body, data, length); });
        }
        // A body cut short by the pacer never reaches dispatch: the request is neither recorded
        // nor routed.
        if (stopped) {
            response.status = 503;
            return;
        }
        dispatch(request, std::move(record), response);
    };
    // The library also sends HEAD requests to the Get handlers; dispatch maps them to the GET
    // routes.
    m_svr->Get(".*", handler);
    m_svr->Post(".*", handler);
    m_svr->Put(".*", handler);
    m_svr->Delete(".*", handler);
    m_svr->Patch(".*", handler);
    // The same pattern again for the methods that carry a body; the reader's third parameter
    // selects the overload that leaves reading the body to the handler.
    m_svr->Post(".*", reader);
    m_svr->Put(".*", reader);
    m_svr->Delete(".*", reader);
    m_svr->Patch(".*", reader);
    addBuiltInRoutes();
}

// The listener thread must be joined before the members go: destroying a joinable std::thread ends
// the program, and handlers still use this object.
LocalService::~LocalService()
{
    stop();
}

// A call while the listener has not been joined changes nothing and returns true, whatever port it
// asks for. Returns only once the accept loop runs or has already ended.
bool LocalService::start(int port)
{
    if (m_listener.joinable())
        return true;
    {
        // Clears the flag left by an earlier stop; otherwise waitOrStop would report a stop at
        // once and delayed requests would get 503.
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
    // Must be cleared before the thread starts, or a value left from an earlier run would end the
    // wait below too soon.
    m_listenerDone = false;
    m_listener = std::thread([this] {
        m_svr->listen_after_bind();
        // Set when the accept loop ends for whatever reason, so that start does not spin forever
        // if the loop ends before it is seen running.
        m_listenerDone = true;
    });
    // stop() only reaches a server whose accept loop runs.
    while (!m_svr->is_running() && !m_listenerDone)
        std::this_thread::yield();
    return true;
}

// The flag and the wake-up come first: the join waits for the requests in progress, and one in a
// long scripted delay would otherwise hold it up until the delay ran out. A second call finds
// nothing to join and does no harm to the first.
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

// The method is stored in upper case to match the request line's spelling. An invalid pattern
// makes std::regex throw, and no route is added.
void LocalService::addRoute(const QString& method, const QString& pathPattern, Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes.push_back({ method.toUpper().toStdString(), std::regex(pathPattern.toStdString()), std::move(handler) });
}

// Returns a copy, so the caller can run the handler after the lock is released. HEAD is not mapped
// to GET here, unlike in dispatch, so ask for "GET".
LocalService::Handler LocalService::routeFor(const QString& method, const QString& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string wanted = method.toUpper().toStdString();
    const std::string target = path.toStdString();
    // Searching from the back is what makes the latest matching route win.
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        if (it->method == wanted && std::regex_match(target, it->pattern))
            return it->handler;
    }
    return Handler();
}

// Replaces the path's earlier script as a whole; nothing is merged. The path is compared
// literally, not as a pattern, and without the query.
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

void LocalService::setPace(const Pace& pace)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pace = pace;
}

Pace LocalService::pace() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pace;
}

// Takes the lock itself, so dispatch, which already holds it at that point, repeats the same
// choice inline.
Pace LocalService::paceFor(const QString& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_scripts.find(path);
    if (found != m_scripts.end() && found->second.pace)
        return *found->second.pace;
    return m_pace;
}

// The folder is read anew for each request, so files added later are served too. The prefix is
// given without a trailing slash, and is escaped so that its characters match literally in the
// route's pattern.
void LocalService::serveFolder(const QString& urlPrefix, const QString& dir)
{
    const QString root = QDir(dir).absolutePath();
    // One more than the prefix, for the slash after it: "/homework-media" has 15 characters, so
    // mid(16) turns "/homework-media/a/b.mp3" into "a/b.mp3".
    const int prefixLength = urlPrefix.size() + 1;
    addRoute(QStringLiteral("GET"), QRegularExpression::escape(urlPrefix) + QStringLiteral("/.+"),
        [root, prefixLength](const RecordedRequest& request) {
            Reply reply;
            const QString relative = request.path.mid(prefixLength);
            const QString path = QDir::cleanPath(root + QLatin1Char('/') + relative);
            QFile file(path);
            // Any ".." segment is refused, even one that would stay inside, such as "a/../b.png".
            // The root is compared with its slash so that "/srv/media2" does not pass for
            // "/srv/media". Folders fail isFile, and the file is opened only once the other checks
            // have passed.
            if (relative.split(QLatin1Char('/')).contains(QStringLiteral(".."))
                || !path.startsWith(root + QLatin1Char('/')) || !QFileInfo(path).isFile()
                || !file.open(QIODevice::ReadOnly)) {
                reply.status = 404;
                reply.rawBody = QByteArray("not found");
                reply.contentType = "text/plain";
                return reply;
            }
            reply.rawBody = file.readAll();
            reply.contentType = QByteArray::fromStdString(contentTypeOf(path));
            // The reply carries the whole file; dispatch cuts out the requested range.
            reply.byteRanges = true;
            return reply;
        });
}

// Returns a snapshot, which requests arriving later do not change.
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

// The upload counter runs on, so an address handed out before is not given to another file later.
void LocalService::clearUploads()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_uploads.clear();
}

// Only the path of the address counts, not host or port. An unknown address gives an empty array,
// just as an empty upload does.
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
    // Built from the bound port, so the address is usable only after start.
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
    // The address is put together per request because this route is added in the constructor,
    // before a port is bound.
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
    // Only parts named "file" are stored; a request without one gets an empty list. Locking here
    // works because dispatch calls handlers without holding the mutex.
    addRoute(QStringLiteral("POST"), QStringLiteral("/file/upload"), [this](const RecordedRequest& request) {
        QJsonArray urls;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const RecordedPart& part : request.parts) {
            if (part.name != QLatin1String("file"))
                continue;
            // The counter keeps equal names apart: two parts called "a.mp3" in the first upload
            // become "/uploads/1/a.mp3" and "/uploads/2/a.mp3".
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
        // Looks for the exact path among the stored uploads; other addresses under "/uploads/"
        // need a route of their own, added later.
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

// True when the full time passed, false when the service is stopping, at once if it already was.
// The mutex is released during the wait, so other requests go on meanwhile.
bool LocalService::waitOrStop(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_stopCondition.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

// Answers in a fixed order: delay, scripted redirect, scripted body, scripted status, malformed
// body, missing route, then the route's own reply. The scripted answers up to the malformed body
// return before the handler runs, so the route has no side effects: a scripted failure of
// "/file/upload" stores no file.
void LocalService::dispatch(const httplib::Request& request, RecordedRequest record, httplib::Response& response)
{
    record.method = qs(request.method);
    record.path = qs(request.path);
    // The query is taken from the raw target, so its percent-encoding stays as sent.
    const auto queryStart = request.target.find('?');
    if (queryStart != std::string::npos)
        record.query = qs(request.target.substr(queryStart + 1));
    // The map holds one value per key, so of a header repeated with the same spelling the last
    // value stays.
    for (const auto& header : request.headers)
        record.headers.insert(qs(header.first), qs(header.second));

    // Copies taken under the lock, so that the wait, the handler and the sending can run without
    // it. Handlers such as the upload lock the mutex themselves and would deadlock otherwise.
    std::optional<Script> script;
    Handler handler;
    Pace pace;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Recorded before the delay, so a test can see a request that is still waiting for its
        // answer.
        m_recorded.append(record);
        pace = m_pace;
        const auto found = m_scripts.find(record.path);
        if (found != m_scripts.end()) {
            script = found->second;
            // A script's pace replaces the service's as a whole, including its first-byte delay.
            if (script->pace)
                pace = *script->pace;
        }
        const std::string method = request.method == "HEAD" ? std::string("GET") : request.method;
        for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
            if (it->method == method && std::regex_match(request.path, it->pattern)) {
                handler = it->handler;
                break;
            }
        }
    }

    // The two delays add up: a scripted 200 ms with a first-byte delay of 50 ms waits 250 ms.
    const int delayMs = (script ? script->delayMs : 0) + pace.firstByteDelayMs;
    if (delayMs > 0 && !waitOrStop(delayMs)) {
        response.status = 503;
        return;
    }
    // Ranges are answered here (byteRanges replies) or not at all; the library must not cut a body
    // by itself.
    const_cast<httplib::Request&>(request).ranges.clear();
    const auto send = [&](const QByteArray& body, const QByteArray& contentType) {
        setPacedContent(response, body, contentType.toStdString(), pace, [this](int ms) { return waitOrStop(ms); });
    };

    // Comes before the fixed body, which then serves as the body of the redirect.
    if (script && script->location) {
        response.status = script->httpStatus.value_or(302);
        response.set_header("Location", script->location->toStdString());
        send(script->fixedBody.value_or(QByteArray("redirect")), "text/plain");
        return;
    }
    if (script && script->fixedBody) {
        response.status = script->httpStatus.value_or(200);
        send(*script->fixedBody, "application/json;charset=UTF-8");
        return;
    }
    // A scripted status of 200 alone is no failure and falls through to the route.
    if (script && script->httpStatus && *script->httpStatus != 200) {
        response.status = *script->httpStatus;
        send("scripted failure", "text/plain");
        return;
    }
    if (script && script->malformed) {
        response.status = 200;
        send("{\"errorCode\":0,\"success\":tr<html>", "application/json;charset=UTF-8");
        return;
    }
    // Checked after the scripts above, so a path without any route can still be given a scripted
    // answer.
    if (!handler) {
        response.status = 404;
        send(envelope(QJsonValue(), 0, 404, false, QStringLiteral("no such endpoint")),
            "application/json;charset=UTF-8");
        return;
    }

    Reply reply = handler(record);
    response.status = reply.status;
    // Raw replies leave here, so a script's errorCode, success, errorMessage and wrongTypes have
    // no effect on them.
    if (reply.rawBody) {
        QByteArray body = *reply.rawBody;
        // Only a successful reply is cut; a 404 from a served folder goes out whole.
        if (reply.byteRanges && reply.status == 200) {
            response.set_header("Accept-Ranges", "bytes");
            qint64 first = 0;
            qint64 last = 0;
            const qint64 size = body.size();
            if (request.has_header("Range") && parseByteRange(request.get_header_value("Range"), &first, &last)) {
                if (first >= size) {
                    response.status = 416;
                    response.set_header("Content-Range", "bytes */" + std::to_string(size));
                    response.set_content("", "text/plain");
                    return;
                }
                // A negative last stands for an open end, and one past the end is pulled back.
                // With 1000 bytes, first 900 and an open end give "bytes 900-999/1000", and 0 to
                // 4999 gives "bytes 0-999/1000".
                last = last < 0 ? size - 1 : std::min(last, size - 1);
                response.status = 206;
                response.set_header("Content-Range",
                    "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size));
                // Both ends are inclusive, hence the + 1: 900 to 999 is 100 bytes.
                body = body.mid(int(first), int(last - first + 1));
            }
        }
        send(body, reply.contentType);
        return;
    }
    int errorCode = 0;
    bool success = true;
    QString errorMessage;
    QJsonValue data = reply.data;
    // Applied after the handler ran, so the route's side effects have happened even when the
    // script reports an error. Unset members keep the values of success.
    if (script) {
        errorCode = script->errorCode.value_or(errorCode);
        success = script->success.value_or(success);
        errorMessage = script->errorMessage.value_or(errorMessage);
        if (script->wrongTypes)
            data = otherType(data);
    }
    send(envelope(data, reply.total, errorCode, success, errorMessage), reply.contentType);
}

} // namespace lutest
