/*
 * Stands up local HTTP, classroom socket and channel services, writes their addresses into the
 * client's settings, and shows the real main window against them. start() has to succeed first,
 * because it creates the courseware routes and the central widget that the other methods
 * dereference. enterClass() then logs in and waits for the page to report its channel. From there,
 * commands reach the page through the courseware routes' queue, and answers come back as page
 * reports, script results or the frames recorded by the classroom service.
 */
#include "classfixture.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QSettings>
#include <QTest>

#include "app/lumainwindow.h"
#include "app/lustudentcentralwidget.h"
#include "engine/agoraobject.h"
#include "live/lucoursewidget.h"
#include "live/lulivecontainwidget.h"
#include "live/lustudentlivecontroller.h"
#include "live/lustudentlivewidget.h"
#include "connection/lustudentwebsocktcontroller.h"
#include "web/luwebengineview.h"
#include "classroomroutes.h"
#include "core/luserversettings.h"
#include "core/lustudentsettings.h"
#include "coursewarepage.h"
#include "model/lustudentdatamanager.h"
#include "studentroutes.h"

ClassFixture::ClassFixture() = default;

// The central widget is not deleted here: it was created with the main window as its parent.
// m_courseware holds on to m_http and is declared after it, so it is destroyed before it.
ClassFixture::~ClassFixture()
{
    m_classroom.stop();
    m_hub.stop();
    m_http.stop();
}

bool ClassFixture::start()
{
    lutest::StudentRoutes::install(m_http);
    m_courseware = std::make_unique<lutest::CoursewareRoutes>(m_http);
    if (!m_http.start() || !m_hub.start())
        return false;
    lutest::ClassroomRoutes::install(m_http, m_classroom);
    if (!m_classroom.start())
        return false;

    // The file name is relative, so the settings land in the working directory of the test. They
    // are written only once the services run, since the addresses are taken from them, and before
    // the engine and the window are created below.
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    const QString group = LuServerSettings::serverGroup();
    settings.setValue(group + QStringLiteral("/serverApi"), m_http.baseUrl());
    settings.setValue(group + QStringLiteral("/serverPurchase"), m_http.baseUrl());
    settings.setValue(group + QStringLiteral("/serverWebSocket"), m_classroom.url());
    settings.setValue(group + QStringLiteral("/serverRtc"), m_hub.url());
    settings.sync();

    UserData student;
    student.id = studentId;
    student.enName = QStringLiteral("Tom");
    student.accessToken = lutest::LocalService::sampleToken();
    LuStudentDataManager* store = LuStudentDataManager::instance();
    store->setUserData(student);
    LuCourseBriefInfo lesson;
    lesson.id = lessonId;
    lesson.duration = 1800;
    store->setCurrentCourseBriefInfo(lesson);
    if (!AgoraObject::Instance(AgoraObject::SelectAppId()))
        return false;

    LuMainWindow* window = LuMainWindow::instance();
    m_central = new LuStudentCentralWidget(window);
    window->setCentralWidget(m_central);
    window->setGeometry(0, 0, 1920, 1080);
    window->show();
    return QTest::qWaitForWindowExposed(window);
}

// Null when the live page holds no live container, or the container holds something other than the
// student's live widget.
LuStudentLiveWidget* ClassFixture::liveWidget() const
{
    auto* container = qobject_cast<LuLiveContainWidget*>(m_central->page(LuStudentCentralWidget::LivePage));
    return container ? qobject_cast<LuStudentLiveWidget*>(container->contentWidget()) : nullptr;
}

// Call this only while liveWidget() is not null, as its result is used unchecked.
LuWebEngineView* ClassFixture::view() const
{
    return liveWidget()->courseWidget()->webView();
}

QString ClassFixture::channelName() const
{
    return QStringLiteral("lu-class-%1").arg(lessonId);
}

bool ClassFixture::enterClass()
{
    // Old reports go first, or a "ready" left from an earlier entry would satisfy the wait at the
    // end.
    m_courseware->clearReports();
    LuMainWindow::instance()->showWait();
    LuStudentWebSocktController::instance()->socketLogin();
    QDeadlineTimer deadline(20000);
    // qWait() keeps the event loop turning, so the services and the client, which share this
    // process, can go on talking during the wait.
    while (
        !deadline.hasExpired() && !(LuStudentDataManager::instance()->isInLiveRoom() && m_central->currentPage() == 2))
        QTest::qWait(20);
    if (!LuStudentDataManager::instance()->isInLiveRoom())
        return false;
    // This wait has 20 s of its own, so entering can take about 40 s in all. If nothing is
    // reported, value(0) is an empty string and the result is false.
    return waitForReports(QStringLiteral("channel"), 1, 20000).value(0) == QLatin1String("ready");
}

void ClassFixture::quitClass()
{
    LuStudentLiveController::instance()->quit();
    LuMainWindow::instance()->setCurrentPage(1);
}

// After a timeout the list may be shorter than count, so callers should check its size or use
// value().
QStringList ClassFixture::waitForReports(const QString& kind, int count, int timeoutMs)
{
    return CoursewarePage::waitForReports({ m_courseware.get() }, kind, count, timeoutMs);
}

void ClassFixture::command(const QJsonObject& command)
{
    m_courseware->queueCommand(command);
}

void ClassFixture::post(const QJsonObject& message)
{
    command(QJsonObject { { QStringLiteral("bridge"), message } });
}

QVariant ClassFixture::evaluate(const QString& script, int timeoutMs)
{
    return CoursewarePage::evaluate(view(), script, timeoutMs);
}

QList<QJsonObject> ClassFixture::sentFrames(int msgTag) const
{
    QList<QJsonObject> frames;
    for (const lutest::ClassroomFrame& frame : m_classroom.framesWithTag(msgTag))
        frames.append(frame.json());
    return frames;
}
