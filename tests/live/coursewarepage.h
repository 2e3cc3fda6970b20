#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>

class LuWebEngineView;

namespace lutest {
class CoursewareRoutes;
}

// What tests do with the sample courseware page in a view.
class CoursewarePage {
public:
    // Runs a script in the page and waits for its result (invalid after the time).
    static QVariant evaluate(LuWebEngineView* view, const QString& script, int timeoutMs = 10000);
    // Waits until the services' pages together reported `count` entries of a kind; their data.
    static QStringList waitForReports(
        std::initializer_list<lutest::CoursewareRoutes*> routes, const QString& kind, int count, int timeoutMs);
};
