/*
 * Serves the sample courseware pages and scripts from compiled-in Qt resources and passes messages
 * between a test and the page. The constructor registers each route on the local service. The
 * page's reports arrive by POST and collect in a list that the test reads, while the test's
 * commands wait in an array until the page fetches them. Both directions meet in one shared State
 * guarded by a mutex, because the test and the request handlers may run on different threads.
 */
#include "coursewareroutes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineUrlScheme>

#include <mutex>

#include "localservice.h"

// Resources are registered from the global namespace, where their initialiser lives.
static void initCoursewareResources()
{
    // The macro declares the initialiser where it is expanded, so inside lutest it would name a
    // function that does not exist. The explicit call also keeps the resources when they are
    // linked from a static library.
    Q_INIT_RESOURCE(courseware);
}

namespace lutest {

struct CoursewareRoutes::State {
    mutable std::mutex mutex;
    QJsonArray commands;
    QList<Report> reports;
};

namespace {
    // A path that cannot be opened gives an empty array, just as an empty file does.
    QByteArray resource(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    Reply rawReply(const QByteArray& body, const QByteArray& contentType)
    {
        Reply reply;
        reply.rawBody = body;
        reply.contentType = contentType;
        return reply;
    }
} // namespace

CoursewareRoutes::CoursewareRoutes(LocalService& service)
    : m_state(std::make_shared<State>())
{
    initCoursewareResources();
    // The handlers capture this copy instead of the object, so the state lives on for as long as a
    // route still holds it.
    const std::shared_ptr<State> state = m_state;
    const QString get = QStringLiteral("GET");
    service.addRoute(get, QStringLiteral("/courseware/[0-9]+(/.*)?"),
        [](const RecordedRequest&) { return rawReply(pageHtml(), "text/html;charset=UTF-8"); });
    service.addRoute(get, QStringLiteral("/courseware/foreign"),
        [](const RecordedRequest&) { return rawReply(foreignHtml(), "text/html;charset=UTF-8"); });
    service.addRoute(get, QStringLiteral("/courseware/courseware\\.js"),
        [](const RecordedRequest&) { return rawReply(coursewareScript(), "application/javascript;charset=UTF-8"); });
    service.addRoute(get, QStringLiteral("/courseware/qwebchannel\\.js"),
        [](const RecordedRequest&) { return rawReply(webChannelScript(), "application/javascript;charset=UTF-8"); });
    service.addRoute(
        QStringLiteral("POST"), QStringLiteral("/courseware/report"), [state](const RecordedRequest& request) {
            const QJsonObject entry = QJsonDocument::fromJson(request.body).object();
            Report report;
            report.kind = entry.value(QStringLiteral("kind")).toString();
            const QJsonValue data = entry.value(QStringLiteral("data"));
            // A JSON document holds only an array or an object at its top, so a value that is not
            // a string is wrapped in an array first: the number 5 is stored as "[5]", while the
            // string "5" stays "5".
            report.data = data.isString()
                ? data.toString()
                : QString::fromUtf8(QJsonDocument(QJsonArray { data }).toJson(QJsonDocument::Compact));
            report.atMs = entry.value(QStringLiteral("at")).toDouble();
            report.load = entry.value(QStringLiteral("load")).toString();
            std::lock_guard<std::mutex> lock(state->mutex);
            state->reports.append(report);
            return rawReply("{}", "application/json");
        });
    service.addRoute(get, QStringLiteral("/courseware/commands"), [state](const RecordedRequest&) {
        std::lock_guard<std::mutex> lock(state->mutex);
        // Reading and emptying happen under one lock, so a command queued meanwhile lands either
        // in this reply or in the next, never in both. An empty queue answers "[]".
        const QByteArray body = QJsonDocument(state->commands).toJson(QJsonDocument::Compact);
        state->commands = QJsonArray();
        return rawReply(body, "application/json");
    });
}

CoursewareRoutes::~CoursewareRoutes() = default;

QString CoursewareRoutes::coursewareUrl(const QString& baseUrl, int lessonId)
{
    // The base must not end in a slash, since the path brings its own; lesson 12 adds
    // "/courseware/12".
    return baseUrl + QStringLiteral("/courseware/") + QString::number(lessonId);
}

void CoursewareRoutes::queueCommand(const QJsonObject& command)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->commands.append(command);
}

QList<CoursewareRoutes::Report> CoursewareRoutes::reports() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->reports;
}

QList<CoursewareRoutes::Report> CoursewareRoutes::reportsOf(const QString& kind) const
{
    QList<Report> matching;
    // reports() locks the mutex itself and returns a copy. Taking the lock here as well would
    // deadlock, as the mutex is not recursive.
    for (const Report& report : reports()) {
        if (report.kind == kind)
            matching.append(report);
    }
    return matching;
}

void CoursewareRoutes::clearReports()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->reports.clear();
}

QByteArray CoursewareRoutes::pageHtml()
{
    return resource(QStringLiteral(":/courseware/page.html"));
}

QByteArray CoursewareRoutes::coursewareScript()
{
    return resource(QStringLiteral(":/courseware/courseware.js"));
}

QByteArray CoursewareRoutes::foreignHtml()
{
    return resource(QStringLiteral(":/courseware/foreign.html"));
}

QByteArray CoursewareRoutes::webChannelScript()
{
    // Qt ships the client script of the web channel inside the web engine's resources; naming one
    // of the engine's classes keeps that library, and so its resources, loaded.
    QWebEngineUrlScheme::schemeByName(QByteArrayLiteral("qrc"));
    return resource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
}

} // namespace lutest
