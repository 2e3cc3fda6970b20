/*
 * Shows the live widget in its container without the main window, with one local service as the
 * courseware's origin and a second as a foreign site. start() prepares services, settings and
 * lesson before it builds the widgets. loadPage() then numbers each load, and waitForReports()
 * uses that number to tell the current page's reports from those of earlier loads.
 */
#include "coursewarefixture.h"

#include "coursewarepage.h"

#include <QDeadlineTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include "live/lucoursewidget.h"
#include "live/lulivecontainwidget.h"
#include "live/lustudentlivewidget.h"
#include "web/luwebengineview.h"
#include "core/luserversettings.h"
#include "model/lustudentdatamanager.h"

CoursewareFixture::CoursewareFixture() = default;

// The container goes while both services still run. If start() failed early it is still null, and
// deleting null does nothing.
CoursewareFixture::~CoursewareFixture()
{
    delete m_container;
    m_service.stop();
    m_foreign.stop();
}

bool CoursewareFixture::start()
{
    m_courseware = std::make_unique<lutest::CoursewareRoutes>(m_service);
    m_foreignCourseware = std::make_unique<lutest::CoursewareRoutes>(m_foreign);
    if (!m_service.start() || !m_foreign.start())
        return false;
    // The service's own H5 pages live elsewhere; the courseware is trusted through the companion file.
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    // The server model is stored and synced before serverGroup() is called, so a group name that
    // depends on it comes out right for the keys below.
    settings.setValue(QStringLiteral("App/ServerModel"), 0);
    settings.sync();
    settings.setValue(LuServerSettings::serverGroup() + QStringLiteral("/serverApi"), m_service.baseUrl());
    // The .invalid domain is reserved and never resolves, so nothing can be reached through this
    // address.
    settings.setValue(LuServerSettings::serverGroup() + QStringLiteral("/serverPurchase"),
        QStringLiteral("https://purchase.invalid"));
    settings.sync();
    storeLesson();

    m_container = new LuLiveContainWidget;
    m_liveWidget = new LuStudentLiveWidget;
    m_container->setContentWidget(m_liveWidget);
    m_container->resize(1920, 1020);
    m_container->show();
    return QTest::qWaitForWindowExposed(m_container);
}

void CoursewareFixture::storeLesson()
{
    LuCompanionInfo companion;
    companion.h5CoursewareUrl = lutest::CoursewareRoutes::coursewareUrl(m_service.baseUrl(), 3001);
    LuStudentDataManager::instance()->setCompanionInfo(companion);
}

LuWebEngineView* CoursewareFixture::view() const
{
    return m_liveWidget->courseWidget()->webView();
}

QUrl CoursewareFixture::pageUrl(bool withForeignFrame) const
{
    QUrl url(lutest::CoursewareRoutes::coursewareUrl(m_service.baseUrl(), 3001) + QStringLiteral("/page1/0"));
    if (withForeignFrame) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("frame"), m_foreign.baseUrl() + QStringLiteral("/courseware/foreign"));
        url.setQuery(query);
    }
    return url;
}

bool CoursewareFixture::loadPage(bool withForeignFrame)
{
    m_courseware->clearReports();
    m_foreignCourseware->clearReports();
    // Counting starts at "1", so m_load is never empty after a load; an empty m_load turns off the
    // filter in waitForReports().
    m_load = QString::number(++m_loads);
    QUrl url = pageUrl(withForeignFrame);
    // The query is built from the one already in the address, so a foreign frame is kept: the
    // second load with a frame ends in "frame=...&load=2".
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("load"), m_load);
    url.setQuery(query);
    view()->load(url);
    return waitForReports(QStringLiteral("channel"), 1, 20000).value(0) == QLatin1String("ready");
}

QVariant CoursewareFixture::evaluate(const QString& script, int timeoutMs)
{
    return CoursewarePage::evaluate(view(), script, timeoutMs);
}

// The list is rebuilt on each pass, so no report is counted twice. The reports are read before the
// deadline is checked, so even a timeout of 0 returns what is already there.
QStringList CoursewareFixture::waitForReports(const QString& kind, int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QStringList data;
    for (;;) {
        data.clear();
        for (const auto& report : m_courseware->reportsOf(kind)) {
            if (m_load.isEmpty() || report.load == m_load)
                data.append(report.data);
        }
        // Foreign reports are not matched against the load number; loadPage() clears the old ones
        // instead. They come after the courseware's own in the list.
        for (const auto& report : m_foreignCourseware->reportsOf(kind))
            data.append(report.data);
        if (data.size() >= count || deadline.hasExpired())
            return data;
        QTest::qWait(20);
    }
}
