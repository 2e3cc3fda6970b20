/*
 * Lets device tests observe what the engine and the dialogs do, and prepares the settings they run
 * with. Two event filters record engine reports and shown message boxes without consuming the
 * events, so the observed widgets behave as usual. The free functions query the engine's call log,
 * its device lists and a page's combo box.
 */
#include "devicetesthelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include "engine/agoraevent.h"
#include "engine/agoraobject.h"
#include "core/luserversettings.h"
#include "support/messageboxdriver.h"
#include "widgets/lumessagebox.h"

namespace devicetest {

// The watched object becomes the parent, so a watcher on the stack must be declared after it and
// be destroyed first.
ReportWatcher::ReportWatcher(QObject* watched)
    : QObject(watched)
{
    watched->installEventFilter(this);
}

int ReportWatcher::count(int type) const
{
    return int(std::count(m_types.cbegin(), m_types.cend(), type));
}

// With seen = 0 the first report of the type suffices, even one that arrived before the call; with
// seen = 2 a third is needed.
bool ReportWatcher::waitForMore(int type, int seen, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (count(type) <= seen) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

bool ReportWatcher::eventFilter(QObject* watched, QEvent* event)
{
    // The cast picks out engine reports among all events, and their own eventType() is stored, not
    // QEvent::type().
    if (auto* report = dynamic_cast<AgoraEvent*>(event))
        m_types.append(report->eventType());
    return QObject::eventFilter(watched, event);
}

MessageBoxCounter::MessageBoxCounter(Shown shown)
    : m_shown(shown)
{
    // A filter on the application sees the events of every object in the GUI thread, so boxes
    // needn't be known beforehand.
    qApp->installEventFilter(this);
}

MessageBoxCounter::~MessageBoxCounter()
{
    qApp->removeEventFilter(this);
}

bool MessageBoxCounter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        if (auto* box = qobject_cast<LuMessageBox*>(watched)) {
            const auto* label = box->findChild<QLabel*>(QStringLiteral("textLabel"));
            // A box without the label still adds an empty text, because shown() counts the
            // entries.
            m_texts.append(label ? label->text() : QString());
            // The press waits for the event loop, after this show event is handled, and is dropped
            // if the box is destroyed first.
            if (m_shown == CloseAgain)
                QTimer::singleShot(0, box, [box] { LuMessageBoxDriver::press(box, QStringLiteral("wideButton")); });
        }
    }
    return QObject::eventFilter(watched, event);
}

int callCount(const QString& prefix)
{
    // Both iterators below must come from the same list, so it is held in a local.
    const QStringList calls = LuRtcEngine::calls();
    return int(
        std::count_if(calls.cbegin(), calls.cend(), [&](const QString& call) { return call.startsWith(prefix); }));
}

QStringList listedNames(const QComboBox* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names.append(list->itemText(i));
    return names;
}

int indexOfName(const QComboBox* list, const QString& name)
{
    // Of several entries with the same name, the first index is returned.
    return list->findText(name, Qt::MatchExactly);
}

bool engineLists(int deviceType, const QString& id)
{
    const auto devices = AgoraObject::Instance()->GetRtcEngine()->devices(deviceType);
    // No device list at all counts as not listed.
    return devices
        && std::any_of(devices->cbegin(), devices->cend(), [&](const auto& device) { return device.id == id; });
}

void setServerApi(const QString& api)
{
    // The relative path resolves against the working directory; keys not set here keep their
    // values.
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("App/ServerModel"), 1);
    settings.setValue(QStringLiteral("ReleaseServerInfo/serverApi"), api);
    // No channel hub: nothing here joins a channel.
    settings.setValue(QStringLiteral("ReleaseServerInfo/serverRtc"), QStringLiteral("ws://127.0.0.1:1/rtc"));
    settings.sync();
}

} // namespace devicetest
