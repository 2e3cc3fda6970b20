/*
 * Helpers that turn the page's asynchronous answers into plain return values, by polling while the
 * event loop runs.
 */
#include "coursewarepage.h"

#include <QDeadlineTimer>
#include <QTest>

#include "web/luwebengineview.h"
#include "coursewareroutes.h"

QVariant CoursewarePage::evaluate(LuWebEngineView* view, const QString& script, int timeoutMs)
{
    QVariant result;
    bool done = false;
    view->runJavaScriptWithCallback(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    QDeadlineTimer deadline(timeoutMs);
    // The script's result is delivered through the event loop, so a plain sleep here would never
    // see it.
    while (!done && !deadline.hasExpired())
        QTest::qWait(10);
    return result;
}

QStringList CoursewarePage::waitForReports(
    std::initializer_list<lutest::CoursewareRoutes*> routes, const QString& kind, int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QStringList data;
    for (;;) {
        // Starting afresh on each pass avoids counting a report twice. The data is grouped by
        // route, in the order given, not by time of arrival.
        data.clear();
        for (lutest::CoursewareRoutes* route : routes) {
            for (const auto& report : route->reportsOf(kind))
                data.append(report.data);
        }
        if (data.size() >= count || deadline.hasExpired())
            return data;
        QTest::qWait(20);
    }
}
