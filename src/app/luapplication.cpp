/*
 * Holds the single-instance lock, guards event delivery against exceptions and runs the program
 * from start-up to exit. The constructor tries the lock once and isRunning() reports the outcome,
 * so a caller can ask before it calls run(). That method sets up texts, fonts and style, clears
 * old files, builds the hidden main window and starts the version check, whose finished signal
 * shows the window.
 */
#include "app/luapplication.h"

#include <exception>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QTranslator>
#include <QWidget>

#include "app/luapplicationscope.h"
#include "app/lumainwindow.h"
#include "app/lustudentcentralwidget.h"
#include "app/luversionmanagecontroller.h"
#include "core/lupathmanager.h"
#include "core/luutils.h"
#include "homework/lurecordingfiles.h"

namespace {
QString lockFilePath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // QLockFile does not create missing folders, and without the folder the lock could not be
    // taken.
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QCoreApplication::applicationName() + QStringLiteral(".lock");
}
} // namespace

LuApplication::LuApplication(int& argc, char** argv)
    : QApplication(argc, argv)
    , m_instanceLock(std::make_unique<QLockFile>(lockFilePath()))
{
    // A lock left by a copy that crashed is taken over: QLockFile checks whether its owner lives.
    m_instanceLock->setStaleLockTime(0);
    m_locked = m_instanceLock->tryLock(0);
}

// Defined where QLockFile is a complete type, which unique_ptr needs to delete it. Deleting it
// releases the lock if this copy holds it.
LuApplication::~LuApplication() = default;

bool LuApplication::isRunning() const
{
    return !m_locked;
}

bool LuApplication::notify(QObject* receiver, QEvent* event)
{
    if (event->type() == QEvent::Show && receiver->isWidgetType())
        static_cast<QWidget*>(receiver)->setAttribute(Qt::WA_Mapped);
    // Exceptions must not travel through Qt's event loop. One derived from std::exception is
    // logged and the event counts as not handled; other types still pass through.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        qCritical("application notify catch exception:%s", e.what());
        return false;
    }
}

bool LuApplication::installQtTranslations()
{
    // The program speaks Chinese whatever the system's language.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // The translator is installed only if loading succeeded. Once installed it stays alive as a
    // child of the application object.
    if (!translator->load(QStringLiteral("qt_zh_CN"), QLibraryInfo::location(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        qWarning("Qt's Chinese translations are missing: Qt's own dialogs speak English");
        return false;
    }
    return true;
}

int LuApplication::run()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("8.18.pm"));
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    installQtTranslations();
    LuUtils::pixelFontFamily();
    LuUtils::substituteUiFonts();

    QFile styleSheet(LuPathManager::instance()->styleSheetPath());
    if (styleSheet.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = styleSheet.readAll();
        // The text ends at the first zero byte, if there is one: "ab\0cd" yields "ab".
        const int end = bytes.indexOf('\0');
        setStyleSheet(QString::fromLatin1(end < 0 ? bytes : bytes.left(end)));
        styleSheet.close();
    } else {
        qWarning("%s", QStringLiteral("加载样式表失败！").toUtf8().constData());
    }

    LuUtils::removeDirectory(LuPathManager::instance()->webCacheDir());
    // Recordings that a homework left behind when the program stopped in the middle of it.
    LuRecordingFiles::removeOlderThan(QDateTime::currentDateTime().addDays(-1));

    // Destroyed when run() returns, after exec() has ended but while the application object still
    // exists, as deleting widgets requires.
    LuApplicationScope scope;

    // The window stays hidden until the version check lets the program start.
    LuMainWindow* mainWindow = LuMainWindow::instance();
    auto* central = new LuStudentCentralWidget(mainWindow);
    mainWindow->setCentralWidget(central);
    mainWindow->hide();

    LuVersionManageController* versionCheck = LuVersionManageController::instance();
    // Connected before the check starts, so that a result reported at once is not missed.
    connect(versionCheck, &LuVersionManageController::checkVersionFinished, this,
        [] { LuMainWindow::instance()->showOnWorkArea(); });
    versionCheck->checkVersion();

    return exec();
}
