/*
 * Builds a running main window on top of two in-process servers and tears both down again. start()
 * brings up the HTTP service and the classroom socket first, because their addresses go into the
 * settings file, then stores the user, and only then creates the window. The accessors read the
 * pages out of the central widget, so they need a start() that got as far as creating it.
 */
#include "schedulefixture.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QtTest>

#include "app/lumainwindow.h"
#include "app/lustudentcentralwidget.h"
#include "frame/lustudentwidget.h"
#include "core/luserversettings.h"
#include "core/lustudentsettings.h"
#include "core/threadmanager.h"
#include "homework/luprepareplayerwidget.h"
#include "model/lustudentdatamanager.h"
#include "scheduleroutes.h"
#include "schedule/lustudentattendclasswidget.h"
#include "staticfiles.h"
#include "studentroutes.h"
#include "widgets/lupagewaitwidget.h"

ScheduleFixture::ScheduleFixture() = default;

ScheduleFixture::~ScheduleFixture()
{
    // The window goes first, while the threads and both services still exist. The services stop
    // before the route and file objects are destroyed as members.
    LuMainWindow::deleteInstance();
    ThreadManager::releaseThreads();
    m_classroom.stop();
    m_service.stop();
}

bool ScheduleFixture::start()
{
    lutest::StudentRoutes::install(m_service);
    // Sample videos through the static files (byte ranges, a record of every hit), not a mount point.
    m_routes = std::make_unique<lutest::ScheduleRoutes>(m_service, QString());
    m_files = std::make_unique<lutest::StaticFiles>();
    m_files->addFolder(QStringLiteral("/media/"), lutest::ScheduleRoutes::defaultMediaDir());
    // The text is 30 bytes, so 200 repeats give a 6000-byte body under a media path that is not a
    // video.
    m_files->addFile(QStringLiteral("/media/notes.txt"), QByteArray("These are no moving pictures.\n").repeated(200));
    m_files->registerRoutes(m_service.server());
    if (!m_service.start())
        return false;
    m_classroom.setAnswer(101, lutest::ClassroomAnswer());
    if (!m_classroom.start())
        return false;

    // The relative name resolves against the working directory of the test process.
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("App/ServerModel"), 0);
    // Flushes the server model before serverGroup() is asked for the group that receives both
    // addresses.
    settings.sync();
    settings.setValue(LuServerSettings::serverGroup() + QStringLiteral("/serverApi"), m_service.baseUrl());
    settings.setValue(LuServerSettings::serverGroup() + QStringLiteral("/serverWebSocket"), m_classroom.url());
    // The unanswered logins never give up within a test.
    settings.setValue(QStringLiteral("Classroom/waitTimeoutMs"), 600000);
    settings.sync();

    UserData user;
    user.id = lutest::StudentRoutes::s_sampleStudentId;
    user.accessToken = lutest::LocalService::sampleToken();
    LuStudentDataManager::instance()->setUserData(user);

    m_window = LuMainWindow::instance();
    // The window becomes the parent and owner, so m_central is never deleted here.
    m_central = new LuStudentCentralWidget(m_window);
    m_window->setCentralWidget(m_central);
    m_window->showOnWorkArea();
    if (!QTest::qWaitForWindowExposed(m_window))
        return false;
    QApplication::setActiveWindow(m_window);
    return true;
}

QString ScheduleFixture::mediaUrl(const QString& file) const
{
    // The name is appended unescaped: "a.mp4" gives the base URL plus "/media/a.mp4".
    return m_service.baseUrl() + QStringLiteral("/media/") + file;
}

LuStudentWidget* ScheduleFixture::frame() const
{
    return qobject_cast<LuStudentWidget*>(m_central->page(LuStudentCentralWidget::StudentPage));
}

LuStudentAttendClassWidget* ScheduleFixture::attendPage() const
{
    // Searches all descendants of the frame, and gives null if none matches.
    return frame()->findChild<LuStudentAttendClassWidget*>();
}

LuPreparePlayerWidget* ScheduleFixture::playerPage() const
{
    return qobject_cast<LuPreparePlayerWidget*>(m_central->page(LuStudentCentralWidget::PreparePlayerPage));
}

int ScheduleFixture::currentPage() const
{
    return m_central->currentPage();
}

bool ScheduleFixture::waitOverlayShown()
{
    return LuPageWaitWidget::instance()->isVisible();
}
