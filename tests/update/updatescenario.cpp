/*
 * Plays a scripted user against the update check. run() reads the steps from the environment,
 * starts the check and enters the event loop, while a timer retries the first remaining step until
 * it succeeds and is dropped. A step inspects the active modal widget, prints what it shows and
 * queues a click on the named button. The downloader's signals are printed as they arrive, and its
 * count of ended downloads is what an await step uses up.
 */
#include "updatescenario.h"

#include <cstdio>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "update/luupdatedialog.h"
#include "update/luupdatedownloadwidget.h"
#include "app/luversionmanagecontroller.h"
#include "core/threadmanager.h"
#include "service/luhttpfiledownloader.h"
#include "widgets/luchartletbutton.h"
#include "widgets/lumessagebox.h"

const char* const UpdateScenario::s_scriptVariable = "LU_UPDATE_SCENARIO";

UpdateScenario::UpdateScenario(const QStringList& steps, QObject* parent)
    : QObject(parent)
    , m_steps(steps)
{
    // The dialogs run in nested event loops of the code under test: the script is played from a timer that
    // looks at the window in front.
    m_timer = new QTimer(this);
    m_timer->setInterval(20);
    connect(m_timer, &QTimer::timeout, this, &UpdateScenario::poll);
    m_timer->start();

    auto* controller = LuVersionManageController::instance();
    // Connected after the controller's own connections, so these run right after the controller's slots.
    auto* downloader = controller->findChild<LuHttpFileDownloader*>();
    // The text is read from the dialog at the moment of the signal. With no update dialog among
    // the top-level widgets it stays empty and the line ends after the total and a blank.
    connect(downloader, &LuHttpFileDownloader::downloadProgress, this, [](qint64 received, qint64 total) {
        QString text;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<LuUpdateDialog*>(widget))
                text = dialog->downloadPage()->text();
        say(QStringLiteral("progress %1 %2 %3").arg(received).arg(total).arg(text));
    });
    connect(downloader, &LuHttpFileDownloader::downloadFinished, this, [this](bool ok) {
        ++m_downloadsFinished;
        say(QStringLiteral("downloadFinished %1").arg(ok ? 1 : 0));
    });
}

void UpdateScenario::say(const QString& line)
{
    // Flushed per line, since stdout is block-buffered when it goes to a pipe and a reader would
    // otherwise get the lines late.
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void UpdateScenario::poll()
{
    // At most one step is played per tick. A step that is not possible yet stays first, so the
    // script keeps its order.
    if (m_steps.isEmpty())
        return;
    if (tryStep(m_steps.first()))
        m_steps.removeFirst();
}

void UpdateScenario::press(QPushButton* button)
{
    // Pressed after this poll has returned: a press may open a modal dialog, and a timer whose slot is
    // still running does not fire inside that dialog's event loop.
    QTimer::singleShot(0, button, &QPushButton::click);
}

bool UpdateScenario::tryStep(const QString& step)
{
    // For "dialog:okButton@2" the kind is "dialog" and the argument is "okButton@2", everything
    // behind the first colon.
    const QString kind = step.section(QLatin1Char(':'), 0, 0);
    const QString argument = step.section(QLatin1Char(':'), 1);
    QWidget* front = QApplication::activeModalWidget();

    // Two counters let a download that ended before this step was reached still count: with 1
    // finished and 0 awaited the step passes at once, and a second await then needs 2 finished.
    if (kind == QLatin1String("await")) {
        if (m_downloadsFinished <= m_downloadsAwaited)
            return false;
        ++m_downloadsAwaited;
        return true;
    }
    if (kind == QLatin1String("box")) {
        auto* box = qobject_cast<LuMessageBox*>(front);
        if (!box || !box->isVisible())
            return false;
        auto* button = box->findChild<QPushButton*>(argument);
        if (!button || !button->isVisible())
            return false;
        say(QStringLiteral("box ") + box->findChild<QLabel*>(QStringLiteral("textLabel"))->text());
        press(button);
        return true;
    }
    if (kind == QLatin1String("dialog")) {
        auto* dialog = qobject_cast<LuUpdateDialog*>(front);
        if (!dialog || !dialog->isVisible())
            return false;
        const QString name = argument.section(QLatin1Char('@'), 0, 0);
        const QString page = argument.section(QLatin1Char('@'), 1);
        if (!page.isEmpty() && dialog->currentPage() != page.toInt())
            return false;
        auto* button = dialog->findChild<QPushButton*>(name);
        if (!button || !button->isVisible())
            return false;
        auto* later = dialog->findChild<LuChartletButton*>(QStringLiteral("稍后再试"));
        say(QStringLiteral("dialog page=%1 later=%2").arg(dialog->currentPage()).arg(later->isVisible() ? 1 : 0));
        press(button);
        return true;
    }
    // qFatal ends the process, so a misspelt step stops the run at once instead of being retried
    // for ever.
    qFatal("unknown scenario step %s", qPrintable(step));
    return true;
}

int UpdateScenario::run()
{
    const QStringList script = qEnvironmentVariable(s_scriptVariable).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    auto* controller = LuVersionManageController::instance();
    UpdateScenario scenario(script);
    QObject::connect(controller, &LuVersionManageController::checkVersionFinished, qApp, [] {
        say(QStringLiteral("checkVersionFinished"));
        QCoreApplication::exit(s_startedExitCode);
    });
    controller->checkVersion();
    const int code = QApplication::exec();
    say(QStringLiteral("exit %1").arg(code));
    ThreadManager::releaseThreads();
    return code;
}
