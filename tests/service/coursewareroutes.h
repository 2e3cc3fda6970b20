#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

namespace lutest {

class LocalService;

// The sample courseware of the local service (courseware/page.html and courseware.js):
//   GET  /courseware/<lesson>/page<i>/<s>  the page (also any other path below /courseware/<lesson>/)
//   GET  /courseware/foreign               a page that tries every bridge and prompt as another site would
//   GET  /courseware/qwebchannel.js        the web channel's client script, as Qt ships it
//   POST /courseware/report                what the page received: {"kind", "data", "at" (ms since 1970),
//                                          "load" (the "load" query value of the page's address, if any)}
//   GET  /courseware/commands              the commands queued for the page, once each
// The page answers every webapi call of the client, records classroom broadcasts, sends every
// message of the bridge and runs the commands that a test queues. Thread-safe.
class CoursewareRoutes {
public:
    // One report of the page.
    struct Report {
        QString kind;
        QString data;
        // When the page received it, in milliseconds since 1970 (the page's clock is the machine's).
        double atMs = 0;
        // The "load" query value of the reporting page's address: it tells one load of a page
        // from another load of the same page.
        QString load;
    };

    explicit CoursewareRoutes(LocalService& service);
    ~CoursewareRoutes();
    CoursewareRoutes(const CoursewareRoutes&) = delete;
    CoursewareRoutes& operator=(const CoursewareRoutes&) = delete;

    // The courseware address of a lesson, as the companion document names it.
    static QString coursewareUrl(const QString& baseUrl, int lessonId);

    // {"bridge": message}, {"prompt": object} or {"click": "<button id>"}.
    void queueCommand(const QJsonObject& command);
    QList<Report> reports() const;
    QList<Report> reportsOf(const QString& kind) const;
    void clearReports();

    static QByteArray pageHtml();
    static QByteArray coursewareScript();
    static QByteArray foreignHtml();
    static QByteArray webChannelScript();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace lutest
