#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>

#include "coursewareroutes.h"
#include "localservice.h"

class LuLiveContainWidget;
class LuStudentLiveWidget;
class LuWebEngineView;

// The live screen in a live container, shown, with the local service serving the sample courseware
// on 127.0.0.1 (the courseware origin of the stored companion file) and a second service on another
// port playing a foreign site. The main window is not involved unless a test makes it.
class CoursewareFixture {
public:
    CoursewareFixture();
    ~CoursewareFixture();

    bool start();
    // Stores the lesson's companion file, whose courseware origin the bridge trusts (start() does;
    // a sign-out forgets it).
    void storeLesson();
    lutest::LocalService& service() { return m_service; }
    lutest::LocalService& foreignService() { return m_foreign; }
    lutest::CoursewareRoutes& courseware() { return *m_courseware; }
    lutest::CoursewareRoutes& foreignCourseware() { return *m_foreignCourseware; }

    LuStudentLiveWidget* liveWidget() const { return m_liveWidget; }
    LuLiveContainWidget* container() const { return m_container; }
    LuWebEngineView* view() const;

    // The courseware page of lesson 3001 at page 1 step 0, optionally with a foreign iframe.
    QUrl pageUrl(bool withForeignFrame = false) const;
    // Loads the page and waits until the web channel of this very load is ready (true) or 20 s have
    // passed. Each load carries a number of its own in its address ("load"), so that the reports of
    // a page loaded earlier, still on their way, are never taken for this one's.
    bool loadPage(bool withForeignFrame = false);
    // Runs a script in the page and waits for its result.
    QVariant evaluate(const QString& script, int timeoutMs = 10000);
    // Waits until the page has reported `count` entries of a kind; their data. Once a page has been
    // loaded with loadPage(), only that load's reports (and those of the foreign site) count.
    QStringList waitForReports(const QString& kind, int count = 1, int timeoutMs = 15000);

private:
    lutest::LocalService m_service;
    lutest::LocalService m_foreign;
    std::unique_ptr<lutest::CoursewareRoutes> m_courseware;
    std::unique_ptr<lutest::CoursewareRoutes> m_foreignCourseware;
    LuLiveContainWidget* m_container = nullptr;
    LuStudentLiveWidget* m_liveWidget = nullptr;
    int m_loads = 0;
    QString m_load;
};
