#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "pace.h"

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace lutest {

// One part of a multipart request.
struct RecordedPart {
    QString name;
    QString fileName;
    QString contentType;
    QByteArray content;
};

// One request as the service received it. Header names are kept as sent.
struct RecordedRequest {
    QString method;
    QString path;
    // The raw query, without "?"; empty when there is none.
    QString query;
    QMap<QString, QString> headers;
    QByteArray body;
    QList<RecordedPart> parts;

    bool hasHeader(const QString& name) const;
    // "" when the header is absent. Names compare without regard to case.
    QString header(const QString& name) const;
};

// What a route answers. By default the service wraps data in the reply envelope
// {"errorCode": 0, "success": true, "errorMessage": "", "total": total, "data": data}; a raw body
// is sent as it stands.
struct Reply {
    QJsonValue data;
    int total = 0;
    int status = 200;
    std::optional<QByteArray> rawBody;
    QByteArray contentType = "application/json;charset=UTF-8";
    // The raw body answers a single byte range ("Range: bytes=a-" or "bytes=a-b": 206 with
    // Content-Range; past the end: 416), as a file server does.
    bool byteRanges = false;
};

// How one path misbehaves. Unset members leave the route's own answer alone.
struct Script {
    std::optional<int> errorCode;
    std::optional<bool> success;
    std::optional<QString> errorMessage;
    // An HTTP status other than 200; the body is then a short text.
    std::optional<int> httpStatus;
    // Milliseconds to wait before answering (cut short when the service stops).
    int delayMs = 0;
    // A body that is not JSON.
    bool malformed = false;
    // "data" replaced by a value of another JSON type (a text becomes a number, anything else a text).
    bool wrongTypes = false;
    // The whole reply body, sent with status 200 unless httpStatus says otherwise.
    std::optional<QByteArray> fixedBody;
    // Answers with this Location header (and status 302 unless httpStatus says otherwise).
    std::optional<QString> location;
    // This path's own pace, over the service's.
    std::optional<Pace> pace;
};

// A stand-in of the teaching service on 127.0.0.1: the HTTP request interface over cpp-httplib,
// a route table that later endpoints extend, scripted failures per path and a thread-safe record of
// every request. Tests run it in-process; lu-local-service runs it as a program with sample data.
class LocalService {
public:
    using Handler = std::function<Reply(const RecordedRequest& request)>;

    LocalService();
    ~LocalService();
    LocalService(const LocalService&) = delete;
    LocalService& operator=(const LocalService&) = delete;

    // Listens on 127.0.0.1; port 0 picks a free one. False when the port cannot be bound.
    bool start(int port = 0);
    void stop();
    int port() const;
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;

    // Adds a route; pathPattern is a regular expression matched against the whole path. Later
    // routes win over earlier ones, so a test may override a built-in endpoint.
    void addRoute(const QString& method, const QString& pathPattern, Handler handler);
    // The handler that answers that method and path now (the latest matching route), or an empty
    // one; a route added over it can hand the requests it does not change on to it.
    Handler routeFor(const QString& method, const QString& path) const;
    // The underlying server, for extra handlers such as mount points for static files. Mount
    // points are served before the route table; add them before start().
    httplib::Server& server();

    void script(const QString& path, const Script& script);
    void clearScripts();

    // The pace of every answer (routes and the folders served) and of reading every request body,
    // unless a path's script gives its own. A default Pace: memory speed.
    void setPace(const Pace& pace);
    Pace pace() const;

    // Serves the files below dir at urlPrefix + "/" + their relative path (GET and HEAD, single byte
    // ranges), at the service's pace; ".." never leaves dir.
    void serveFolder(const QString& urlPrefix, const QString& dir);

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requestsTo(const QString& path) const;
    void clearRequests();

    // Files received by "/file/upload", served back at the addresses that the upload returns.
    QByteArray uploadedFile(const QString& url) const;
    // Forgets the files received so far (a long run keeps no copy of every upload).
    void clearUploads();

    // The sample student that the token refresh answers with.
    QJsonObject sampleStudent() const;
    static QString sampleToken();

private:
    struct Route {
        std::string method;
        std::regex pattern;
        Handler handler;
    };

    void addBuiltInRoutes();
    // The pace for one path: its script's, else the service's.
    Pace paceFor(const QString& path) const;
    void dispatch(const httplib::Request& request, RecordedRequest record, httplib::Response& response);
    bool waitOrStop(int ms);

    std::unique_ptr<httplib::Server> m_svr;
    std::thread m_listener;
    std::atomic<bool> m_listenerDone { false };
    int m_boundPort = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_stopCondition;
    bool m_stopping = false;
    std::vector<Route> m_routes;
    std::map<QString, Script> m_scripts;
    Pace m_pace;
    QList<RecordedRequest> m_recorded;
    QMap<QString, QByteArray> m_uploads;
    int m_uploadCounter = 0;
};

} // namespace lutest
